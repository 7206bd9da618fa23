#pragma once
// The SD-card text format as the import reads it: kind detection (2009, 2010, 2011), the header
// scan, the record lines of each kind and the value rules. Pure functions over text lines (or the
// file's raw GBK bytes): no window, no database. The import, the USB download's hand-over and the
// fuzz target all drive it.
//
// A file is a header of lines "☆〖label〗：value" ended by the format line (label 格式解析), then
// record lines beginning with "#". Kinds 2010/2011: "#seq#[yyyy-mm-dd,hh:nn]v1|v2|...|vN|".
// Kind 2009: "#...|yy|mm|dd|hh|mi|ad1|dots1|...|ad32|dots32|..." with value = dots/100 + ad - 55.
#include "device/DatasetFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

namespace qz {

enum class SdKind { None, Kind2009, Kind2010, Kind2011 };

// The lines that tell the kind; the first line of the file that contains one of them (compared
// ignoring letter case, in this order) decides.
inline const QString kSdFormat2009 =
    QStringLiteral("☆〖格式解析〗：230作为每条记录的起始位和分隔符，温度n={ad(n)+[dots(n)/100]}-55");
inline const QString kSdFormat2010 =
    QStringLiteral("☆〖格式解析〗：#序#[年-月-日,时:分]第1路温度值|第2路|....第N路|....第31路|第32路温度值|");
inline const QString kSdChannelCountLabel = QStringLiteral("☆〖AD通道数〗：");
inline const QString kSdStampLabel = QStringLiteral("☆〖转存开始〗：");

struct SdKindInfo {
  SdKind kind = SdKind::None;
  int line = -1;  // index (from 0) of the line that decided
  // Kind 2011: the channel count as read, rounded to a whole number; countFits says whether it
  // fits an unsigned byte (0 to 255). A count that does not fit ends an import before anything
  // is created.
  double countValue = 0;
  bool countFits = true;
  // N: 32 for kinds 2009 and 2010; the count (0 to 255) for kind 2011 when it fits.
  int channels = 0;
};
SdKindInfo DetectSdKind(const QStringList& lines);

struct SdHeader {
  QString serial;       // last 8 characters of the trimmed 序列编号 line; empty when absent
  QString stamp;        // 转存开始 as yyyymmddhh, or the value unchanged when it is no date
  int formatLine = -1;  // index of the format line that ends the header; -1 when there is none
};
SdHeader ScanSdHeader(const QStringList& lines);

// A date and time as the format writes them: y-m-d with "-", "/" or "." between, optionally
// followed by blanks and h:n or h:n:s. A year of one or two digits stands for 20yy.
struct SdDateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  QString Key() const;   // yyyymmddhhnnss
  QString Date() const;  // yyyy-mm-dd
  QString Time() const;  // hh:nn:ss
  QString Hour() const;  // yyyymmddhh
};
[[nodiscard]] std::optional<SdDateTime> ReadSdDateTime(QStringView text);

// The stamp of a dataset name from the 转存开始 line: the label removed, read as a date and
// time and formatted yyyymmddhh; a value that is no date is used unchanged.
QString SdStampFromLine(const QString& line);

// The description lines of a file: every line that holds "〖".
QStringList SdDescriptionLines(const QStringList& lines);

// What one record line gives.
enum class SdLineResult {
  Record,        // a record to store (key, date, time and channel values filled)
  TooFewFields,  // fewer fields than the kind needs: not stored
  BadTime,       // the time does not read as a date and time: not stored
  Malformed,     // no "[" and "]", or a kind-2009 field that is not a number
};

// The texts of one parsed record. The channel texts are views: into the line (kinds 2010 and
// 2011, values taken unchanged), into the marker constants, or into `made` (kind-2009 values), so
// they stay valid while the line lives and the record is not parsed into again.
struct SdRecord {
  QString myId;  // yyyymmddhhnnss
  QString date;  // yyyy-mm-dd
  QString time;  // hh:nn:ss
  std::array<QStringView, kMaxChannels> t;
  std::array<QString, kMaxChannels> made;
};

// Parses a record line (its first character is "#") of a kind with N channels (N above 32 is
// taken as 32). *why says what was malformed.
[[nodiscard]] SdLineResult ParseSdRecordLine(SdKind kind, int channels, QStringView line, SdRecord* record,
                                             QString* why = nullptr);

// Walks the record part line by line as the import stores it. The line number k counts from the
// line after the format line (1 = that line); every line counts, only "#" lines are records.
// A malformed record line is passed over until the first record line with enough fields has been
// read; after that it stops the walk.
class SdRecordReader {
 public:
  enum class Step {
    End,        // no more lines
    Other,      // a line that is not a record
    NotStored,  // a record line that is counted but not stored
    Record,     // a record to store: Texts() or Row()
    Stop,       // a malformed record line after the first good one: StopReason()
  };
  // The lines must outlive the reader.
  SdRecordReader(const QStringList& lines, const SdHeader& header, SdKind kind, int channels);
  Step Next();
  int LineNumber() const { return k_; }
  // The current line counted from the file's first line (1 = first line).
  int FileLine() const { return header_.formatLine + 1 + k_; }
  int RecordLines() const { return recordLines_; }
  // The last record's 37 texts in the column order of 测量数据, with 站点编号 = k and
  // 主地址 = the serial; valid until the next Next().
  const std::array<QStringView, 5 + kMaxChannels>& Texts() const { return texts_; }
  // The same as a row of its own.
  MeasurementRow Row() const;
  const QString& StopReason() const { return why_; }

 private:
  const QStringList& lines_;
  SdHeader header_;
  SdKind kind_;
  int channels_;
  int k_ = 0;
  int recordLines_ = 0;
  bool armed_ = false;
  SdRecord record_;
  QString stationNo_;
  std::array<QStringView, 5 + kMaxChannels> texts_;
  QString why_;
};

// The whole file at once (tests, the fuzz target, tools): kind, header, the rows the import
// would store, the record-line count and where the record part stopped.
struct SdParsedFile {
  SdKindInfo kind;
  SdHeader header;
  std::vector<MeasurementRow> rows;
  int recordLines = 0;
  int stopLine = 0;  // file line (from 1) of a malformed record that stopped the walk; 0: none
  QString stopReason;
};
SdParsedFile ParseSdLines(const QStringList& lines);
// The same over the file's bytes: GBK (invalid bytes replaced), CR LF, bare CR or bare LF.
SdParsedFile ParseSdBytes(const QByteArray& bytes);

}  // namespace qz
