// USB download: a full two-chip memory (131072 bytes, 16384 records of one channel) read from the
// in-process logger simulator without pacing, converted to the SD-card text format and imported.
// The program's clock is a manual one, so the waits between polls cost no real time and what is
// measured is the program's own work: polling, taking the pages, the temporary file, the status
// texts, the conversion and the import. Prints the time per page and, last, its ratio to the
// device's own minimum per page (129 reports at one 8-byte report per millisecond: 129 ms;
// goal: at most 0.1).
#include "bench/BenchSupport.h"
#include "device/DatasetFile.h"
#include "device/Frm_usb.h"
#include "device/UsbDownload.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "core/Waits.h"
#include "core/ui/StatusWindowProgress.h"
#include "sim/InProcessLogger.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kChannels = 1;
constexpr int kRecords = 16384;  // 8 bytes each: 131072 bytes
constexpr int kRounds = 3;
constexpr double kDeviceMsPerPage = 129.0;

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  if (!qz::bench::UseProgramFolder(dir)) return 1;
  qz::bench::SilentUi ui;
  qz::ManualClock clock;
  qz::ScopedClock useClock(&clock);

  qz::sim::InProcessLogger logger;
  const auto records =
      qz::sim::LoggerModel::SampleRecords(kChannels, kRecords, QDateTime(QDate(2024, 1, 1), QTime()), 1);
  if (!logger.Model().LoadRecords(kChannels, 2, records)) return 1;
  qz::UsbLink();
  qz::PumpEvents();

  qz::QzReadoutFacts facts;
  facts.channels = kChannels;
  facts.records = kRecords;
  facts.lastRecordTime = QStringLiteral("2024-01-12,09:03:00");
  facts.serial = QStringLiteral("12345678");
  facts.version = QStringLiteral("1.0.3.2.");
  facts.start = QStringLiteral("24-1-1,0:00");
  facts.interval = QStringLiteral("1分钟");
  facts.capacity = QStringLiteral("131072");

  double downloadMs = 1e18, saveMs = 1e18;
  int pages = 0;
  QElapsedTimer t;
  for (int round = 0; round < kRounds; ++round) {
    QDir(qz::DataFolder()).removeRecursively();
    t.start();
    const qz::QzDownloadResult d = qz::GetAt24512Dates(facts, &qz::StatusWindowProgress());
    downloadMs = std::min(downloadMs, Ms(t));
    if (d.outcome != qz::QzDownloadResult::Outcome::Completed || d.requests != d.pages) {
      std::fprintf(stderr, "download failed: %d pages, %d requests\n", d.pages, d.requests);
      return 1;
    }
    pages = d.pages;
    t.restart();
    const qz::QzSaveResult s = qz::ChangeFileFmt(facts, &qz::StatusWindowProgress());
    saveMs = std::min(saveMs, Ms(t));
    if (s.outcome != qz::QzSaveResult::Outcome::Saved || s.import.stored != kRecords) {
      std::fprintf(stderr, "save failed: %d rows stored\n", s.import.stored);
      return 1;
    }
  }

  const double perPage = (downloadMs + saveMs) / pages;
  std::printf("memory: %d bytes, %d records of %d channel, %d pages\n", kRecords * qz::QzRecordBytes(kChannels),
              kRecords, kChannels, pages);
  std::printf("download: %.1f ms (%.2f ms per page)\n", downloadMs, downloadMs / pages);
  std::printf("conversion and import: %.1f ms (%.2f ms per page)\n", saveMs, saveMs / pages);
  std::printf("program time per page: %.2f ms; the device's minimum per page: %.0f ms\n", perPage, kDeviceMsPerPage);
  std::printf("ratio program/device per page: %.3f\n", perPage / kDeviceMsPerPage);
  return 0;
}
