/*
 * Reads the logger's memory into a temporary text file and, as a separate step, turns that file
 * into a dataset. The download asks for one page after another through PageReader, which repeats
 * stalled and damaged pages, and appends each good page as comma-separated values. The save step
 * reads the same file back, converts it with the read-out facts, writes the SD-card text and runs
 * the import on it. The temporary file is all that links the two steps, so both must be given the
 * facts of the same logger.
 */
#include "device/UsbDownload.h"

#include "device/Frm_usb.h"
#include "device/QzCommands.h"
#include "platform/Clock.h"
#include "platform/FileErrors.h"
#include "platform/GbkText.h"
#include "platform/Paths.h"
#include "core/BusyScope.h"
#include "core/Waits.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <cmath>

namespace qz {
namespace {

enum class PageState { Complete, Stalled, NotSent };

// One page of the download: asked for, waited for, checked, asked for again when needed.
class PageReader {
 public:
  PageReader(qint64 b, OperationStatus& status, int* requests) : b_(b), status_(status), requests_(requests) {}

  // The page's 1024 values; false when it did not come after its repeats.
  [[nodiscard]] bool Read(int bank, int page, QStringList* values) {
    // The page's offset in the whole memory gives its share of the b record bytes. With b = 1500,
    // page 0 of bank 0 holds 1024 of them and page 1 holds 476; the damage check looks at that
    // share only.
    const qint64 start = static_cast<qint64>(bank) * usb::kBankBytes + static_cast<qint64>(page) * usb::kPageBytes;
    const int recordBytes = static_cast<int>(std::clamp<qint64>(b_ - start, 0, usb::kPageBytes));
    for (int attempt = 0; attempt <= usb::kPageRetries; ++attempt) {
      // A request that does not go out uses up one of the attempts but is not counted in
      // requests_.
      if (SendQzPageRequest(bank, page) != QzSent::Sent) {
        status_.Second(kPageStalledText);
        WaitMs(usb::kPageUnsentWaitMs);
        continue;
      }
      ++*requests_;
      if (Await(bank, page, values) == PageState::Complete) {
        if (!QzPageDamaged(*values, recordBytes)) return true;
        // A restart that does not go out ends as a page that does not come, which is told.
        static_cast<void>(UsbLink().Send2Usb(QzRequest(qzcmd::kRestart, 0, 0, 0, 0, 1)));
        status_.Second(kPageDamagedText);
        WaitSecs(usb::kDamagedPageRestartSecs);
      } else {
        status_.Second(kPageStalledText);
      }
    }
    return false;
  }

 private:
  // Waits until the page is in; stalled after usb::kPageStallMs without a byte or when it is not
  // complete within usb::kPageLimitMs.
  PageState Await(int bank, int page, QStringList* values) {
    const qint64 startMs = TheClock().ElapsedMs();
    qint64 lastChangeMs = startMs;
    int lastCount = 0;
    for (;;) {
      // The count must exceed one page because the reply header arrives along with the values.
      // Enough bytes alone do not prove the page is in: some may belong to an earlier request, so
      // the size of the extracted values decides.
      if (UsbRecvCount() > usb::kPageBytes) {
        *values = QzPageValues(bank, page);
        if (values->size() == usb::kPageBytes) return PageState::Complete;
      }
      // This limit holds even while bytes keep trickling in, which the stall check below would let
      // go on.
      if (TheClock().ElapsedMs() - startMs >= usb::kPageLimitMs) return PageState::Stalled;
      status_.First(QzPageProgressText(b_, bank, page, UsbRecvCount()));
      status_.Second(QzTimeLeftText(b_, bank, page, UsbRecvCount()));
      WaitMs(usb::kPageRead.stepMs);
      const qint64 now = TheClock().ElapsedMs();
      // Any change of the count restarts the stall time, so a slow page is not given up while it
      // still moves.
      if (UsbRecvCount() != lastCount) {
        lastCount = UsbRecvCount();
        lastChangeMs = now;
      } else if (now - lastChangeMs >= usb::kPageStallMs) {
        return PageState::Stalled;
      }
    }
  }

