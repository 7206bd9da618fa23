/*
 * Makes a table's rows unreadable by overwriting pages of an SQLite file directly. DamagePages
 * first asks the database for the table's root page, adding an index if columns are given, and
 * closes it again. It then reads the file as raw bytes, has WalkTree sort the pages under that
 * root into interior pages and leaves, and overwrites those the kind of damage calls for.
 */
#include "tests/support/DamagedPages.h"

#include "platform/Database.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace qz::testing {
namespace {

constexpr int kFileHeaderBytes = 100;  // page 1 starts with the file header
constexpr quint8 kInteriorTablePage = 0x05;
constexpr quint8 kLeafTablePage = 0x0d;

// Bytes 0x10 0x00 give 0x10 << 8 | 0x00 = 4096. The cast to quint8 keeps a byte of 0x80 or more
// from being sign-extended.
quint32 BigEndian(const QByteArray& b, qsizetype at, int bytes) {
  quint32 v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | static_cast<quint8>(b.at(at + i));
  return v;
}

// The pages of the table tree under `page`, interior pages and leaves apart, leaves in key order.
void WalkTree(const QByteArray& file, quint32 pageSize, quint32 page, std::vector<quint32>* interior,
              std::vector<quint32>* leaves) {
  // Pages are numbered from 1, so page 3 of a file with 4096-byte pages starts at 8192.
  const qsizetype start = static_cast<qsizetype>(page - 1) * pageSize;
  ASSERT_LE(start + pageSize, file.size()) << "page " << page;
  const qsizetype header = start + (page == 1 ? kFileHeaderBytes : 0);
  const auto type = static_cast<quint8>(file.at(header));
  if (type == kLeafTablePage) {
    leaves->push_back(page);
    return;
  }
  ASSERT_EQ(type, kInteriorTablePage) << "page " << page;
  interior->push_back(page);
  const quint32 cells = BigEndian(file, header + 3, 2);
  for (quint32 i = 0; i < cells; ++i) {
    // An interior page's header takes 12 bytes, followed by two-byte cell offsets. These count
    // from the start of the page, not from the header, which matters on page 1. A cell's first
    // four bytes name its left child.
    const quint32 cell = BigEndian(file, header + 12 + 2 * i, 2);
    ASSERT_NO_FATAL_FAILURE(WalkTree(file, pageSize, BigEndian(file, start + cell, 4), interior, leaves));
  }
  // The header's right-most child holds the largest keys; visiting it last keeps the leaves in key
  // order, on which PartWay relies.
  ASSERT_NO_FATAL_FAILURE(WalkTree(file, pageSize, BigEndian(file, header + 8, 4), interior, leaves));
}

}  // namespace

void DamagePages(const QString& path, const QString& table, Damage damage, const QStringList& columns) {
  quint32 root = 0;
  {
    auto db = Database::Open(path, Database::Mode::Exclusive);
    ASSERT_TRUE(db) << path.toStdString();
    ASSERT_TRUE(damage != Damage::TableBehindIndex || !columns.isEmpty());
    if (!columns.isEmpty()) {
      // Columns a and b join to "a], [b", which the outer brackets complete to [a], [b]. The index
      // has a tree of its own, so the walk from the table's root does not reach it.
      const QString sql = QStringLiteral("CREATE INDEX [kept_whole] ON [%1] ([%2])").arg(table, columns.join("], ["));
      ASSERT_TRUE(db->Execute(sql));
    }
    auto rs =
        db->Query(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE type = 'table' AND name = ?"), {table});
    ASSERT_TRUE(rs && rs->LastStep() == RowStep::Row) << table.toStdString();
    root = static_cast<quint32>(rs->Value(0).toLongLong());
  }
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  const QByteArray file = f.readAll();
  ASSERT_GE(file.size(), kFileHeaderBytes);
  quint32 pageSize = BigEndian(file, 16, 2);
  // 65536 does not fit into two bytes, so the file format stores it as 1.
  if (pageSize == 1) pageSize = 65536;
  std::vector<quint32> interior, leaves;
  ASSERT_NO_FATAL_FAILURE(WalkTree(file, pageSize, root, &interior, &leaves));

  std::vector<quint32> damaged;
  if (damage == Damage::PartWay) {
    ASSERT_GE(leaves.size(), 2u) << "too few rows in " << table.toStdString();
    // Of 5 leaves, 5 / 2 = 2 stay and the last three are overwritten. Interior pages are left
    // whole, or the first rows could not be reached either.
    damaged.assign(leaves.begin() + static_cast<std::ptrdiff_t>(leaves.size() / 2), leaves.end());
  } else {
    damaged = interior;
    damaged.insert(damaged.end(), leaves.begin(), leaves.end());
  }
  // 0xff is no valid page type, so the engine rejects the page as soon as it reads its header.
  const QByteArray garbage(static_cast<qsizetype>(pageSize), '\xff');
  for (const quint32 page : damaged) {
    ASSERT_NE(page, 1u) << "the schema's page is never damaged";
    ASSERT_TRUE(f.seek(static_cast<qint64>(page - 1) * pageSize));
    ASSERT_EQ(f.write(garbage), garbage.size());
  }
  ASSERT_TRUE(f.flush());
}

}  // namespace qz::testing
