/*
 * Builds database files for the report tests by copying the generated template into the dat folder
 * and inserting records through one prepared statement in one transaction. The named datasets and
 * the sequence builder just assemble record lists and pass them on, so column layout and filling
 * are decided in one place. Paths start at AppPath(), so a test sets up its temporary program
 * folder before it asks for a dataset.
 */
#include "tests/reports/ReportTestData.h"

#include "platform/Database.h"
#include "platform/Paths.h"
#include "tests/support/AppFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace qz::testing {

// Checks with EXPECT because the fatal ASSERT macros cannot be used in a function that returns a
// value.
QString MakeDataset(const QString& name, const std::vector<TestRecord>& records) {
  const QString folder = AppPath() + QStringLiteral("dat/");
  QDir().mkpath(folder);
  const QString path = folder + name;
  // QFile::copy refuses to overwrite, so a file left under this name has to go first.
  QFile::remove(path);
  EXPECT_TRUE(QFile::copy(BuiltFile(QStringLiteral("砼温QZ_记录2K.mdb")), path));
  auto db = Database::Open(path, Database::Mode::Shared);
  EXPECT_TRUE(db);
  if (!db) return path;
  QString sql = QStringLiteral("insert into [测量数据] ([MyId],[站点编号],[接收日期],[接收时间],[主地址]");
  for (int k = 1; k <= 32; ++k) sql += QStringLiteral(",[t%1]").arg(k);
  // One placeholder and 36 more make 37, matching the five fixed columns and t1 to t32.
  sql += QStringLiteral(") values (?") + QStringLiteral(",?").repeated(36) + u')';
  auto insert = db->Prepare(sql);
  EXPECT_TRUE(db->Begin());
  int number = 0;
  for (const TestRecord& r : records) {
    // The key "20230101141559" is split into date "20230101" and time "1415". The number follows
    // the insertion order, not the time.
    QVariantList values{r.myId, QString::number(++number), r.myId.left(8), r.myId.mid(8, 4), r.serial};
    for (int k = 0; k < 32; ++k) values << (k < r.channels.size() ? r.channels[k] : QStringLiteral("---"));
    EXPECT_TRUE(insert->Run(values));
  }
  EXPECT_TRUE(db->Commit());
  return path;
}

QString MakeThreeChannelDataset() {
  return MakeDataset(kThreeChannelName, {
                                            {"20230101141000", "00012345", {"202", "25.25", "-5.25"}},
                                            {"20230101140500", "00012345", {"23.44", "-5.3", "E1"}},
                                            {"20230101141559", "12345abc", {"", "e3", "153.01"}},
                                        });
}

QString MakeTwelveChannelDataset() {
  return MakeDataset(kTwelveChannelName,
                     {
                         {"20250202091200",
                          "87654321",
                          {"1.05", "10", "-0.04", "99.96", "153", "0", "241", "1E2", "abc", "5", "-12.34", " 7.5x"}},
                         {"20250202092200",
                          "87654321",
                          {"20.1", "20.2", "20.3", "20.4", "20.5", "20.6", "20.7", "20.8", "20.9", "E7", "-99.9",
                           "153.0"}},
                     });
}

QString MakeSequenceDataset(const QString& name, int count, int channels) {
  std::vector<TestRecord> records;
  const QDateTime start(QDate(2024, 3, 1), QTime(0, 0));
  for (int r = 0; r < count; ++r) {
    // The closing 00 in the format is literal text: the key's seconds.
    TestRecord rec{start.addSecs(60LL * r).toString(QStringLiteral("yyyyMMddhhmm00")), QStringLiteral("00000042"), {}};
    // One decimal keeps values exact in the report: channel 3 of record 12 holds 3 + 1.2 = 4.2.
    for (int k = 1; k <= channels; ++k) rec.channels << QString::number(k + r / 10.0, 'f', 1);
    records.push_back(rec);
  }
  return MakeDataset(name, records);
}

QString EmptyCells(int used) { return QStringLiteral("   ").repeated(32 - used); }

}  // namespace qz::testing
