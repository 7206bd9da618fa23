// SD-card import throughput: a kind-2011 file of 100,000 records with 32 channels imported through
// the real import path (处理, no window), against the limit: the same rows inserted straight into
// SQLite with one prepared statement in one transaction. Prints records per second for both and,
// last, the ratio import/limit (goal: at least 0.5).
#include "bench/BenchSupport.h"
#include "device/DatasetFile.h"
#include "device/SdCardFormat.h"
#include "device/SdImport.h"
#include "platform/AtomicFile.h"
#include "platform/GbkText.h"
#include "platform/Paths.h"
#include "platform/UiServices.h"
#include "core/ui/StatusWindow.h"
#include "core/ui/StatusWindowProgress.h"
#include "core/Waits.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Compares the import of a generated card file through 处理 with InsertStraight, which writes the
// same rows with plain SQLite calls. CardFile makes the text, which main writes as GBK, reads back
// and parses once to get the rows for the limit. Each round then runs both on a new dataset and
// keeps the shorter times. A last loop measures what updating the status window on every line
// would cost, which the rounds do not include.
constexpr int kRecords = 100000;
constexpr int kChannels = 32;
constexpr int kRounds = 3;

// Returns five heading lines, an empty line and one line per record. The serial number and the
// start time in the heading reappear in the dataset name that main deletes before each round, so
// they must be changed together.
QStringList CardFile() {
  QStringList lines = {
      QStringLiteral("★〖设备类型〗: Quorvane(R) - 现场定时测温记录仪QZ-SD系列"),
      QStringLiteral("☆〖AD通道数〗：%1").arg(kChannels),
      QStringLiteral("☆〖序列编号〗：12345678"),
      QStringLiteral("☆〖转存开始〗：25-01-31 14:05:00"),
      QStringLiteral("☆〖格式解析〗：#序#[年-月-日,时:分]第1路温度值|第2路|....第i路|....|第32路温度值|"),
      QString(),
  };
  lines.reserve(kRecords + 8);
  for (int i = 0; i < kRecords; ++i) {
    const int minutes = i * 30;
    // Half-hour steps in a simplified calendar whose days stay within 1 to 28: i = 100 gives
    // "#100#[2009-01-03,02:00]". Stamps can repeat, as i = 0 and i = 1344 both fall on 2009-01-01
    // 00:00; the record number still tells them apart.
    QString line = QStringLiteral("#%1#[20%2-%3-%4,%5:%6]")
                       .arg(i)
                       .arg(9 + minutes / (60 * 24 * 360), 2, 10, QChar('0'))
                       .arg(1 + minutes / (60 * 24 * 30) % 12, 2, 10, QChar('0'))
                       .arg(1 + minutes / (60 * 24) % 28, 2, 10, QChar('0'))
                       .arg(minutes / 60 % 24, 2, 10, QChar('0'))
                       .arg(minutes % 60, 2, 10, QChar('0'));
    for (int k = 0; k < kChannels; ++k) {
      // The eighth channel reports E3 in every 50th record, 2000 times in all. Other values run
      // from 15.0 to 34.9: i = 51 and k = 7 give 15 + 58 % 20 = 33 and the decimal 7, so "33.7".
      line += k == 7 && i % 50 == 0 ? QStringLiteral("E3") : QStringLiteral("%1.%2").arg(15 + (i + k) % 20).arg(k % 10);
      // Every value is followed by a bar, the last one too, as the format line in the heading
      // shows.
      line += u'|';
    }
    lines << line;
  }
  return lines;
}

double Seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

