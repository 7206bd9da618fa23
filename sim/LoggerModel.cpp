/*
 * Models the logger's state and its answers over USB and serial. A USB report enters Receive,
 * which either completes a pending write, carries out a command, or has Reply build an answer that
 * the chosen failure may alter and Pace puts on a time line. Serial frames enter
 * ReceiveSerialFrame and work on the same parameters and clock, so a change made over one link
 * shows on the other. Time comes from TheClock(), so a test's clock governs it.
 */
#include "sim/LoggerModel.h"

#include "device/QzCommands.h"
#include "device/UsbTiming.h"
#include "platform/Clock.h"

#include <QStringList>

#include <algorithm>

namespace qz::sim {
namespace {
constexpr int kDataBytes = 2 * qzmem::kBankBytes;
constexpr int kDefaultFailureReports = 64;

uint8_t B(int v) { return static_cast<uint8_t>(v); }
}  // namespace

// Record memory starts out as 0xFF throughout, the same state that an erase leaves.
LoggerModel::LoggerModel() : data_(kDataBytes, 0xFF) {
  SetSerial(12, 34, 56, 78);
  SetParams(qzmem::kStartYear, {25, 1, 31, 8, 3, 30});
  SetParam(qzmem::kChannels, 8);
  SetParam(qzmem::kChips, 1);
}

void LoggerModel::SetParams(int address, const std::vector<uint8_t>& values) {
  // Addresses wrap at the end of the parameter memory, as they do in Params, so a block written
  // across the end reads back whole.
  for (size_t k = 0; k < values.size(); ++k) params_[(address + k) % params_.size()] = values[k];
}

std::vector<uint8_t> LoggerModel::Params(int address, int count) const {
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int k = 0; k < count; ++k) out.push_back(params_[static_cast<size_t>(address + k) % params_.size()]);
  return out;
}

void LoggerModel::SetSerial(int g1, int g2, int g3, int g4) { SetParams(qzmem::kSerial, {B(g1), B(g2), B(g3), B(g4)}); }

