// Refreshes the main window's dataset list over a data folder of 2,000 datasets and compares the
// time per refresh with a bare listing (names and modification times) of the same folder.
// Prints the figures and, last, the ratio refresh/listing (goal: at most 20).
#include "device/DatasetFile.h"
#include "platform/Paths.h"
#include "shell/ui/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

namespace {

constexpr int kDatasets = 2000;
constexpr int kRounds = 20;

void MakeFolder(const QString& app) {
  QFile::copy(QCoreApplication::applicationDirPath() + "/../砼温QZ_记录2K.mdb", app + "砼温QZ_记录2K.mdb");
  QDir().mkpath(app + "dat");
  const QDateTime base(QDate(2024, 3, 1), QTime(8, 0));
  for (int i = 0; i < kDatasets; ++i) {
    const QString name = i % 10 == 0 ? QStringLiteral("SN_%1_SM000000000000.mdb").arg(10000000 + i)
                                     : QStringLiteral("SN_%1_SD%2%3.mdb")
                                           .arg(10000000 + i)
                                           .arg(base.addSecs(3600LL * i).toString("yyyyMMddhh"))
                                           .arg(i % 3 == 0 ? "32" : "08");
    QFile f(app + "dat/" + name);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    f.flush();
    f.setFileTime(base.addSecs(97LL * i), QFileDevice::FileModificationTime);
  }
}

// What any listing of the folder costs: names and modification times.
qint64 BareListing() {
  QDir dir(qz::DataFolder());
  qint64 sum = 0;
  for (const QFileInfo& fi : dir.entryInfoList(QDir::Files))
    sum += fi.lastModified().toSecsSinceEpoch() + fi.fileName().size();
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const QString folder = dir.path() + "/";
  MakeFolder(folder);
  qz::SetAppPath(folder);

  qz::frmMain win;
  win.ListMdb();  // warm-up
  if (win.ListView1->topLevelItemCount() != kDatasets) {
    std::fprintf(stderr, "expected %d rows, got %d\n", kDatasets, win.ListView1->topLevelItemCount());
    return 1;
  }

  QElapsedTimer t;
  t.start();
  for (int i = 0; i < kRounds; ++i) win.ListMdb();
  const double refreshMs = t.nsecsElapsed() / 1e6 / kRounds;

  qint64 sink = BareListing();
  t.restart();
  for (int i = 0; i < kRounds; ++i) sink += BareListing();
  const double listingMs = t.nsecsElapsed() / 1e6 / kRounds;

  std::printf("datasets: %d\n", kDatasets);
  std::printf("list refresh: %.2f ms\n", refreshMs);
  std::printf("bare listing: %.2f ms (%lld)\n", listingMs, static_cast<long long>(sink % 10));
  std::printf("ratio refresh/listing: %.2f\n", refreshMs / listingMs);
  return 0;
}
