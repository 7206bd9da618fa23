// Report building speed: the text report's working file and the Excel workbook of a dataset of
// 100,000 records with 32 channels. Prints each time and, last, the ratio of the workbook build to
// libxlsxwriter writing the same cells alone (goal: at most 1.5).
#include "platform/Database.h"
#include "platform/Paths.h"
#include "reports/ExcelWorkbook.h"
#include "reports/ReportRules.h"
#include "reports/TextReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <variant>
#include <vector>

namespace {

// Times WriteTextReport and WriteDatasetWorkbook on a generated dataset, and WriteCellsAlone as
// the yardstick for the workbook. StoredValue and MyId compute each cell from its record and
// channel number alone, so MakeDataset can store the cells and WriteCellsAlone can make them again
// without reading the file. Changing either generator therefore changes both sides of the
// comparison together.
constexpr int kRecords = 100000;
constexpr int kChannels = 32;
const QString kName = QStringLiteral("SN_00012345_SD20240301000032.mdb");

// The stored value of channel k of record r: temperatures, negatives and now and then a fault.
QString StoredValue(int r, int k) {
  // About one value in 997 is a fault, the first at r = 965, k = 32. A record has at most one,
  // since its 32 channels cannot span 997.
  if ((r + k) % 997 == 0) return QStringLiteral("E1");
  // Runs from -20.00 to 99.90; r = 0 and k = 1 give 13 / 10 - 20, stored as "-18.70".
  return QString::number(((r * 7 + k * 13) % 1200) / 10.0 - 20.0, 'f', 2);
}

// One record per minute from midnight on 1 March 2024, the seconds being a literal 00: r = 61
// gives "20240301010100".
QString MyId(int r) {
  return QDateTime(QDate(2024, 3, 1), QTime(0, 0)).addSecs(60LL * r).toString(QStringLiteral("yyyyMMddhhmm00"));
}

// Creates the table itself with only TEXT columns, then fills it in one transaction. The INSERT
// names no columns, so the values must follow the order of the CREATE TABLE.
bool MakeDataset(const QString& path) {
  QString columns;
  for (int k = 1; k <= kChannels; ++k) columns += QStringLiteral(", [t%1] TEXT").arg(k);
  if (!qz::Database::CreateFromScript(path, QStringLiteral("CREATE TABLE [测量数据] ([MyId] TEXT, [站点编号] TEXT, "
                                                           "[接收日期] TEXT, [接收时间] TEXT, [主地址] TEXT") +
                                                columns + QStringLiteral(");")))
    return false;
  auto db = qz::Database::Open(path, qz::Database::Mode::Shared);
  QString sql =
      QStringLiteral("insert into [测量数据] values (?") + QStringLiteral(",?").repeated(4 + kChannels) + u')';
  auto insert = db->Prepare(sql);
  if (!insert || !db->Begin()) return false;
  for (int r = 0; r < kRecords; ++r) {
    // The two date and time columns get empty strings; the time of a record is in its MyId.
    QVariantList v{MyId(r), QString::number(r + 1), QString(), QString(), QStringLiteral("00012345")};
    for (int k = 1; k <= kChannels; ++k) v << StoredValue(r, k);
    if (!insert->Run(v)) return false;
  }
  return db->Commit();
}

// libxlsxwriter alone: the same cells, already made, written with the same formats.
double WriteCellsAlone(const QString& path) {
  using Cell = std::variant<double, QByteArray>;
  // All texts and numbers are made before the timer starts, so generating and converting them does
  // not count against the library.
  std::vector<QByteArray> times;
  std::vector<std::vector<Cell>> rows;
  times.reserve(kRecords);
  rows.reserve(kRecords);
  // One cell object serves all calls; its content is moved into the row before the next call fills
  // it again.
  qz::ReportCell cell;
  for (int r = 0; r < kRecords; ++r) {
    times.push_back((qz::ReportTimeText(MyId(r)) + QStringLiteral("  ")).toUtf8());
    std::vector<Cell> row;
    for (int k = 1; k <= kChannels; ++k) {
      // A cell with hasValue set is kept as a number, any other as UTF-8 text. The variant
      // remembers which, and so decides the write call later.
      qz::MakeReportCell(StoredValue(r, k), k, qz::kExcelFaultText, &cell);
      if (cell.hasValue)
        row.emplace_back(cell.value);
      else
        row.emplace_back(cell.text.toUtf8());
    }
    rows.push_back(std::move(row));
  }

  QElapsedTimer t;
  t.start();
  // Both byte arrays are named variables because the library is handed bare pointers into them;
  // tmp has to live until the workbook is closed.
  const QByteArray name = QFile::encodeName(path);
  const QByteArray tmp = QFile::encodeName(QFileInfo(path).absolutePath());
  lxw_workbook_options options{};
  // In this mode libxlsxwriter holds only the current row in memory and writes it out when a later
  // one begins. Rows must therefore be written in ascending order, as here: titles, headings, then
  // data.
  options.constant_memory = LXW_TRUE;
  options.tmpdir = const_cast<char*>(tmp.constData());
  lxw_workbook* wb = workbook_new_opt(name.constData(), &options);
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
  lxw_format* title = workbook_add_format(wb);
  format_set_font_size(title, 14);
  format_set_bold(title);
  format_set_align(title, LXW_ALIGN_CENTER);
  lxw_format* heading = workbook_add_format(wb);
  format_set_font_size(heading, 10);
  format_set_bold(heading);
  lxw_format* timeCell = workbook_add_format(wb);
  format_set_font_size(timeCell, 10);
  format_set_align(timeCell, LXW_ALIGN_RIGHT);
  lxw_format* valueCell = workbook_add_format(wb);
  format_set_font_size(valueCell, 10);
  format_set_align(valueCell, LXW_ALIGN_RIGHT);
  format_set_num_format(valueCell, "0.0");
  worksheet_set_column(ws, 0, 0, 14, nullptr);
  // Row and column numbers count from 0, so these are sheet rows 2 to 4. Each merge stays within
  // one row, which keeps the ascending order.
  for (lxw_row_t row = 1; row <= 3; ++row) worksheet_merge_range(ws, row, 0, row, kChannels, "title", title);
  for (int k = 0; k <= kChannels; ++k) worksheet_write_string(ws, 4, static_cast<lxw_col_t>(k), "heading", heading);
  for (int r = 0; r < kRecords; ++r) {
    // Record 0 goes to index 5, right below the headings at index 4; the last record reaches index
    // 100004, within the 1,048,576 rows of an xlsx sheet.
    const lxw_row_t row = static_cast<lxw_row_t>(5 + r);
    worksheet_write_string(ws, row, 0, times[r].constData(), timeCell);
    for (int k = 1; k <= kChannels; ++k) {
      // Column 0 holds the time, so channel k stands in column k but at index k - 1 of the row.
      const Cell& c = rows[r][k - 1];
      if (const double* d = std::get_if<double>(&c))
        worksheet_write_number(ws, row, static_cast<lxw_col_t>(k), *d, valueCell);
      else
        worksheet_write_string(ws, row, static_cast<lxw_col_t>(k), std::get<QByteArray>(c).constData(), valueCell);
    }
  }
  // Closing puts the file together and frees the workbook with its formats, so it belongs inside
  // the timed span.
  workbook_close(wb);
  return t.elapsed() / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  qz::SetAppPath(dir.path());
  // The temporary folder starts empty, and the dataset and the workbooks need their subfolders to
  // exist before they are written.
  QDir().mkpath(dir.path() + QStringLiteral("/dat"));
  QDir().mkpath(dir.path() + QStringLiteral("/报表"));
  if (!MakeDataset(dir.path() + QStringLiteral("/dat/") + kName)) {
    std::fprintf(stderr, "could not make the dataset\n");
    return 1;
  }
  const qz::ReportDataset dataset = qz::BeginReportDataset(kName);
  std::printf("dataset: %d records, %d channels\n", kRecords, dataset.channels);

  // Each figure is the best of a few runs, so other work on the machine disturbs it less.
  constexpr int kRuns = 3;
  double textSeconds = 1e9, bookSeconds = 1e9, aloneSeconds = 1e9;
  qz::TextReportResult text;
  qz::WorkbookResult book;
  QElapsedTimer t;
  // text and book are overwritten in each run, so the counts printed below and the exit code speak
  // for the last run only.
  for (int run = 0; run < kRuns; ++run) {
    t.start();
    text = qz::WriteTextReport(dir.path() + QStringLiteral("/txt.tmp"), dataset);
    textSeconds = std::min(textSeconds, t.elapsed() / 1000.0);

    const QString path = dir.path() + QStringLiteral("/报表/report%1.xlsx").arg(run);
    t.restart();
    book = qz::WriteDatasetWorkbook(dataset, path, QStringLiteral("2025/1/31"));
    bookSeconds = std::min(bookSeconds, t.elapsed() / 1000.0);
    // Removes the file the result names; each workbook is deleted untimed before the next one is
    // written.
    QFile::remove(book.path);

    const QString alone = dir.path() + QStringLiteral("/报表/alone.xlsx");
    // WriteCellsAlone returns its own time, because its preparation of the cells must stay out of
    // the figure.
    aloneSeconds = std::min(aloneSeconds, WriteCellsAlone(alone));
    QFile::remove(alone);
  }
  std::printf("text report working file: %.3f s (%lld lines)\n", textSeconds, static_cast<long long>(text.count));
  std::printf("workbook build: %.3f s (%lld rows)\n", bookSeconds, static_cast<long long>(book.count));
  std::printf("libxlsxwriter writing the same cells alone: %.3f s\n", aloneSeconds);
  std::printf("ratio workbook build / libxlsxwriter alone: %.2f (goal <= 1.5)\n", bookSeconds / aloneSeconds);
  // The exit code tells whether the reports were produced. Missing the goal for the ratio does not
  // make the run fail.
  return text.hasData && book.status == qz::WorkbookResult::Written ? 0 : 1;
}