void LoggerModel::SetLastRecordBlock(const QzLastRecordBlock& block) {
  const auto bytes = block.Bytes();
  // The block's place depends on the pointer parameter. LastRecordBlock uses the same sum, so
  // changing the pointer between writing and reading makes the read look elsewhere.
  SetParams(qzmem::kLastRecordBase + Param(qzmem::kFatPointer), std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

QzLastRecordBlock LoggerModel::LastRecordBlock() const {
  const auto v = Params(qzmem::kLastRecordBase + Param(qzmem::kFatPointer), qzmem::kLastRecordBytes);
  std::array<int, 10> b{};
  std::copy(v.begin(), v.end(), b.begin());
  return QzLastRecordBlock::FromBytes(b);
}

void LoggerModel::SetChips(int chips) {
  // Any number but 2 gives one bank of readable data, while the parameter below still reports the
  // number passed in.
  chips_ = chips == 2 ? 2 : 1;
  SetParam(qzmem::kChips, B(chips));
}

void LoggerModel::SetData(int address, const QByteArray& bytes) {
  // Bytes beyond the second bank are dropped. The address must not be negative, since only the
  // upper end is checked.
  for (qsizetype k = 0; k < bytes.size() && address + k < kDataBytes; ++k) {
    data_[static_cast<size_t>(address + k)] = static_cast<uint8_t>(bytes[k]);
  }
}

QByteArray LoggerModel::DataBytes(int address, int count) const {
  QByteArray out;
  for (int k = 0; k < count; ++k) {
    const int a = address + k;
    // With one chip, the second bank reads as 0xFF even if SetData has put bytes there.
    const bool present = a < qzmem::kBankBytes * chips_;
    out.append(static_cast<char>(present ? data_[static_cast<size_t>(a)] : 0xFF));
  }
  return out;
}

// Replaces the whole record memory and brings the chip count, channel count and last-record block
// into line with it. The checks come first, so a false result leaves the model as it was.
bool LoggerModel::LoadRecords(int channels, int chips, const std::vector<SimRecord>& records) {
  const int size = QzRecordBytes(channels);
  if (channels < 1 || channels > 32) return false;
  if (static_cast<qint64>(records.size()) * size > QzMemoryBytes(chips)) return false;
  std::fill(data_.begin(), data_.end(), 0xFF);
  int address = 0;
  for (const SimRecord& r : records) {
    SimRecord full = r;
    // Short records are padded and long ones cut, so that each fills exactly the bytes its channel
    // count calls for and the next address stays right.
    full.channels.resize(static_cast<size_t>(channels), {qzmem::kDegreesOffset, 0});
    const std::vector<uint8_t> bytes = full.Bytes();
    std::copy(bytes.begin(), bytes.end(), data_.begin() + address);
    address += size;
  }
  SetChips(chips);
  SetParam(qzmem::kChannels, B(channels));
  // Without records the block keeps its default values, which replaces the details of an earlier
  // load.
  QzLastRecordBlock block;
  if (!records.empty()) {
    const SimRecord& last = records.back();
    // address now points just past the last record, so one size is taken off. The result is split
    // into three bytes, high first: 70000 becomes 1, 17, 112. The count takes two bytes in the
    // same order.
    const int lastAddress = address - size;
    const int count = static_cast<int>(records.size());
    block = {last.yy,
             last.mm,
             last.dd,
             last.hh,
             last.mi,
             (lastAddress >> 16) & 0xFF,
             (lastAddress >> 8) & 0xFF,
             lastAddress & 0xFF,
             (count >> 8) & 0xFF,
             count & 0xFF};
  }
  SetLastRecordBlock(block);
  return true;
}

std::vector<SimRecord> LoggerModel::SampleRecords(int channels, int count, const QDateTime& first,
                                                  int intervalMinutes) {
  std::vector<SimRecord> out;
  for (int i = 0; i < count; ++i) {
    const QDateTime t = first.addSecs(60LL * intervalMinutes * i);
    SimRecord r;
    r.yy = t.date().year() % 100;
    r.mm = t.date().month();
    r.dd = t.date().day();
    r.hh = t.time().hour();
    r.mi = t.time().minute();
    // Values depend only on the indexes, so tests can predict them: record 2, channel 5 gets 77
    // and 1.
    for (int k = 0; k < channels; ++k) r.channels.push_back({70 + (i + k) % 20, (3 * i + k) % 10});
    out.push_back(r);
  }
  return out;
}

QDateTime LoggerModel::LoggerTime() const { return TheClock().Now().addSecs(clockOffsetSecs_); }

// Only the distance to the program's clock is kept, in whole seconds, so the logger's time runs on
// by itself after being set.
void LoggerModel::SetLoggerTime(const QDateTime& t) { clockOffsetSecs_ = TheClock().Now().secsTo(t); }

void LoggerModel::SetFailure(Failure f, int k) {
  failure_ = f;
  failureReports_ = k > 0 ? k : kDefaultFailureReports;
  // Starting the count afresh makes k refer to serial frames received after this call.
  serialFrames_ = 0;
}

const std::vector<LoggerModel::NamedFailure>& LoggerModel::FailureNames() {
  static const std::vector<NamedFailure> kNames = {
      {"none", Failure::None, "answers every command"},
      {"silent", Failure::Silent, "answers nothing"},
      {"header-only", Failure::HeaderOnly, "every reply stops after its header"},
      {"stall-once", Failure::StallOnce, "the next reply longer than k reports stops after k"},
      {"stall-always", Failure::StallAlways, "every reply longer than k reports stops after k"},
      {"damaged-page", Failure::DamagedPageOnce, "the next page arrives with 1020 values 255"},
      {"late-extra", Failure::LateExtraReport,
       "before the next reply, the last report of the previous one comes again"},
      {"unplug-mid-page", Failure::UnplugMidPage,
       "the next page read stops after k reports and the adapter is pulled out for a while"},
      {"other-device", Failure::OtherDevice, "a device with another vendor/product ID plugs in (in-process only)"},
      {"impossible-month", Failure::ImpossibleMonth, "the clock reads month 13"},
      {"pause-page", Failure::PausePageOnce, "the next page read pauses after k reports, then goes on"},
      {"no-last-record", Failure::NoLastRecordBlock, "reads of the parameter memory from address 256 on get no reply"},
      {"ignore-writes", Failure::IgnoreWrites, "memory writes are taken but not stored"},
      {"late-serial", Failure::LateSerial, "the first k serial frames get no answer, later ones are answered"},
      {"serial-silent-after", Failure::SerialSilentAfter, "serial frames after the first k get no answer"},
  };
  return kNames;
}

// The match is exact, including case; an unknown name gives nullopt rather than Failure::None.
std::optional<Failure> LoggerModel::FailureByName(const QString& name) {
  for (const auto& n : FailureNames()) {
    if (name == QLatin1String(n.name)) return n.failure;
  }
  return std::nullopt;
}

QString LoggerModel::LogLine(const ReceivedReport& r) {
  QStringList values;
  for (uint8_t b : r.bytes) values << QString::number(b);
  return QStringLiteral("%1 +%2 ms: %3")
      .arg(r.time.toString(QStringLiteral("hh:mm:ss.zzz")))
      .arg(r.elapsedMs)
      .arg(values.join(QLatin1Char(',')));
}

// Handles one USB report and returns what should happen afterwards, with times counted from now.
// Writes take two reports: the request only notes its target in pendingWrite_, and the next report
// is the data. Reports are logged even when the logger is powered down.
std::vector<Action> LoggerModel::Receive(const Report& in) {
  log_.push_back({TheClock().ElapsedMs(), TheClock().Now(), in});
  if (!powered_) return {};
  if (pendingWrite_) {
    const PendingWrite w = *pendingWrite_;
    // Cleared before use, so exactly one report counts as data. That report is not checked for
    // request marks, because data may hold any values.
    pendingWrite_.reset();
    if (w.command == qzcmd::kWriteMem) {
      if (failure_ != Failure::IgnoreWrites) SetParams(w.address, std::vector<uint8_t>(in.begin(), in.end()));
    } else {
      // Byte 2 is skipped; it is the weekday in the layout that kReadClock sends. An impossible
      // date or time, such as month 13, leaves the clock unchanged.
      const QDate d(2000 + in[0], in[1], in[3]);
      const QTime t(in[4], in[5], in[6]);
      if (d.isValid() && t.isValid()) SetLoggerTime(QDateTime(d, t));
    }
    return {};
  }
  if (in[0] != qzcmd::kRequestMark1 || in[1] != qzcmd::kRequestMark2) return {};
  switch (in[2]) {
    // The address comes high byte first: 1 and 8 mean 264.
    case qzcmd::kWriteMem: pendingWrite_ = PendingWrite{qzcmd::kWriteMem, in[3] * 256 + in[4]}; return {};
    case qzcmd::kSetClock: pendingWrite_ = PendingWrite{qzcmd::kSetClock, 0}; return {};
    case qzcmd::kErase: {
      std::fill(data_.begin(), data_.end(), 0xFF);
      // The last-record block must go with the data, or it would still point to an erased record.
      // Other parameters survive.
      SetLastRecordBlock({});
      return {};
    }
    case qzcmd::kRestart: return {};
    case qzcmd::kPowerDown: powered_ = false; return {};
    default: break;
  }
  std::vector<Report> reports = Reply(in);
  if (reports.empty()) return {};
  // Taken before a failure shortens the reply, so LateExtraReport later repeats the end of the
  // full reply, even if that end was never sent.
  const Report last = reports.back();
  const bool page = in[2] == qzcmd::kReadPage;
  int unplugAfter = -1;
  int pauseAfter = -1;
  // One-time failures return to None only once they have taken effect. Until a suitable reply
  // comes along, such as a page or one that is long enough, they stay armed.
  switch (failure_) {
    case Failure::Silent: reports.clear(); break;
    case Failure::HeaderOnly: reports.resize(1); break;
    case Failure::StallOnce:
    case Failure::StallAlways:
      // The limit counts the header: with k = 64, a reply of 65 reports loses its last one, and a
      // reply of 64 passes whole.
      if (static_cast<int>(reports.size()) > failureReports_) {
        reports.resize(static_cast<size_t>(failureReports_));
        if (failure_ == Failure::StallOnce) failure_ = Failure::None;
      }
      break;
    case Failure::DamagedPageOnce:
      if (page) {
        // 1020 values 255: the first four data bytes 0, every other one 255.
        for (size_t k = 1; k < reports.size(); ++k) reports[k].fill(0xFF);
        if (reports.size() > 1) std::fill(reports[1].begin(), reports[1].begin() + 4, 0);
        failure_ = Failure::None;
      }
      break;
    case Failure::LateExtraReport:
      // Before the first reply there is nothing to repeat, so the failure waits for the one after
      // it.
      if (lastReplyReport_) {
        reports.insert(reports.begin(), *lastReplyReport_);
        failure_ = Failure::None;
      }
      break;
    case Failure::UnplugMidPage:
      if (page && static_cast<int>(reports.size()) > failureReports_) {
        reports.resize(static_cast<size_t>(failureReports_));
        unplugAfter = failureReports_;
        failure_ = Failure::None;
      }
      break;
    case Failure::NoLastRecordBlock:
      if (in[2] == qzcmd::kReadMem && in[3] >= 1) reports.clear();
      break;
    case Failure::PausePageOnce:
      if (page && static_cast<int>(reports.size()) > failureReports_) {
        pauseAfter = failureReports_;
        failure_ = Failure::None;
      }
      break;
    default: break;
  }
  lastReplyReport_ = last;
  return Pace(std::move(reports), unplugAfter, pauseAfter);
}

// Builds the complete, undisturbed reply: a header report followed by data in reports of eight
// bytes. The count in the request includes the header, so a count of 3 asks for 16 data bytes. An
// unknown command or a count of 0 gives no reply at all.
std::vector<Report> LoggerModel::Reply(const Report& in) {
  const int command = in[2];
  Report header{qzcmd::kReplyMark1, qzcmd::kReplyMark2, B(command), 0, 0, 0, 0, 0};
  int count = in[7];
  QByteArray data;
  switch (command) {
    case qzcmd::kVersion: std::copy(version_.begin(), version_.end(), header.begin() + 3); break;
    case qzcmd::kReadSettings:
    case qzcmd::kReadMem: {
      const int address = command == qzcmd::kReadMem ? in[3] * 256 + in[4] : 0;
      const auto bytes = Params(address, 8 * std::max(count - 1, 0));
      data = QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
      break;
    }
    case qzcmd::kReadClock: {
      const QDateTime t = LoggerTime();
      const int month = failure_ == Failure::ImpossibleMonth ? 13 : t.date().month();
      const uint8_t clock[8] = {B(t.date().year() % 100), B(month),
                                B(t.date().dayOfWeek()),  B(t.date().day()),
                                B(t.time().hour()),       B(t.time().minute()),
                                B(t.time().second()),     0};
      data = QByteArray(reinterpret_cast<const char*>(clock), 8);
      break;
    }
    case qzcmd::kReadPage: {
      // A page header repeats the address and count bytes of the request.
      std::copy(in.begin() + 3, in.end(), header.begin() + 3);
      // Pages need a count of two bytes: 0 and 129 mean a header plus 128 data reports, or 1024
      // bytes.
      count = in[6] * 256 + in[7];
      const int address = in[3] * qzmem::kBankBytes + in[4] * 256 + in[5];
      data = DataBytes(address, 8 * std::max(count - 1, 0));
      break;
    }
    default: return {};
  }
  if (count < 1) return {};
  std::vector<Report> reports{header};
  // Fits the data to the requested count. Surplus is cut and gaps become zeros, as when a clock
  // read asks for more than its eight bytes.
  data.resize(8 * (count - 1), '\0');
  for (int r = 0; r + 1 < count; ++r) {
    Report rep{};
    for (int k = 0; k < 8; ++k) rep[static_cast<size_t>(k)] = static_cast<uint8_t>(data[8 * r + k]);
    reports.push_back(rep);
  }
  return reports;
}

// Gives each report its time by adding up paceMs_: at a pace of 4 they leave at 4, 8 and 12 ms. A
// pause before report pauseAfter therefore delays the later ones too.
std::vector<Action> LoggerModel::Pace(std::vector<Report> reports, int unplugAfter, int pauseAfter) {
  std::vector<Action> out;
  qint64 at = 0;
  for (size_t k = 0; k < reports.size(); ++k) {
    const Report& r = reports[k];
    if (static_cast<int>(k) == pauseAfter) at += kPausePageMs;
    at += paceMs_;
    out.push_back({Action::Send, at, r});
  }
  // Only the sign of unplugAfter matters here, since Receive has already cut the list. The adapter
  // goes one pace after the last report and returns kReplugAfterMs later.
  if (unplugAfter >= 0) {
    at += paceMs_;
    out.push_back({Action::Unplug, at, {}});
    out.push_back({Action::Plug, at + kReplugAfterMs, {}});
  }
  return out;
}

// Tells how many bytes the frame at the start of head takes, or 0 while too few have arrived to
// say. Command 61 carries its own length: a 7 in byte 6 gives 15 bytes in all, and a 0 gives the
// minimum of 10.
int LoggerModel::SerialFrameLength(const QByteArray& head) {
  if (head.size() < 4) return 0;
  const int command = static_cast<uint8_t>(head[3]);
  if (command == 71) return 11;
  if (command == 61) {
    if (head.size() < 7) return 0;
    return std::max(10, 7 + static_cast<uint8_t>(head[6]) + 1);
  }
  return 10;
}

QByteArray LoggerModel::ReceiveSerialFrame(const QByteArray& frame) {
  serialLog_.push_back({TheClock().ElapsedMs(), TheClock().Now(), frame});
  ++serialFrames_;
  if (!powered_ || failure_ == Failure::Silent || frame.size() < 10) return {};
  // Frames silenced here are logged and counted but not applied. With k = 2, the first two are
  // lost and the third is carried out.
  if (failure_ == Failure::LateSerial && serialFrames_ <= failureReports_) return {};
  if (failure_ == Failure::SerialSilentAfter && serialFrames_ > failureReports_) return {};
  const auto b = [&](int k) { return static_cast<uint8_t>(frame[k]); };
  const int command = b(3);
  if (command == 71) {
    const QDate d(2000 + b(4), b(5), b(7));
    const QTime t(b(8), b(9), b(10));
    if (d.isValid() && t.isValid()) SetLoggerTime(QDateTime(d, t));
  } else if (command == 61) {
    std::vector<uint8_t> values;
    // Byte 6 holds one less than the number of values: 7 means the eight bytes from 7 to 14.
    // Padding in a short frame is thus not stored.
    for (int k = 7; k < frame.size() && k < 7 + b(6) + 1; ++k) values.push_back(b(k));
    if (failure_ != Failure::IgnoreWrites) SetParams(b(4) * 256 + b(5), values);
  } else {
    return {};
  }
  // Commands 71 and 61 are answered alike, even if the date was impossible or the write was
  // ignored, so an answer does not prove that anything was stored.
  QByteArray answer("\xEF\xEE\xED", 3);
  if (failure_ != Failure::HeaderOnly) answer += static_cast<char>(command);
  return answer;
}

}  // namespace qz::sim
