/*
 * Holds the look of each `Label1` label and carries out the entries' actions through Ui(). Moves
 * only change the stored looks, which the window reads back afterwards; a release acts at once and
 * tells the window whether to close.
 */
#include "launchers/guide/StartupGuide.h"

#include "platform/UiServices.h"

namespace qz::guide {

QString GuideFolder(const QString& programFolder) {
  return programFolder.endsWith('/') ? programFolder : programFolder + '/';
}

StartupGuide::StartupGuide(const QString& programFolder) : folder_(GuideFolder(programFolder)) {
  for (int i = 0; i < kLabel1Count; ++i)
    looks_[static_cast<size_t>(i)] = {i < kEntryCount ? kEntryBlue : kStarOrange, false};
}

void StartupGuide::MouseOverBackground() {
  for (int i = 0; i < kEntryCount; ++i) looks_[static_cast<size_t>(i)] = {kEntryBlue, false};
}

void StartupGuide::MouseOverLabel(int index) {
  if (index < 0 || index >= kLabel1Count) return;
  // The other labels are left alone: an entry turns blue again only through MouseOverBackground.
  looks_[static_cast<size_t>(index)] = {kHoverRed, true};
}

bool StartupGuide::MouseReleased(int index) {
  switch (index) {
    case kInstall:
      // Started with an argument list; a missing or failing installer leaves the guide as it is.
      Ui().StartProgram(folder_ + kInstaller, {});
      return false;
    case kManual:
      Ui().OpenDocument(folder_);
      Ui().OpenDocument(folder_ + kManualFolder);
      return false;
    case kLeave: return true;
    default: return false;
  }
}

}  // namespace qz::guide
