#pragma once
// Writers of a dataset's measurement table for tests of what a crashed or busy writer leaves behind.
// The functions report a step that fails as a fatal failure, which ends only the function: callers
// wrap them in ASSERT_NO_FATAL_FAILURE.
#include <QString>

namespace qz::testing {

// Adds `count` rows of 300 characters each to [测量数据] in one transaction.
void AddRows(const QString& path, int count);

// A writer that dies inside a transaction after part of it reached the file (a small cache makes it
// spill), leaving its journal behind.
void DieInsideATransaction(const QString& path);

// A writer that dies inside a transaction before any page reached the file: its journal holds the
// old pages under a header of zeros, which the engine never plays back.
void DieBeforeTheJournalHeader(const QString& path);

// A writer in another process that adds `count` rows in a transaction it keeps open (its journal
// beside the file, header still zero) until Commit(). An `exclusive` one begins with BEGIN
// EXCLUSIVE, so meanwhile no other connection can even read the file.
class WriterInAnotherProcess {
 public:
  WriterInAnotherProcess(const QString& path, int count, bool exclusive = false);
  ~WriterInAnotherProcess();
  WriterInAnotherProcess(const WriterInAnotherProcess&) = delete;
  WriterInAnotherProcess& operator=(const WriterInAnotherProcess&) = delete;
  // Lets the writer commit and waits for it to end; true when it committed.
  bool Commit();

 private:
  int pid_ = -1;
  int go_ = -1;  // written to let the writer commit
};

}  // namespace qz::testing
