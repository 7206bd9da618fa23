#include "tests/support/DatasetWriters.h"

#include "platform/Database.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace qz::testing {

void AddRows(const QString& path, int count) {
  auto db = Database::Open(path, Database::Mode::Shared);
  ASSERT_TRUE(db);
  db->Begin();
  for (int i = 0; i < count; ++i)
    ASSERT_TRUE(
        db->Execute("insert into [测量数据] ([MyId],[t1]) values (?,?)", {QString::number(i), QString(300, 'x')}));
  ASSERT_TRUE(db->Commit());
}

void DieInsideATransaction(const QString& path) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto db = Database::Open(path, Database::Mode::Shared);
    if (!db || !db->Execute("PRAGMA cache_size=10") || !db->Begin()) _exit(1);
    db->Execute("delete from [测量数据]");
    for (int i = 0; i < 400; ++i)
      db->Execute("insert into [测量数据] ([MyId],[t1]) values ('0',?)", {QString(500, 'y')});
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_GT(QFileInfo(path + "-journal").size(), 0);
}

}  // namespace qz::testing
