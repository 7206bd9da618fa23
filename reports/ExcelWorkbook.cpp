#include "reports/ExcelWorkbook.h"

#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "reports/ReportOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace qz {
namespace {

// Alignment values of the workbook cells.
enum class Align { None, Center, Right };

lxw_format* MakeFormat(lxw_workbook* wb, double size, bool bold, Align align, const char* numberFormat = nullptr) {
  lxw_format* f = workbook_add_format(wb);
  format_set_font_size(f, size);
  if (bold) format_set_bold(f);
  if (align == Align::Center) format_set_align(f, LXW_ALIGN_CENTER);
  if (align == Align::Right) format_set_align(f, LXW_ALIGN_RIGHT);
  if (numberFormat) format_set_num_format(f, numberFormat);
  return f;
}

// A title row: merged over columns A to N + 1 when there is more than one column.
void TitleRow(lxw_worksheet* ws, lxw_row_t row, int channels, const QString& text, lxw_format* f) {
  const QByteArray u = text.toUtf8();
  if (channels > 0)
    worksheet_merge_range(ws, row, 0, row, static_cast<lxw_col_t>(channels), u.constData(), f);
  else
    worksheet_write_string(ws, row, 0, u.constData(), f);
}

WorkbookResult WriteFailed(WorkbookResult result, int error) {
  result.status = WorkbookResult::WriteFailed;
  result.writeError = error != 0 ? error : EIO;
  return result;
}

// Syncs the finished file to the disk before it takes its name; the errno of the failed step.
int SyncFile(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fdatasync(fd) != 0 ? errno : 0;
  ::close(fd);
  return error;
}

// Gives `from` the name `to` unless a file has it (EEXIST then); the errno of a failure.
int RenameNoReplace(const QString& from, const QString& to) {
  const QByteArray f = QFile::encodeName(from);
  const QByteArray t = QFile::encodeName(to);
  if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system that cannot refuse to replace: the name is looked at first.
  if (QFileInfo::exists(to)) return EEXIST;
  return ::rename(f.constData(), t.constData()) == 0 ? 0 : errno;
}

}  // namespace

QString ExcelProgressText(qint64 r, qint64 count) {
  const qint64 percent = count > 0 ? r * 100 / count : 0;
  return QStringLiteral("进度：%1/%2=%3%").arg(r).arg(count).arg(percent);
}

QString ExcelTitleText() { return QStringLiteral("大体积混凝土电脑测温数据"); }

QString ExcelDeviceText(int channels, const QString& deviceName, const QString& today) {
  return QStringLiteral("设备类型：QuorvaneQZ") + QString::number(channels) +
         QStringLiteral("定时测温记录仪  设备编号：") + deviceName + QStringLiteral("  出表日期：") + today;
}

QString ExcelPeriodText(const QString& firstTime, const QString& lastTime) {
  return QStringLiteral("数据时段：从[") + firstTime + QStringLiteral("] 到 [") + lastTime + QStringLiteral("]");
}

QString ExcelChannelHeading(int k) { return QStringLiteral("传感器%1").arg(k, 2, 10, QChar(u'0')); }

QString ExcelToday() { return QLocale::system().toString(TheClock().Now().date(), QLocale::ShortFormat); }

QString NewWorkbookPath(const QString& deviceName, const QDateTime& now) {
  const QString stem = ReportFolder() + deviceName + u'_' + now.toString(QStringLiteral("yyyyMMddhhmmss"));
  QString path = stem + QStringLiteral(".xlsx");
  for (int n = 2; QFileInfo::exists(path); ++n) path = stem + QStringLiteral("_%1.xlsx").arg(n);
  return path;
}

