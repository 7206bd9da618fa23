#pragma once
// The Qt implementation of the ui-services: real message boxes, input boxes, file and print
// dialogs, the desktop's default programs and detached processes. Programs with windows install
// it first thing; tests install ScriptedUi over it.
#include "platform/UiServices.h"

class QWidget;

namespace qz {

// The Qt implementation (one for the program).
UiServices& QtUi();
// Makes the Qt implementation the default of Ui().
void InstallQtUi();

// Parent widget for dialogs shown by the Qt implementation (the active window when not set).
void SetDialogParent(QWidget* w);

}  // namespace qz
