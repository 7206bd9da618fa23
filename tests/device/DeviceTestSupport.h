#pragma once
// Helpers of the device tests: fixture files, GBK files written on the fly, dataset rows.
#include "platform/Database.h"
#include "platform/GbkText.h"
#include "tests/support/AppFolder.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace qz::testing {

inline QString DeviceFixture(const char* name) {
  return Fixture(QStringLiteral("device/fixtures/") + QString::fromUtf8(name));
}

inline QByteArray FileBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// Writes the lines as GBK with CR LF.
inline QString WriteCardFile(const QString& path, const QStringList& lines) {
  EXPECT_TRUE(WriteGbkLines(path, lines)) << path.toStdString();
  return path;
}

// All rows of 测量数据 in MyId order, each as its 37 texts.
inline std::vector<QStringList> DatasetRows(const QString& path) {
  std::vector<QStringList> out;
  auto db = Database::Open(path, Database::Mode::ReadOnly);
  EXPECT_TRUE(db) << path.toStdString();
  if (!db) return out;
  auto rs = db->Query(QStringLiteral("select * from [测量数据] order by val(MyId), rowid"));
  EXPECT_TRUE(rs) << path.toStdString();
  if (!rs) return out;
  EXPECT_EQ(rs->ForEach([&](const RowSet& r) {
    QStringList row;
    for (int i = 0; i < 37; ++i) row << r.Text(i);
    out.push_back(row);
  }),
            RowStep::End);
  return out;
}

inline QStringList Texts(std::initializer_list<const char*> t) {
  QStringList out;
  for (const char* s : t) out << QString::fromUtf8(s);
  return out;
}

inline QStringList Repeated(const char* v, int n) {
  QStringList out;
  for (int i = 0; i < n; ++i) out << QString::fromUtf8(v);
  return out;
}

}  // namespace qz::testing
