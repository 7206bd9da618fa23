#pragma once
// A writer in the middle of a transaction on a dataset while the maintenance runs.
#include "platform/Database.h"
#include "tests/support/DatasetWriters.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

namespace qz::testing {

// A writer in the middle of a transaction that adds one row: a second connection of this program
// or another program (a forked child, testing::WriterInAnotherProcess). Commit() tells whether its
// commit went through. An exclusive one began with BEGIN EXCLUSIVE: nobody else can read the file.
class OpenTransaction {
 public:
  virtual ~OpenTransaction() = default;
  virtual bool Commit() = 0;
};

class SecondConnection : public OpenTransaction {
 public:
  SecondConnection(const QString& path, bool exclusive) : db_(Database::Open(path, Database::Mode::Shared)) {
    EXPECT_TRUE(db_ && db_->Execute(exclusive ? "BEGIN EXCLUSIVE" : "BEGIN") &&
                db_->Execute("INSERT INTO [测量数据] ([MyId]) VALUES ('20110523101600')"));
  }
  bool Commit() override { return db_->Commit(); }

 private:
  std::unique_ptr<Database> db_;
};

class OtherProgram : public OpenTransaction {
 public:
  OtherProgram(const QString& path, bool exclusive) : writer_(path, 1, exclusive) {}
  bool Commit() override { return writer_.Commit(); }

 private:
  WriterInAnotherProcess writer_;
};

// Begins the transaction in another program or in a second connection of this one.
inline std::unique_ptr<OpenTransaction> BeginWriting(bool otherProgram, const QString& path, bool exclusive = false) {
  if (otherProgram) return std::make_unique<OtherProgram>(path, exclusive);
  return std::make_unique<SecondConnection>(path, exclusive);
}

}  // namespace qz::testing
