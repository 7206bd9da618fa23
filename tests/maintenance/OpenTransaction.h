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
// commit went through.
class OpenTransaction {
 public:
  virtual ~OpenTransaction() = default;
  virtual bool Commit() = 0;
};

class SecondConnection : public OpenTransaction {
 public:
  explicit SecondConnection(const QString& path) : db_(Database::Open(path, Database::Mode::Shared)) {
    EXPECT_TRUE(db_ && db_->Begin() && db_->Execute("INSERT INTO [测量数据] ([MyId]) VALUES ('20110523101600')"));
  }
  bool Commit() override { return db_->Commit(); }

 private:
  std::unique_ptr<Database> db_;
};

class OtherProgram : public OpenTransaction {
 public:
  explicit OtherProgram(const QString& path) : writer_(path, 1) {}
  bool Commit() override { return writer_.Commit(); }

 private:
  WriterInAnotherProcess writer_;
};

// Begins the transaction in another program or in a second connection of this one.
inline std::unique_ptr<OpenTransaction> BeginWriting(bool otherProgram, const QString& path) {
  if (otherProgram) return std::make_unique<OtherProgram>(path);
  return std::make_unique<SecondConnection>(path);
}

}  // namespace qz::testing
