/*
 * Writes rows to a dataset in the ways a test of locking and recovery needs: committed at once,
 * abandoned by a process that dies, or held open by another process. The abandoned and held writes
 * run in a forked child, so that its end or its locks are those of a real second process. The
 * parent checks the child's exit status, and for the abandoned ones also the journal left on disk.
 */
#include "tests/support/DatasetWriters.h"

#include "platform/AtomicFile.h"
#include "platform/Database.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace qz::testing {

// All rows go in as one transaction, with MyId running from 0 to count - 1; a failed insert
// returns before the commit.
void AddRows(const QString& path, int count) {
  auto db = Database::Open(path, Database::Mode::Shared);
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->Begin());
  for (int i = 0; i < count; ++i)
    ASSERT_TRUE(
        db->Execute("insert into [测量数据] ([MyId],[t1]) values (?,?)", {QString::number(i), QString(300, 'x')}));
  ASSERT_TRUE(db->Commit());
}

namespace {
// The engine keeps the journal beside the file itself, behind any symbolic link.
QString Journal(const QString& path) { return FileBehindLinks(path) + QStringLiteral("-journal"); }
}  // namespace

// The child leaves through _exit, which runs no destructors: the database is neither committed nor
// rolled back, and the journal stays behind.
void DieInsideATransaction(const QString& path) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto db = Database::Open(path, Database::Mode::Shared);
    // About 400 × 500 = 200,000 bytes of rows cannot fit in a cache of 10 pages, so changed pages
    // spill into the database file before the end, which requires a written journal header first.
    if (!db || !db->Execute("PRAGMA cache_size=10") || !db->Begin()) _exit(1);
    if (!db->Execute("delete from [测量数据]")) _exit(1);
    for (int i = 0; i < 400; ++i)
      if (!db->Execute("insert into [测量数据] ([MyId],[t1]) values ('0',?)", {QString(500, 'y')})) _exit(1);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_GT(QFileInfo(Journal(path)).size(), 0);
}

namespace {
// The first bytes of a journal: a header the engine reads, or zeros it ignores.
QByteArray JournalHead(const QString& path) {
  QFile f(Journal(path));
  return f.open(QIODevice::ReadOnly) ? f.read(8) : QByteArray();
}
}  // namespace

void DieBeforeTheJournalHeader(const QString& path) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto db = Database::Open(path, Database::Mode::Shared);
    if (!db || !db->Begin()) _exit(1);
    // Five short rows stay in the cache. Nothing spills, so the journal's header is still zeros
    // when the child ends, as the last check confirms.
    for (int i = 0; i < 5; ++i)
      if (!db->Execute("insert into [测量数据] ([MyId],[t1]) values ('0',?)", {QString(100, 'z')})) _exit(1);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_GT(QFileInfo(Journal(path)).size(), 8);
  ASSERT_EQ(JournalHead(path), QByteArray(8, '\0'));
}

// Two pipes order the processes: over `ready` the child reports that its rows are in and
// uncommitted, and over `go` it waits for the word to commit. The constructor returns after that
// report, so the caller meets a transaction already open.
WriterInAnotherProcess::WriterInAnotherProcess(const QString& path, int count, bool exclusive) {
  int ready[2];
  int go[2];
  if (pipe(ready) != 0 || pipe(go) != 0) {
    ADD_FAILURE() << "pipe";
    return;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // Each side closes the ends it does not use. If the parent dies, the child's read then returns
    // 0 and it exits without committing.
    close(ready[0]);
    close(go[1]);
    auto db = Database::Open(path, Database::Mode::Shared);
    bool ok = db && (exclusive ? db->Execute("BEGIN EXCLUSIVE") : db->Begin());
    for (int i = 0; ok && i < count; ++i)
      ok = db->Execute("insert into [测量数据] ([MyId],[t1]) values (?,'w')", {QString::number(i)});
    const char state = ok ? 'y' : 'n';
    if (write(ready[1], &state, 1) != 1 || !ok) _exit(1);
    char c = 0;
    if (read(go[0], &c, 1) != 1) _exit(1);
    _exit(db->Commit() ? 0 : 1);
  }
  close(ready[1]);
  close(go[0]);
  if (pid < 0) {
    ADD_FAILURE() << "fork";
    close(ready[0]);
    close(go[1]);
    return;
  }
  pid_ = pid;
  go_ = go[1];
  char state = 0;
  EXPECT_EQ(read(ready[0], &state, 1), 1);
  EXPECT_EQ(state, 'y');
  close(ready[0]);
}

WriterInAnotherProcess::~WriterInAnotherProcess() { Commit(); }

bool WriterInAnotherProcess::Commit() {
  // A negative pid_ means there is no child to wait for. Commit sets it to -1, so the destructor's
  // call after an explicit Commit does nothing.
  if (pid_ < 0) return false;
  const char c = 'c';
  const bool sent = write(go_, &c, 1) == 1;
  close(go_);
  int status = 0;
  const bool ended = waitpid(pid_, &status, 0) == pid_;
  pid_ = -1;
  return sent && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace qz::testing
