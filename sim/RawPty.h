#pragma once
// Opens a pseudo-terminal pair for a serial line played by software: the line in raw mode, the
// master side not blocking, both descriptors closed on exec.
#include <QString>

namespace qz::sim {

struct RawPty {
  int master = -1;  // -1 when no pair could be opened
  int slave = -1;
  QString name;  // the device side ("/dev/pts/7")
};

RawPty OpenRawPty();

}  // namespace qz::sim
