#pragma once
// A field temperature logger as its USB adapter sees it: the model behind every face of the
// simulator (in-process for unit tests, the socket program, later the serial port).
//
// The model takes one 8-byte report from the computer at a time and answers with what the logger
// sends back, each report stamped with its delay after the request. It holds the 512-byte
// parameter memory, one or two data-memory chips, a clock running at an offset from the
// computer's clock, the firmware version, the powered flag and the data report expected after a
// write or clock request, and logs every report it receives with its time (platform/Clock.h).
// Named failure modes make it misbehave the way real loggers and cables do.
#include "device/QzMemoryLayout.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace qz::sim {

using Report = std::array<uint8_t, 8>;

// Pacing of replies: one report every `ms` (0: all at once, the default).
inline constexpr int kFastPaceMs = 0;
inline constexpr int kRealisticPaceMs = 50;
// After an unplug in the middle of a page the adapter comes back after this long.
inline constexpr int kReplugAfterMs = 1000;
// The pause of PausePageOnce: longer than the download's stall limit.
inline constexpr int kPausePageMs = 1500;

enum class Failure {
  None,
  Silent,             // answers nothing
  HeaderOnly,         // every reply stops after its header
  StallOnce,          // the next reply longer than k reports stops after k
  StallAlways,        // every reply longer than k reports stops after k
  DamagedPageOnce,    // the next page arrives with 1020 values 255
  LateExtraReport,    // before the next reply, the last report of the previous one comes again
  UnplugMidPage,      // the next page read stops after k reports and the adapter is pulled out
                      // (it comes back kReplugAfterMs later)
  OtherDevice,        // the device that plugs in has another vendor/product ID (faces that can)
  ImpossibleMonth,    // the clock reads month 13
  PausePageOnce,      // the next page read pauses after k reports for kPausePageMs, then goes on
  NoLastRecordBlock,  // reads of the parameter memory from address 256 on get no reply
  IgnoreWrites,       // memory writes (command 61, over USB and serial) are taken but not stored
  LateSerial,         // the first k serial frames get no answer, later ones are answered
  SerialSilentAfter,  // serial frames after the first k get no answer
};

// What the logger does, `atMs` after the request arrived.
struct Action {
  enum Kind { Send, Unplug, Plug } kind = Send;
  qint64 atMs = 0;
  Report report{};
};

struct ReceivedReport {
  qint64 elapsedMs;  // TheClock().ElapsedMs() at arrival
  QDateTime time;    // TheClock().Now() at arrival
  Report bytes;
};

// A command frame that came over the serial link.
struct ReceivedFrame {
  qint64 elapsedMs;
  QDateTime time;
  QByteArray bytes;
};

// One record to place in the data memory (see LoadRecords).
using SimRecord = QzDataRecord;

class LoggerModel {
 public:
  // A logger with serial 12345678, 8 channels, one chip, no records, version 1.0.3.2.0, start
  // 25-1-31 8:00, interval code 3 (10 minutes), FAT pointer 30, its clock equal to the computer's.
  LoggerModel();

  // One report from the computer; the answer.
  std::vector<Action> Receive(const Report& in);
  const std::vector<ReceivedReport>& Log() const { return log_; }
  void ClearLog() { log_.clear(); }
  // The log as text, one line per report: "hh:mm:ss.zzz +<ms> ms: 240,241,10,0,0,0,0,1".
  static QString LogLine(const ReceivedReport& r);

  // The serial face: frames F0 F1 F2, command, parameters (at least 10 bytes). Command 71 sets the
  // clock (year in the century, month, weekday, day, hour, minute, second); command 61 writes
  // parameter memory (address high and low byte, count less one, then the bytes). The answer is
  // EF EE ED and the command number (with HeaderOnly only the header; none when Silent or off, and
  // none as LateSerial and SerialSilentAfter say).
  // SerialFrameLength: the length of the frame that `head` begins (11 for 71, 7 + count for 61,
  // else 10), 0 while too little of it has come to tell.
  static int SerialFrameLength(const QByteArray& head);
  QByteArray ReceiveSerialFrame(const QByteArray& frame);
  const std::vector<ReceivedFrame>& SerialLog() const { return serialLog_; }

