/*
 * Connects each menu entry to its message or modal dialog, reading the site settings or running
 * version afresh at each call.
 */
#include "update/ui/UpdateEntries.h"

#include "platform/UiServices.h"
#include "update/ui/FrmUpdate.h"
#include "update/ui/frmAbout.h"

namespace qz {
namespace {

void Show(const Notice& n) { Ui().Message(n.text, n.title); }

}  // namespace

void ShowVersionInfo() { Show(VersionInfoMessage(RunningVersion())); }

void ShowFrmUpdate(QWidget* parent) {
  FrmUpdate dialog(parent);
  dialog.exec();
}

void ShowUpdateHistory() { Show(HistoryMessage(TheOnlineSite())); }

void ShowAbout(QWidget* parent) {
  frmAbout about(parent);
  about.exec();
}

void OpenWebEntryFromMenu(WebEntry e) {
  // The box appears only when a notice came back; an opened page stays silent.
  if (const std::optional<Notice> n = OpenWebEntry(e, TheOnlineSite())) Show(*n);
}

}  // namespace qz
