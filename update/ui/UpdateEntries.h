#pragma once
// What the main window's update, history, version, web and About entries do.
#include "update/WebLinks.h"

class QWidget;

namespace qz {

// "版本信息(&I)": the version message.
void ShowVersionInfo();
// "在线升级(&U)": the update dialog, modal.
void ShowFrmUpdate(QWidget* parent);
// "历史升级(&H)": the history message (or the offline message).
void ShowUpdateHistory();
// "关于(&A)...": the About box, modal.
void ShowAbout(QWidget* parent);
// The web-page entries: the page, or the offline message.
void OpenWebEntryFromMenu(WebEntry e);

}  // namespace qz
