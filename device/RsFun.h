#pragma once
// The serial command layer: command frames to a logger on the serial link (rec_send_frm.h) and
// the three commands of the special function.
//
// A frame is F0 F1 F2, the command number and one byte per parameter, at least 10 bytes (zeros
// after the parameters). The logger answers EF EE ED and its answer bytes; the header may come
// anywhere among the received bytes.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace qz {

// The answer bytes of the last answered exchange, each as decimal text followed by ";".
inline QString RsAnswer;

// The frame of command `cmd` with the "|"-separated parameter texts (a text without "|" is one
// parameter); std::nullopt when the command or a parameter is not a byte (0 to 255).
[[nodiscard]] std::optional<QByteArray> RsFrame(int cmd, const QString& params);

// Sends the frame and, unless `noCheck` (or `rcv` is 0), looks for the answer header among what
// came back and keeps the `rcv` - 3 bytes after it in RsAnswer. True when the header was found
// (or no check was asked). False at once, nothing sent, when the serial link's lease is refused
// (core/DeviceOwner.h: asked inside the waits of another exchange, e.g. a reception pass on the
// same port) or when the frame cannot be built. The lease is given back however the exchange ends.
[[nodiscard]] bool RsSendCmd(int cmd, int rcv, const QString& params, bool noCheck);

// Command 71: the logger's clock (year within the century, month, weekday with Monday = 1, day,
// hour, minute, second, as given).
[[nodiscard]] bool RsSetQzClock(uint8_t yy, uint8_t mm, uint8_t ww, uint8_t dd, uint8_t hh, uint8_t nn, uint8_t ss);
// Command 61 at address 4, six bytes: start year, month, day, hour, interval code, FAT pointer.
[[nodiscard]] bool RsSetQzStart(uint8_t yy, uint8_t mm, uint8_t dd, uint8_t hh, uint8_t code, uint8_t fat);
// Command 61 at address 256, ten bytes: the last-record block forced to the computer's current
// time and a value fixed by the channel count (15 channels: 172800; 16 or 17: 65160; others 0)
// with its fortieth as the count.
[[nodiscard]] bool RsSendForcedData(int channels);
// The same for SensorCount.
[[nodiscard]] bool RsSendForcedData();

}  // namespace qz
