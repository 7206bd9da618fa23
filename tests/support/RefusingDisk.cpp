/*
 * Runs a test body in a forked child under a file-size limit, so the test process itself stays
 * unlimited. One runner ignores SIGXFSZ and carries the body's text back through a pipe; the other
 * turns that signal into a kill and reports only whether it happened. Lifting the limit acts on
 * the calling process, so it belongs inside the first runner's body, where the hard limit was left
 * alone.
 */
#include "tests/support/RefusingDisk.h"

#include <QByteArray>

#include <cerrno>
#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qz::testing {

QString OnRefusingDisk(qint64 limitBytes, const std::function<QString()>& body) {
  int answer[2];
  if (::pipe(answer) != 0) return QStringLiteral("<no pipe>");
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(answer[0]);
    ::close(answer[1]);
    return QStringLiteral("<no fork>");
  }
  if (child == 0) {
    ::close(answer[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit: the hard one stays, so the body may lift the refusal again.
    struct rlimit limit = {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    limit.rlim_cur = static_cast<rlim_t>(limitBytes);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    // A pipe is no file: the limit does not apply to the answer.
    const QByteArray text = body().toUtf8();
    qsizetype done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(answer[1], text.constData() + done, static_cast<size_t>(text.size() - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) ::_exit(4);
      done += n;
    }
    ::_exit(0);
  }
  ::close(answer[1]);
  // Drain the pipe before waiting: a child with more text than the pipe holds would block in write
  // and never exit. The read ends because this process has closed its own copy of the writing end.
  QByteArray text;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(answer[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buf, n);
  }
  ::close(answer[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The text shows the raw wait status, not the exit code: on Linux, exit code 3 appears as 768.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return QStringLiteral("<child ended with status %1>").arg(status);
  return QString::fromUtf8(text);
}

namespace {
void KillSelf(int) { ::kill(::getpid(), SIGKILL); }
}  // namespace

bool KilledAtLimit(qint64 limitBytes, const std::function<void()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    std::signal(SIGXFSZ, KillSelf);
    const struct rlimit limit = {static_cast<rlim_t>(limitBytes), static_cast<rlim_t>(limitBytes)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    body();
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

void DiskHasRoomAgain() {
  struct rlimit limit = {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(5);
  limit.rlim_cur = limit.rlim_max;
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(5);
}

}  // namespace qz::testing
