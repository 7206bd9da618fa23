#pragma once
// Every wait, poll limit and retry bound of the USB link and the logger commands, in one place.
//
// The readers poll in steps of WaitMs(stepMs); their limits are counted in steps. The page read of
// the memory download is bounded in wall-clock time as well: about 2 s plus 0.05 s per report for
// a page, and a stall after about 1 s without a byte.

namespace qz::usb {

// The adapter: a HID device with this vendor and product ID (decimal).
inline constexpr int kVendorId = 1329;
inline constexpr int kProductId = 2098;
// Data bytes of one report in each direction (output reports go out with report ID 0 before them).
inline constexpr int kReportSize = 8;
// How often the transports look for the adapter (enumeration, socket reconnect).
inline constexpr int kDevicePollMs = 250;

// The polling of one reader: stop once UsbRecvCount() exceeds `threshold` or after `maxSteps`
// steps of WaitMs(stepMs); `waitBeforeMs` is a WaitMs made after sending, before polling.
struct ReaderLimits {
  int threshold;
  int maxSteps;
  int stepMs;
  int waitBeforeMs;
};

inline constexpr ReaderLimits kVersionRead{0, 61, 100, 0};      // command 10
inline constexpr ReaderLimits kSettingsRead{250, 171, 100, 0};  // command 60
inline constexpr ReaderLimits kMemRead{15, 61, 100, 0};         // command 62 (ReadQzMem)
inline constexpr ReaderLimits kChannelRead{8, 61, 100, 100};    // command 62 at 0, 60
inline constexpr ReaderLimits kSerialRead{8, 61, 100, 0};       // command 62 at 0, 0 (service)
inline constexpr ReaderLimits kChannelReadBack{8, 61, 100, 0};  // command 62 at 0, 60 (service)
inline constexpr ReaderLimits kClockRead{8, 61, 100, 0};        // command 70
inline constexpr ReaderLimits kPageRead{1024, 9, 55, 0};        // command 24 (nominal steps)

// Writes and switches.
inline constexpr int kEraseWaitMs = 2000;         // after command 63
inline constexpr int kClockSetWaitSecs = 1;       // after command 71 and after its data report
inline constexpr int kConfigWriteGapMs = 10;      // configuration: request, gap, data report,
inline constexpr int kConfigWriteAfterMs = 200;   //   then this wait
inline constexpr int kServiceFillAfterMs = 200;   // service fills: request, data report, this wait
inline constexpr int kChannelWriteGapMs = 1;      // channel write: request, gap, data report,
inline constexpr int kChannelWriteAfterSecs = 1;  //   then this wait before reading back

// Data memory and the page read.
inline constexpr int kBankBytes = 65536;
inline constexpr int kPageBytes = 1024;
inline constexpr int kPagesPerBank = 64;
inline constexpr int kPageReports = 129;  // header and 128 data reports
inline constexpr int kReportPaceMs = 50;  // the logger's pace, one report every 50 ms
inline constexpr int kPageLimitMs = 2000 + kReportPaceMs * kPageReports;
inline constexpr int kPageStallMs = 1000;          // no byte for this long: the page stalled
inline constexpr int kDamagedPageValues = 1014;    // more values 255 than this (but not 1024): damaged
inline constexpr int kDamagedPageRestartSecs = 5;  // wait after the restart before asking again
// A page is asked for again at most this many times (stalled, incomplete, damaged or not sent);
// past it the download ends with a failure.
inline constexpr int kPageRetries = 5;
// A page request that could not be written (adapter pulled out) is tried again after this wait.
inline constexpr int kPageUnsentWaitMs = kPageStallMs;

}  // namespace qz::usb