  qint64 b_;
  OperationStatus& status_;
  int* requests_;
};

QByteArray PageText(const QStringList& values) {
  QByteArray text;
  // A byte value takes at most three digits and its comma.
  text.reserve(values.size() * 4);
  for (const QString& v : values) {
    text += v.toLatin1();
    text += ',';
  }
  return text;
}

QzDownloadResult Ended(QzDownloadResult r, QzDownloadResult::Outcome outcome, const QString& text) {
  r.outcome = outcome;
  r.text = text;
  return r;
}

// Pages are numbered from 0 across both banks, with at least two digits: page 3 of bank 0 is "03".
QString PageNumber(int bank, int page) {
  return QStringLiteral("%1").arg(page + usb::kPagesPerBank * bank, 2, 10, QLatin1Char('0'));
}

// The texts of the import's outcome.
void SetSaveTexts(QzSaveResult& s, int records) {
  using O = SdImportResult::Outcome;
  // shortText is set only where the text carries a path or a cause; the dialog then shows the full
  // text in a message.
  switch (s.import.outcome) {
    case O::Completed:
      s.text = s.converted == records ? kSavedText
                                      : QStringLiteral("数据只保存了%1条记录（设备中有%2条），请重新读取数据后再保存。")
                                            .arg(s.converted)
                                            .arg(records);
      return;
    case O::Declined: s.text = QStringLiteral("数据没有保存：已有同名的数据库文件，您选择了不覆盖。"); return;
    case O::NoTemplate: s.text = kNoTemplateText; return;
    case O::Failed:
      s.text = QStringLiteral("数据没有完全保存：导入数据库时出错（%1）。").arg(s.import.reason);
      s.shortText = kImportFailedText;
      return;
    case O::UnsafeName: s.text = QStringLiteral("数据没有保存：序列号或转存时间不能用作数据库文件名。"); return;
    default:
      s.text = QStringLiteral("数据没有保存：转换后的文件“%1”不能导入。").arg(s.path);
      s.shortText = kNotImportedText;
      return;
  }
}

}  // namespace

QString TmpDatPath() { return AppPath() + QStringLiteral("TmpDat000.txt"); }

QString ConvertedFilePath(const QString& serial) { return AppPath() + serial + QStringLiteral(".txt"); }

QString QzPageProgressText(qint64 b, int bank, int page, int count) {
  // Rounded up, so a partly filled page counts: 1500 bytes take 2 pages.
  const qint64 pages = (b + usb::kPageBytes - 1) / usb::kPageBytes;
  const qint64 total =
      count + static_cast<qint64>(usb::kPageBytes) * page + static_cast<qint64>(usb::kBankBytes) * bank;
  return QStringLiteral("共占用%1片区，正读取[%2]片区的[%3],总第[%4]")
      .arg(QString::number(pages), PageNumber(bank, page), QStringLiteral("%1").arg(count, 4, 10, QLatin1Char('0')),
           QStringLiteral("%1").arg(total, 6, 10, QLatin1Char('0')));
}

// With b = 10240, page 2 of bank 0 and count 512, the total is 2560; the 7680 bytes left are 960
// reports, or 48 seconds. Below one page of records the estimate runs to the page's end instead,
// since a whole page is sent in any case.
QString QzTimeLeftText(qint64 b, int bank, int page, int count) {
  const qint64 total =
      count + static_cast<qint64>(usb::kPageBytes) * page + static_cast<qint64>(usb::kBankBytes) * bank;
  // 0.05 s per report of 8 bytes; not clipped at zero.
  const double seconds =
      b < usb::kPageBytes ? 0.05 * (usb::kPageBytes - count) / 8 : 0.05 * static_cast<double>(b - total) / 8;
  const qint64 r = std::llrint(seconds);
  return QStringLiteral("数据传输过程中请不要操作电脑！估计还有：%1分%2秒").arg(r / 60).arg(r % 60);
}

// The limit is scaled to the share: with 512 record bytes, 508 to 511 values of 255 mean damage.
// All 512 do not, nor does an empty share, where both counts are 0. With 102 record bytes or fewer
// the scaled limit cannot be passed without all of them being 255, so such a page is never called
// damaged.
bool QzPageDamaged(const QStringList& values, int recordBytes) {
  const int n = std::min<int>(recordBytes, static_cast<int>(values.size()));
  int erased = 0;
  for (int k = 0; k < n; ++k) {
    if (values.at(k) == QLatin1String("255")) ++erased;
  }
  // Of a whole page: more than 1014 of the 1024 values 255, but not all of them.
  return erased != n &&
         static_cast<qint64>(erased) * usb::kPageBytes > static_cast<qint64>(usb::kDamagedPageValues) * n;
}

QzDownloadResult GetAt24512Dates(const QzReadoutFacts& facts, OperationStatus* statusOrNull) {
  using O = QzDownloadResult::Outcome;
  QzDownloadResult r;
  const QString refusal = QzReadoutRefusal(facts);
  if (!refusal.isEmpty()) return Ended(r, O::Refused, QStringLiteral("不能读取数据：%1，请重新联机。").arg(refusal));
  // Taken before the file is opened, so a refused or busy call leaves the last read-out's file as
  // it was. The scope lasts until the function returns.
  QzCommandScope scope;
  if (!scope.ok) return Ended(r, O::Busy, kDeviceBusyText);
  OperationStatus& status = statusOrNull ? *statusOrNull : NoStatus();

  status.Begin(kDownloadBeginText);
  const qint64 b = facts.Bytes();
  QFile file(TmpDatPath());
  // errno still names the cause right after the failed call.
  const auto notWritable = [&r] {
    // A failure that set no errno is told as a general input/output error.
    const int error = errno ? errno : EIO;
    r.shortText = kReadNotWrittenText;
    return Ended(r, O::NotWritable,
                 QStringLiteral("读取数据失败：不能写入临时文件“%1”（%2）。").arg(TmpDatPath(), FileErrorText(error)));
  };
  // Cleared so that an older error is not named as the cause of this failure.
  errno = 0;
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    // The result is built before the status calls, which could change errno.
    const QzDownloadResult failed = notWritable();
    status.End();
    return failed;
  }
  ClearUsbRecv();
  PageReader reader(b, status, &r.requests);
  for (int bank = 0; bank < 2; ++bank) {
    for (int page = 0; page < usb::kPagesPerBank; ++page) {
      QStringList values;
      if (!reader.Read(bank, page, &values)) {
        status.HideSecond();
        status.End();
        return Ended(r, O::Failed,
                     QStringLiteral("读取数据失败：第[%1]片区多次重传仍未成功，请检查USB适配线和设备后重新读取。")
                         .arg(PageNumber(bank, page)));
      }
      const QByteArray text = PageText(values);
      errno = 0;
      // Flushed page by page, so a full disk shows at the page that did not fit and not only at
      // the close.
      if (file.write(text) != text.size() || !file.flush()) {
        const QzDownloadResult failed = notWritable();
        status.HideSecond();
        status.End();
        return failed;
      }
      ++r.pages;
      // Stops after the page that reaches b: with 1500 bytes page 0 ends at 1024 and page 1 at
      // 2048, so two pages are read.
      if (static_cast<qint64>(usb::kPageBytes) * (page + 1) + static_cast<qint64>(usb::kBankBytes) * bank >= b) {
        file.close();
        status.HideSecond();
        status.End();
        return Ended(r, O::Completed, kDownloadCompleteText);
      }
    }
  }
  // More bytes than the two banks hold (the facts' check keeps this from happening).
  status.HideSecond();
  status.End();
  return Ended(r, O::Failed, QStringLiteral("读取数据失败：记录超出了设备的数据存储器。"));
}