// The limit: the same rows bound from ready UTF-8 texts into one prepared insert, one transaction.
double InsertStraight(const QString& path, const std::vector<qz::MeasurementRow>& rows) {
  // The conversion to UTF-8 happens before the timer starts, so the limit contains SQLite's work
  // alone.
  std::vector<std::vector<QByteArray>> texts;
  texts.reserve(rows.size());
  for (const qz::MeasurementRow& r : rows) {
    // The five fixed texts and then the channels must stand in the order of MeasurementColumns(),
    // because they are bound by position.
    std::vector<QByteArray> v = {r.myId.toUtf8(), r.stationNo.toUtf8(), r.date.toUtf8(), r.time.toUtf8(),
                                 r.address.toUtf8()};
    for (const QString& t : r.t) v.push_back(t.toUtf8());
    texts.push_back(std::move(v));
  }
  sqlite3* db = nullptr;
  sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  // Sets the rollback journal explicitly, so the limit does not depend on the mode stored in the
  // file. It has to happen outside a transaction.
  sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  QStringList cols, marks;
  for (const QString& c : qz::MeasurementColumns()) {
    cols << "[" + c + "]";
    marks << "?";
  }
  const QByteArray sql =
      QStringLiteral("INSERT INTO [测量数据] (%1) VALUES (%2)").arg(cols.join(','), marks.join(',')).toUtf8();
  QElapsedTimer t;
  // Preparing, inserting, committing and finalizing are timed; opening and closing the database
  // are not.
  t.start();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (const auto& v : texts) {
    // SQLITE_STATIC lets SQLite use the bytes without copying them. That is allowed because texts
    // stays unchanged until the statement is finalized.
    for (size_t i = 0; i < v.size(); ++i)
      sqlite3_bind_text(st, static_cast<int>(i) + 1, v[i].constData(), static_cast<int>(v[i].size()), SQLITE_STATIC);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(st);
  const double s = Seconds(t);
  sqlite3_close(db);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  if (!qz::bench::UseProgramFolder(dir)) return 1;
  // Has to live until the end of main, so that a dialog raised during the import is answered
  // instead of waiting for a user.
  qz::bench::SilentUi ui;

  const QString card = dir.filePath(QStringLiteral("12345678.txt"));
  if (!qz::WriteGbkLines(card, CardFile())) return 1;
  std::printf("file: %d records, %d channels, %.1f MB\n", kRecords, kChannels,
              static_cast<double>(QFile(card).size()) / 1e6);

  // The rows of the limit, parsed once beforehand.
  QStringList lines;
  if (!qz::ReadGbkLines(card, &lines)) {
    std::fprintf(stderr, "could not read %s\n", qPrintable(card));
    return 1;
  }
  const qz::SdParsedFile parsed = qz::ParseSdLines(lines);
  lines.clear();

  // Best of a few rounds of each, alternating, so neither gains from warm caches.
  double importSeconds = 1e9, limitSeconds = 1e9;
  QElapsedTimer t;
  for (int round = 0; round < kRounds; ++round) {
    // Removes the dataset of the round before, so that each import starts without one. In the
    // first round there is nothing to remove, and the result is ignored.
    QFile::remove(qz::DataFolder() + qz::SdDatasetName("12345678", "2025013114", kChannels));
    t.start();
    // The import is given the path of the card file, whereas the limit starts from rows already
    // parsed; the ratio therefore charges the import for more than its inserts.
    const qz::SdImportResult r = qz::处理(card, nullptr, &qz::StatusWindowProgress());
    importSeconds = std::min(importSeconds, Seconds(t));
    // A round counts only if all 100,000 rows were stored; a partial import would look faster than
    // it is.
    if (r.outcome != qz::SdImportResult::Outcome::Completed || r.stored != kRecords) {
      std::fprintf(stderr, "import failed: %d rows stored\n", r.stored);
      return 1;
    }
    // The limit also gets a new copy of the template in each round, made outside the time that
    // InsertStraight measures.
    const QString limitPath = dir.filePath(QStringLiteral("limit.mdb"));
    QFile::remove(limitPath);
    if (!qz::CopyFileAtomically(qz::TemplatePath(), limitPath)) {
      std::fprintf(stderr, "could not copy the template\n");
      return 1;
    }
    limitSeconds = std::min(limitSeconds, InsertStraight(limitPath, parsed.rows));
  }

  // What pumping events and writing the progress texts on every line would add.
  qz::ShowBusy();
  t.restart();
  for (int i = 0; i < kRecords; ++i) {
    // The running number makes the text different on each pass, so the label has a change to show
    // every time.
    const QString text = QStringLiteral("正在处理%1条").arg(i);
    qz::StationShow()->Label1->setText(text);
    qz::PumpEvents();
  }
  const double perLineSeconds = Seconds(t);
  qz::UnloadStationShow();

  const double importRate = kRecords / importSeconds;
  const double limitRate = kRecords / limitSeconds;
  // The share is taken of the import with the extra work added: 1 s of import and 3 s of progress
  // would give 75%, a quarter of the throughput left.
  std::printf(
      "progress and event pump on every line: %.0f lines/s, would cost %.0f%% of the import's throughput "
      "(the import pumps every %d ms instead)\n",
      kRecords / perLineSeconds, 100.0 * perLineSeconds / (importSeconds + perLineSeconds), qz::kImportPumpSliceMs);
  std::printf("import (处理): %.0f records/s (%.2f s)\n", importRate, importSeconds);
  std::printf("limit (prepared insert, one transaction): %.0f records/s (%.2f s)\n", limitRate, limitSeconds);
  // Both rates cover the same number of records, so this equals limit time divided by import time;
  // an import taking twice as long as the limit gives 0.50.
  std::printf("ratio import/limit: %.2f\n", importRate / limitRate);
  return 0;
}
