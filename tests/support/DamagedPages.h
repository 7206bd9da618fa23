#pragma once
// A database whose file header and schema still read but one table's rows do not: the pages of the
// table's tree are overwritten in place, as a failing disk or a torn copy leaves them. The function
// reports a step that fails as a fatal failure, which ends only the function: callers wrap it in
// ASSERT_NO_FATAL_FAILURE.
#include <QString>
#include <QStringList>

namespace qz::testing {

enum class Damage {
  WholeTable,        // every page of the table: its first row cannot be read
  TableBehindIndex,  // every page of the table, an index on `columns` kept whole: what the index
                     // holds (a count, the indexed columns) still reads, the rows behind it do not
  PartWay,           // the later half of the table's leaves: the rows stored first still read
};

// Damages `table` of the closed database at `path`. When `columns` are given, an index on them is
// made first and left whole (TableBehindIndex needs one). PartWay needs a table of two leaves or more.
void DamagePages(const QString& path, const QString& table, Damage damage, const QStringList& columns = {});

}  // namespace qz::testing
