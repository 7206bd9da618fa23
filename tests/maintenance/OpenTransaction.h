#pragma once
// A writer in the middle of a transaction on a dataset while the maintenance runs.
#include "platform/Database.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

#include <sys/wait.h>
#include <unistd.h>

namespace qz::testing {

// A writer in the middle of a transaction that adds one row: a second connection of this program
// or another program (a forked child). Commit() tells whether its commit went through.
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
  explicit OtherProgram(const QString& path) {
    int toChild[2], toParent[2];
    EXPECT_EQ(::pipe(toChild), 0);
    EXPECT_EQ(::pipe(toParent), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(toChild[1]);
      ::close(toParent[0]);
      auto db = Database::Open(path, Database::Mode::Shared);
      const bool open = db && db->Begin() && db->Execute("INSERT INTO [测量数据] ([MyId]) VALUES ('20110523101600')");
      char c = open ? 'w' : 'x';
      if (::write(toParent[1], &c, 1) != 1 || !open) ::_exit(3);
      if (::read(toChild[0], &c, 1) != 1) ::_exit(4);  // the parent's word to commit
      ::_exit(db->Commit() ? 0 : 2);
    }
    ::close(toChild[0]);
    ::close(toParent[1]);
    go_ = toChild[1];
    char c = 0;
    EXPECT_EQ(::read(toParent[0], &c, 1), 1);
    EXPECT_EQ(c, 'w');
    ::close(toParent[0]);
  }
  ~OtherProgram() override {
    if (go_ >= 0) ::close(go_);
    if (pid_ > 0 && !waited_) ::waitpid(pid_, nullptr, 0);
  }
  bool Commit() override {
    const char c = 'c';
    if (::write(go_, &c, 1) != 1) return false;
    int status = 0;
    waited_ = ::waitpid(pid_, &status, 0) == pid_;
    return waited_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  bool waited_ = false;
};

// Begins the transaction in another program or in a second connection of this one.
inline std::unique_ptr<OpenTransaction> BeginWriting(bool otherProgram, const QString& path) {
  if (otherProgram) return std::make_unique<OtherProgram>(path);
  return std::make_unique<SecondConnection>(path);
}

}  // namespace qz::testing
