#pragma once
// The logger's data memory rewritten in the SD-card text format (kind 2011), the way the USB
// download saves it: thirteen header lines, then one record line per record. Pure functions of
// the memory bytes and the facts of the connected logger, so a saved memory image converts the
// same way as a download.
//
// The temporary file of the download holds the memory as one line of decimal values, each
// followed by ","; QzValuesFileText / QzBytesFromValuesText convert between that and bytes.
#include "device/QzMemoryLayout.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qz {

// What the download and the conversion know about the connected logger: the channel count and the
// record count the dialog keeps, and the texts its labels show.
struct QzReadoutFacts {
  int channels = 0;        // N (channel-count read)
  int records = 0;         // n (last memory status)
  QString lastRecordTime;  // time text of that status, "2009-12-01,08:30:00"
  QString serial;          // "12345678"
  QString version;         // firmware version, "1.0.3.2."
  QString start;           // start of timed recording, "9-12-1,8:00"
  QString interval;        // "10分钟" (or "通讯错误")
  QString capacity;        // "65536" or "131072"

  int RecordBytes() const { return QzRecordBytes(channels); }                    // a = 6 + 2N
  qint64 Bytes() const { return static_cast<qint64>(RecordBytes()) * records; }  // b = a × n
  // The numeric value of the capacity text (0 when it holds none).
  qint64 CapacityBytes() const;
};

// Why these facts allow neither a download nor a save: a channel count of 0 or above 32, a serial
// that is empty or not usable in a file name, a capacity that is unknown or smaller than the
// records. Empty when they allow both.
QString QzReadoutRefusal(const QzReadoutFacts& facts);

// The converted text.
struct QzSdText {
  QStringList lines;      // without line ends; empty when the facts were refused
  int converted = 0;      // record lines
  bool complete = false;  // all n records were in the memory given
};
// Converts the records of `memory` (from address 0 of bank 0) with the facts of its logger;
// `readoutStart` is the time written into the line "转存开始". Records beyond the memory given
// are left out (the text is then not complete).
QzSdText ConvertQzMemory(const QByteArray& memory, const QzReadoutFacts& facts, const QDateTime& readoutStart);

// The header lines 1 to 13.
QStringList QzSdHeaderLines(const QzReadoutFacts& facts, const QDateTime& readoutStart);
// One channel value: above 230 "E" and the first digit of the fraction byte, else
// (integer byte - 55) "." fraction byte, both as decimal text ("25.5", "-5.3", "25.12", "E7").
QString QzChannelValue(int integerByte, int fractionByte);
// The record line of record `index` whose 6 + 2N bytes start at `record`.
QString QzRecordLine(int index, const unsigned char* record, int channels);

// Bytes as the temporary file holds them: "230,9,12,".
QByteArray QzValuesFileText(const QByteArray& bytes);
// The bytes of such a text, up to the first value that is not a byte (0 to 255).
QByteArray QzBytesFromValuesText(const QByteArray& text);

}  // namespace qz
