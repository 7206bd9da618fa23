#include "shell/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

namespace qz {

QString SingleInstance::DefaultLockPath() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder + QStringLiteral("/Calvorin.lock");
}

SingleInstance::SingleInstance(const QString& lockPath) : lock_(lockPath) {
  // Never stale by age: a program that runs for weeks keeps its lock. A lock whose process is
  // gone is stale and taken over.
  lock_.setStaleLockTime(0);
}

bool SingleInstance::TryAcquire() { return lock_.isLocked() || lock_.tryLock(0); }

}  // namespace qz
