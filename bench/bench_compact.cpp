// Compaction of one dataset of 100,000 records with 32 channels (work file, integrity check,
// replacement), against copying the same file over an earlier copy (through a temporary file
// renamed into place).
// The dataset holds some free pages from deleted rows, as a dataset does after a partial import.
// Prints both times and, last, the ratio compaction/copy (goal: at most 5).
#include "device/DatasetFile.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "maintenance/DatasetMaintenance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

// Measures CompactDatasets against CopyFileAtomically on one dataset that main builds in a
// temporary program folder. FillDataset adds rows to a copy of the template and deletes some
// again, and main then alternates the two operations on that file. The copy runs after the
// compaction in each round, so the timed copies read the compacted file. The shortest time of each
// kind goes into the ratio, and the two may come from different rounds.
constexpr int kRecords = 100000;
// Extra rows that FillDataset inserts and deletes again, so that kRecords remain. The DELETE takes
// one row in 21, which fits because (100000 + 5000) / 5000 = 21; with kRecords below 20 * kDropped
// it would find fewer rows than this.
constexpr int kDropped = 5000;
constexpr int kChannels = 32;
constexpr int kRounds = 5;

double Seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

bool FillDataset(const QString& path) {
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database.
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    return false;
  // The INSERT names no columns, so its 5 + 32 = 37 marks must match the table's columns in number
  // and order.
  QString sql = QStringLiteral("INSERT INTO [测量数据] VALUES (?");
  for (int i = 1; i < 5 + kChannels; ++i) sql += QStringLiteral(",?");
  sql += u')';
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
  // One transaction around all inserts and the delete; otherwise SQLite would commit every row
  // separately.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (int r = 0; r < kRecords + kDropped; ++r) {
    const int minutes = r * 30;
    // One record per 30 minutes in a simplified calendar with years of 360 days. The day stays
    // within 1 to 28, so the date exists in every month: r = 100 is minute 3000, which gives 3
    // January 2009, 02:00.
    const QByteArray myId = QStringLiteral("20%1%2%3%4%500")
                                .arg(9 + minutes / (60 * 24 * 360), 2, 10, QChar('0'))
                                .arg(1 + minutes / (60 * 24 * 30) % 12, 2, 10, QChar('0'))
                                .arg(1 + minutes / (60 * 24) % 28, 2, 10, QChar('0'))
                                .arg(minutes / 60 % 24, 2, 10, QChar('0'))
                                .arg(minutes % 60, 2, 10, QChar('0'))
                                .toUtf8();
    const QByteArray fixed[4] = {QByteArray::number(r), "2025-01-31", "14:05:00", "12345678"};
    sqlite3_bind_text(st, 1, myId.constData(), static_cast<int>(myId.size()), SQLITE_TRANSIENT);
    for (int i = 0; i < 4; ++i)
      sqlite3_bind_text(st, 2 + i, fixed[i].constData(), static_cast<int>(fixed[i].size()), SQLITE_TRANSIENT);
    for (int k = 0; k < kChannels; ++k) {
      // Values run from 15.0 to 34.9; r = 3 and k = 18 give 15 + 21 % 20 = 16 and the decimal 8,
      // so "16.8".
      const QByteArray v = QByteArray::number(15 + (r + k) % 20) + '.' + QByteArray::number(k % 10);
      // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because v is gone before
      // sqlite3_step runs.
      sqlite3_bind_text(st, 6 + k, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    sqlite3_step(st);
    // A stepped statement must be reset before new values can be bound to it.
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  // With rowids counting from 1, the multiples of 21 up to 105000 are exactly 5000 rows, spread
  // evenly over the table.
  const QByteArray drop =
      "DELETE FROM [测量数据] WHERE rowid % 21 = 0 AND rowid <= " + QByteArray::number(kDropped * 21);
  sqlite3_exec(db, drop.constData(), nullptr, nullptr, nullptr);
  const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  qz::SetAppPath(dir.path());
  QDir().mkpath(qz::DataFolder());
  const QString name = qz::SdDatasetName(QStringLiteral("12345678"), QStringLiteral("2025013114"), kChannels);
  const QString dataset = qz::DataFolder() + name;
  if (!QFile::copy(QStringLiteral(QZ_BUILD_DIR "/砼温QZ_记录2K.mdb"), dataset) || !FillDataset(dataset)) {
    std::fprintf(stderr, "could not make the dataset from the template in %s\n", QZ_BUILD_DIR);
    return 1;
  }
  QFile::setPermissions(dataset, QFile::ReadOwner | QFile::WriteOwner);
  std::printf("dataset: %d records, %d channels, %.1f MB\n", kRecords, kChannels,
              static_cast<double>(QFileInfo(dataset).size()) / 1e6);

  // Best of a few rounds of each, alternating, so neither gains from warm caches. Compaction
  // replaces the dataset, so the copy replaces an earlier copy too.
  const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
  // This first copy is not timed; it gives round 0 an existing file to replace, like the later
  // rounds.
  if (!qz::CopyFileAtomically(dataset, copy)) {
    std::fprintf(stderr, "copy failed\n");
    return 1;
  }
  double compactSeconds = 1e9, copySeconds = 1e9;
  QElapsedTimer t;
  for (int round = 0; round < kRounds; ++round) {
    t.start();
    const qz::CompactionResult r = qz::CompactDatasets(qz::DataFolder());
    compactSeconds = std::min(compactSeconds, Seconds(t));
    // The result must list exactly this dataset. That holds in later rounds too, when the file has
    // already been compacted.
    if (r.compacted != QStringList{name}) {
      std::fprintf(stderr, "compaction failed\n");
      return 1;
    }
    // Only the first round starts from the file with the deleted rows, so only its sizes show what
    // compaction gains.
    if (round == 0)
      std::printf("after compaction: %.1f MB (%lld KB before, %lld KB after)\n",
                  static_cast<double>(QFileInfo(dataset).size()) / 1e6, static_cast<long long>(r.beforeKb),
                  static_cast<long long>(r.afterKb));
    t.start();
    if (!qz::CopyFileAtomically(dataset, copy)) {
      std::fprintf(stderr, "copy failed\n");
      return 1;
    }
    copySeconds = std::min(copySeconds, Seconds(t));
  }
  std::printf("compaction (work file, integrity check, rename): %.3f s\n", compactSeconds);
  std::printf("copy (temporary file, rename): %.3f s\n", copySeconds);
  std::printf("ratio compaction/copy: %.2f\n", compactSeconds / copySeconds);
  return 0;
}
