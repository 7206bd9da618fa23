#pragma once
// A disk that refuses writes, without root: `body` runs in a forked child whose file-size limit
// (RLIMIT_FSIZE) is `limitBytes`, with SIGXFSZ ignored, so every write that would make a file
// larger than that fails with EFBIG, as writes fail on a full disk. The real code runs in the
// child; what it answers (e.g. the messages it told) comes back to the test as text. A child that
// dies or never answers gives a text that says so.
#include <QString>

#include <functional>

namespace qz::testing {

QString OnRefusingDisk(qint64 limitBytes, const std::function<QString()>& body);

// Inside such a body: from now on the disk takes every write again, as a disk does once room was
// made on it.
void DiskHasRoomAgain();

// OnRefusingDisk's limit, but the child is killed (SIGKILL) at its first write beyond it, as a kill or a
// power cut stops the program in the middle of a write: nothing of its own clean-up runs. True
// when the child died so.
bool KilledAtLimit(qint64 limitBytes, const std::function<void()>& body);

}  // namespace qz::testing
