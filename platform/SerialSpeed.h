#pragma once
// Line speed of a serial device at any rate (termios2 with BOTHER), for speeds such as 14400 that
// have no standard termios constant. Kept apart because the kernel's termios2 header cannot share
// a file with <termios.h>.

namespace qz::serial {

// Sets input and output speed of the open device `fd`; false when the device refuses.
[[nodiscard]] bool SetAnySpeed(int fd, int baud);
// The output speed the device reports, or -1.
int GetSpeed(int fd);

}  // namespace qz::serial
