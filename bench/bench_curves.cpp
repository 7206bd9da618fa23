// Drawing the largest curve sheet the window offers: 180 days at 200 twips per hour for a
// 32-sensor dataset with a record every 30 minutes. Prints the time of only reading the rows, the
// time of the drawing, and last the ratio of the two (goal: at most 2).
#include "platform/Database.h"
#include "platform/Paths.h"
#include "reports/CurveDrawing.h"
#include "reports/CurveSurface.h"
#include "core/Globals.h"

#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Compares the thread CPU time of reading a dataset's rows with that of drawing them as a curve
// sheet. MakeDataset builds the file from the schema script, then main alternates ReadOnlyMs and
// DrawMs and divides the fastest of each. ReadOnlyMs finds the file through kName, but DrawMs
// through the globals CurMdbName and CurveSensorFlags, so main must set those before the first
// drawing and both must mean the same dataset.
constexpr int kDays = 180;
constexpr int kSensors = 32;
constexpr int kRuns = 7;

// CPU time of this thread (ms): the figures do not count time the machine gave to others.
double ThreadMs() {
  // Work done on other threads of this process is not counted either, nor is time spent blocked.
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The digits after SD hold the hour of the first record, 2025010100, and the sensor count, 32;
// they agree with MakeDataset and kSensors.
const QString kName = QStringLiteral("SN_12345678_SD202501010032.mdb");

// Creates the tables from the script, then inserts 180 * 48 = 8640 rows through one prepared
// statement in one transaction. A failing row ends the method before Commit.
bool MakeDataset(const QString& path) {
  QFile schema(QStringLiteral(QZ_SCHEMA_DIR "/template.sql"));
  if (!schema.open(QIODevice::ReadOnly)) return false;
  if (!qz::Database::CreateFromScript(path, QString::fromUtf8(schema.readAll()))) return false;
  auto db = qz::Database::Open(path, qz::Database::Mode::Shared);
  if (!db) return false;
  QString sql = QStringLiteral("insert into [测量数据] ([MyId],[站点编号],[接收日期],[接收时间],[主地址]");
  for (int k = 1; k <= kSensors; ++k) sql += QStringLiteral(",[t%1]").arg(k);
  // Five fixed marks and one per sensor; the list v below must keep the order of the column names.
  sql += QStringLiteral(") values (?,?,?,?,?") + QStringLiteral(",?").repeated(kSensors) + ")";
  auto insert = db->Prepare(sql);
  if (!insert || !db->Begin()) return false;
  const QDateTime first(QDate(2025, 1, 1), QTime(0, 0));
  for (int i = 0; i < kDays * 48; ++i) {
    // Half-hour steps: i = 47 is 23:30 on 1 January and i = 48 is midnight of the next day.
    const QDateTime t = first.addSecs(i * 1800LL);
    QVariantList v{t.toString(QStringLiteral("yyyyMMddHHmmss")), QString::number(i + 1),
                   t.toString(QStringLiteral("yyyy-MM-dd")), t.toString(QStringLiteral("HH:mm:ss")),
                   QStringLiteral("12345678")};
    // Each curve climbs by 0.1 per record for 97 records and then drops back, and lies 1 above the
    // curve before it. The values run from 21.0 to 61.6.
    for (int k = 1; k <= kSensors; ++k) v << QString::number(20 + k + (i % 97) / 10.0, 'f', 1);
    if (!insert->Run(v)) return false;
  }
  return db->Commit();
}

// Opens the file anew on each call and fetches the text of MyId and of the 32 columns after the
// first five. The character count gives the loop a result that can be checked.
double ReadOnlyMs() {
  const double begin = ThreadMs();
  auto db = qz::Database::Open(qz::AppPath() + "dat/" + kName, qz::Database::Mode::ReadOnly);
  auto rows = db->Query(QStringLiteral("select * from [测量数据] order by val(MyId)"));
  qint64 chars = 0;
  const qz::RowStep end = rows->ForEach([&](const qz::RowSet& row) {
    chars += row.Text(0).size();
    for (int k = 5; k < 5 + kSensors; ++k) chars += row.Text(k).size();
  });
  // The row set goes before the database it reads from, and both are released inside the timed
  // span.
  rows.reset();
  db.reset();
  const double ms = ThreadMs() - begin;
  if (chars == 0 || end == qz::RowStep::Failed) std::printf("rows not read\n");
  return ms;
}

// Counts creating the surface as well as drawing on it.
double DrawMs() {
  const double begin = ThreadMs();
  qz::PictureSurface pic(13575, 6135);
  const int width = qz::DrawCurvePic({.source = {qz::CurMdbName, qz::CurveSensorFlags},
                                      .devNo = QStringLiteral("SN_12345678"),
                                      .leftUnits = 20,
                                      .topY = 0,
                                      .days = kDays,
                                      .hourW = 200,
                                      .startDate = QDateTime(QDate(2024, 12, 1), QTime(0, 0)),
                                      .chCount = kSensors},
                                     pic)
                        .width;
  const double ms = ThreadMs() - begin;
  // 4000 + 200 * 24 * 180 + 200 = 868200. Another width is only reported; the run goes on and its
  // time is still used.
  if (width != 4000 + 200 * 24 * kDays + 200) std::printf("unexpected width %d\n", width);
  return ms;
}

// The fastest run: the one least disturbed by other work on the machine.
double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
  // Must come before the QGuiApplication, which picks its platform plugin when constructed. A
  // platform chosen by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTemporaryDir dir;
  qz::SetAppPath(dir.path());
  QDir().mkpath(qz::AppPath() + "dat");
  if (!MakeDataset(qz::AppPath() + "dat/" + kName)) {
    std::printf("could not build the dataset\n");
    return 1;
  }
  qz::CurMdbName = kName;
  qz::CurveSensorFlags = QString(kSensors, QLatin1Char('1'));

  ReadOnlyMs();  // warm the file cache
  std::vector<double> reads, draws;
  for (int i = 0; i < kRuns; ++i) {
    reads.push_back(ReadOnlyMs());
    draws.push_back(DrawMs());
  }
  // Best dereferences the smallest element, so kRuns must be at least 1.
  const double read = Best(reads), draw = Best(draws);
  std::printf("rows: %d, sensors: %d, picture: %d x %d pixels\n", kDays * 48, kSensors,
              (4000 + 200 * 24 * kDays + 200) / qz::kPictureTwipsPerPixel, 6135 / qz::kPictureTwipsPerPixel);
  std::printf("reading the rows only: %.1f ms (thread CPU time, best of %d)\n", read, kRuns);
  std::printf("drawing the sheet:     %.1f ms (thread CPU time, best of %d)\n", draw, kRuns);
  std::printf("drawing / reading ratio: %.2f\n", draw / read);
  return 0;
}
