#pragma once
// The programs speak Chinese whatever the desktop's language: Qt's own texts (dialog buttons,
// file and print dialogs) come from Qt's Simplified Chinese translation when it is installed.
namespace qz {

// Loads Qt's zh_CN texts into the running application; false when they are not installed
// (the English texts of Qt then stay).
[[nodiscard]] bool InstallChineseQtTexts();

}  // namespace qz
