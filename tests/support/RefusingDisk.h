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

}  // namespace qz::testing
