#pragma once
// One running program per user: a lock file in the user's runtime folder (else the temp folder).
// The lock records the holder's process; a lock left behind by a run that crashed is taken over.
#include <QLockFile>
#include <QString>

namespace qz {

class SingleInstance {
 public:
  explicit SingleInstance(const QString& lockPath = DefaultLockPath());
  // True when this process now holds the lock; false when another live process holds it.
  [[nodiscard]] bool TryAcquire();

  static QString DefaultLockPath();

 private:
  QLockFile lock_;
};

}  // namespace qz
