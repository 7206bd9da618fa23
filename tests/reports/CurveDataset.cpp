/*
 * Builds a throw-away database from a template and points the global current dataset at it. Two
 * CurveDataset objects must not overlap, because the destructor clears the globals instead of
 * restoring what they held.
 */
#include "tests/reports/CurveDataset.h"

#include "platform/Database.h"
#include "core/Globals.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace qz::testing {

CurveDataset::CurveDataset(const QString& fileName, const std::vector<CurveRow>& rows) : fileName_(fileName) {
  QDir().mkpath(folder_.DataFolder());
  EXPECT_TRUE(QFile::copy(folder_.File(QStringLiteral("砼温QZ_记录2K.mdb")), Path()));
  CurMdbName = fileName;
  CurveSensorFlags.clear();
  Add(rows);
}

CurveDataset::~CurveDataset() {
  CurMdbName.clear();
  CurveSensorFlags.clear();
}

QString CurveDataset::Path() const { return folder_.DataFolder() + fileName_; }

void CurveDataset::Add(const std::vector<CurveRow>& rows) {
  auto db = Database::Open(Path(), Database::Mode::Shared);
  ASSERT_TRUE(db);
  EXPECT_TRUE(db->Begin());
  for (const CurveRow& r : rows) {
    QString sql = QStringLiteral("insert into [测量数据] ([MyId],[接收日期]");
    // An empty date is cut from the digits of myId, so 20250110083000 gives 2025-01-10.
    QVariantList values{r.myId,
                        r.date.isEmpty() ? r.myId.left(4) + "-" + r.myId.mid(4, 2) + "-" + r.myId.mid(6, 2) : r.date};
    for (int k = 0; k < r.channels.size(); ++k) {
      sql += QStringLiteral(",[t%1]").arg(k + 1);
      values << r.channels[k];
    }
    // One placeholder for each value: two channels make 4 values, hence one ? and three repeats of
    // ,? after it.
    sql += QStringLiteral(") values (?") + QStringLiteral(",?").repeated(static_cast<int>(values.size()) - 1) + ")";
    ASSERT_TRUE(db->Execute(sql, values));
  }
  EXPECT_TRUE(db->Commit());
}

}  // namespace qz::testing