WorkbookResult WriteDatasetWorkbook(const ReportDataset& dataset, const QString& path, const QString& today,
                                    const ExcelProgress& progress) {
  WorkbookResult result;
  ReportReader reader;
  RowStep step = reader.Open(dataset.path);
  if (step != RowStep::Row) {
    if (step == RowStep::Failed) {
      result.failure = ReportFailureText(dataset, reader);
      result.status = WorkbookResult::Unreadable;
    }
    return result;
  }
  result.count = reader.Count();
  const int n = dataset.channels;
  int rowsError = 0;  // errno of a failed write of the rows' temporary file

  QDir().mkpath(QFileInfo(path).absolutePath());
  const QString work = TemporaryPathFor(path);
  const QByteArray workName = QFile::encodeName(work);
  const QByteArray tmpDir = QFile::encodeName(QFileInfo(path).absolutePath());
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = const_cast<char*>(tmpDir.constData());
  errno = 0;
  lxw_workbook* wb = workbook_new_opt(workName.constData(), &options);
  if (!wb) return WriteFailed(result, errno);
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
  if (!ws) {
    // The library could not make the temporary file of the rows.
    const int error = errno;
    workbook_close(wb);
    QFile::remove(work);
    return WriteFailed(result, error);
  }
  lxw_format* title = MakeFormat(wb, 14, true, Align::Center);
  lxw_format* subtitle = MakeFormat(wb, 10, false, Align::Center);
  lxw_format* heading = MakeFormat(wb, 10, true, Align::None);
  lxw_format* timeCell = MakeFormat(wb, 10, false, Align::Right);
  lxw_format* valueCell = MakeFormat(wb, 10, false, Align::Right, "0.0");
  worksheet_set_column(ws, 0, 0, kExcelTimeColumnWidth, nullptr);

  // Rows go out in order, so the period row is made from the first and the last record now.
  const QString firstTime = ReportTimeText(reader.MyId());
  const std::optional<QString> lastId = reader.LastMyId();
  if (!lastId) step = RowStep::Failed;
  const QString lastTime = ReportTimeText(lastId.value_or(QString()));
  TitleRow(ws, 1, n, ExcelTitleText(), title);
  TitleRow(ws, 2, n, ExcelDeviceText(n, dataset.deviceName, today), subtitle);
  TitleRow(ws, 3, n, ExcelPeriodText(firstTime, lastTime), subtitle);
  worksheet_write_string(ws, 4, 0, "日期和时间", heading);
  for (int k = 1; k <= n; ++k)
    worksheet_write_string(ws, 4, static_cast<lxw_col_t>(k), ExcelChannelHeading(k).toUtf8().constData(), heading);

  ReportCells cells;
  for (qint64 r = 0; step == RowStep::Row; ++r, step = reader.Next()) {
    const lxw_row_t row = static_cast<lxw_row_t>(5 + r);
    const QString time = ReportTimeText(reader.MyId()) + QStringLiteral("  ");
    worksheet_write_string(ws, row, 0, time.toUtf8().constData(), timeCell);
    ReadReportCells(reader, n, kExcelFaultText, &cells);
    for (int k = 1; k <= n; ++k) {
      const lxw_col_t col = static_cast<lxw_col_t>(k);
      if (cells[k].hasValue)
        worksheet_write_number(ws, row, col, cells[k].value, valueCell);
      else
        worksheet_write_string(ws, row, col, cells[k].text.toUtf8().constData(), valueCell);
    }
    if (progress) progress(r, result.count);
    // The library does not look at its writes of the rows' temporary file; a failed one is caught
    // here, right after it, while errno still names its cause.
    if (rowsError == 0 && ws->optimize_tmpfile && std::ferror(ws->optimize_tmpfile)) rowsError = errno;
  }
  reader.Close();
  if (rowsError == 0 && ws->optimize_tmpfile && std::fflush(ws->optimize_tmpfile) != 0) rowsError = errno;

  errno = 0;
  const bool closed = workbook_close(wb) == LXW_NO_ERROR && rowsError == 0;
  const int closeError = rowsError != 0 ? rowsError : errno;
  if (step == RowStep::Failed) {
    result.failure = ReportFailureText(dataset, reader);
    // A workbook of part of the records is not the dataset's workbook.
    QFile::remove(work);
    result.status = WorkbookResult::Unreadable;
    return result;
  }
  if (!closed) {
    QFile::remove(work);
    return WriteFailed(result, closeError);
  }
  if (const int error = SyncFile(work); error != 0) {
    QFile::remove(work);
    return WriteFailed(result, error);
  }
  // The finished file takes its name in one step, never replacing an existing file.
  QString target = path;
  for (int k = 2;; ++k) {
    const int error = RenameNoReplace(work, target);
    if (error == 0) break;
    if (error != EEXIST || k > 1000) {
      QFile::remove(work);
      return WriteFailed(result, error);
    }
    target = QFileInfo(path).path() + u'/' + QFileInfo(path).completeBaseName() + QStringLiteral("_%1.xlsx").arg(k);
  }
  if (const int error = SyncFolder(QFileInfo(target).absolutePath()); error != 0) return WriteFailed(result, error);
  result.status = WorkbookResult::Written;
  result.path = target;
  return result;
}

}  // namespace qz
