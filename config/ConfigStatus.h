#pragma once
// How the configuration and check windows' steps report their progress: the shared status
// window in the program (config/ui), a recorder in tests.
#include <QString>

namespace qz {

class QzConfigStatus {
 public:
  virtual ~QzConfigStatus() = default;
  // Prepares the status window for a step; `first` replaces its first line when not empty.
  virtual void Begin(const QString& first = {}) = 0;
  // The first line.
  virtual void Line(const QString& text) = 0;
  // Closes the status window.
  virtual void End() = 0;
};

}  // namespace qz
