#pragma once
// Writers of a dataset's measurement table for tests of what a crashed or busy writer leaves behind.
#include <QString>

namespace qz::testing {

// Adds `count` rows of 300 characters each to [测量数据] in one transaction.
void AddRows(const QString& path, int count);

// A writer that dies inside a transaction after part of it reached the file (a small cache makes it
// spill), leaving its journal behind.
void DieInsideATransaction(const QString& path);

}  // namespace qz::testing