SdImportResult SaveAsSd(const QString& path, OperationStatus* status,
                        const std::optional<SdIncompleteData>& incomplete) {
  // An exception nobody foresaw ends the import as a failure that names its reason, in the log and
  // in the text the user is shown.
  SdImportResult r;
  // Set before the try, so both handlers only have to add the reason.
  r.outcome = SdImportResult::Outcome::Failed;
  try {
    return 处理(path, nullptr, status, incomplete);
  } catch (const std::exception& e) {
    r.reason = QStringLiteral("导入时发生意外错误：%1").arg(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    r.reason = QStringLiteral("导入时发生意外错误");
  }
  qWarning("%s: %s", qUtf8Printable(path), qUtf8Printable(r.reason));
  return r;
}

// Each step returns early with its own outcome and text; the facts' refusal keeps the default
// outcome Refused. SD text and dataset are made only once at least one record was converted.
QzSaveResult ChangeFileFmt(const QzReadoutFacts& facts, OperationStatus* status) {
  using O = QzSaveResult::Outcome;
  QzSaveResult s;
  const QString refusal = QzReadoutRefusal(facts);
  if (!refusal.isEmpty()) {
    s.text = QStringLiteral("数据没有保存：%1，请重新联机。").arg(refusal);
    return s;
  }
  if (facts.records <= 0) {
    // No record to save: an empty dataset in the logger's name would pass for a saved read-out.
    s.outcome = O::NoData;
    s.text = QStringLiteral("数据没有保存：没有可保存的记录（设备的记录次数为0或没有得到），没有建立数据库文件。");
    return s;
  }
  QFile tmp(TmpDatPath());
  if (!tmp.open(QIODevice::ReadOnly)) {
    s.outcome = O::NoData;
    s.text = QStringLiteral("数据没有保存：没有找到读取的数据（%1），请先读取数据。").arg(TmpDatPath());
    s.shortText = kNoReadoutFileText;
    return s;
  }
  const QzSdText text = ConvertQzMemory(QzBytesFromValuesText(tmp.readAll()), facts, TheClock().Now());
  tmp.close();
  if (text.converted == 0 && facts.records > 0) {
    // Nothing of this logger's records was read: no empty dataset in its name.
    s.outcome = O::NoData;
    s.text = QStringLiteral("数据没有保存：没有读取到设备中的记录，请先读取数据。");
    return s;
  }
  s.path = ConvertedFilePath(facts.serial);
  s.converted = text.converted;
  if (const FileWriteResult written = WriteGbkLines(s.path, text.lines); !written) {
    s.outcome = O::NotWritable;
    s.text = QStringLiteral("数据没有保存：不能写入文件“%1”（%2）。").arg(s.path, written.Cause());
    s.shortText = kSaveNotWrittenText;
    return s;
  }
  std::optional<SdIncompleteData> incomplete;
  // Tells the import how many of the logger's records it gets, so that it asks before it replaces
  // a fuller dataset.
  if (!text.complete) incomplete = SdIncompleteData{text.converted, facts.records};
  s.import = SaveAsSd(s.path, status, incomplete);
  SetSaveTexts(s, facts.records);
  // A short conversion counts as Partial only when its import completed; otherwise NotImported
  // wins.
  if (s.import.outcome != SdImportResult::Outcome::Completed) {
    s.outcome = O::NotImported;
  } else {
    s.outcome = text.complete ? O::Saved : O::Partial;
  }
  return s;
}

}  // namespace qz