  // Parameter memory.
  uint8_t Param(int address) const { return params_.at(static_cast<size_t>(address)); }
  void SetParam(int address, uint8_t value) { params_.at(static_cast<size_t>(address)) = value; }
  void SetParams(int address, const std::vector<uint8_t>& values);
  std::vector<uint8_t> Params(int address, int count) const;
  // Serial "12345678" as the four values 12, 34, 56, 78.
  void SetSerial(int g1, int g2, int g3, int g4);
  // Writes the last-record block at 256 + the current FAT pointer.
  void SetLastRecordBlock(const QzLastRecordBlock& block);
  QzLastRecordBlock LastRecordBlock() const;

  // Data memory: one or two chips of 65536 bytes, addressed from 0 of bank 0 across the banks.
  int Chips() const { return chips_; }
  void SetChips(int chips);
  uint8_t Data(int address) const { return data_.at(static_cast<size_t>(address)); }
  void SetData(int address, const QByteArray& bytes);
  QByteArray DataBytes(int address, int count) const;
  // The memory image of a logger with `channels` channels and `chips` chips holding `records`
  // back to back from address 0 (the rest 255): also sets bytes 60 and 61 and the last-record
  // block (time of the last record, its address, the count; all 0 when there is none). False,
  // changing nothing, when they do not fit or the channel count is not 1 to 32.
  [[nodiscard]] bool LoadRecords(int channels, int chips, const std::vector<SimRecord>& records);
  // `count` records of `channels` channels, `intervalMinutes` apart from `first`, with readings
  // that vary with record and channel (integer bytes 70 to 89, fraction bytes 0 to 9).
  static std::vector<SimRecord> SampleRecords(int channels, int count, const QDateTime& first, int intervalMinutes);

  // The logger's clock: the computer's clock plus an offset.
  QDateTime LoggerTime() const;
  void SetLoggerTime(const QDateTime& t);
  void SetVersion(const std::array<uint8_t, 5>& v) { version_ = v; }

  bool Powered() const { return powered_; }
  void PowerOn() { powered_ = true; }

  // Pacing and failures.
  void SetPaceMs(int ms) { paceMs_ = ms; }
  int PaceMs() const { return paceMs_; }
  // `k`: the report count of StallOnce, StallAlways, UnplugMidPage and PausePageOnce.
  void SetFailure(Failure f, int k = 0);
  Failure CurrentFailure() const { return failure_; }
  // The failure modes by name, each with one line saying what the logger then does.
  struct NamedFailure {
    const char* name;
    Failure failure;
    const char* what;
  };
  static const std::vector<NamedFailure>& FailureNames();
  // Reads a failure mode by its name in FailureNames().
  [[nodiscard]] static std::optional<Failure> FailureByName(const QString& name);

 private:
  std::vector<Report> Reply(const Report& in);
  std::vector<Action> Pace(std::vector<Report> reports, int unplugAfter, int pauseAfter = -1);

  std::array<uint8_t, qzmem::kParamBytes> params_{};
  std::vector<uint8_t> data_;
  int chips_ = 1;
  qint64 clockOffsetSecs_ = 0;
  std::array<uint8_t, 5> version_{1, 0, 3, 2, 0};
  bool powered_ = true;
  struct PendingWrite {
    int command;
    int address;
  };
  std::optional<PendingWrite> pendingWrite_;
  int paceMs_ = kFastPaceMs;
  Failure failure_ = Failure::None;
  int failureReports_ = 0;
  int serialFrames_ = 0;  // serial frames received since the failure mode was set
  std::optional<Report> lastReplyReport_;
  std::vector<ReceivedReport> log_;
  std::vector<ReceivedFrame> serialLog_;
};

}  // namespace qz::sim
