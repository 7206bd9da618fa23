#pragma once
// The About box's texts and the start of the desktop's system-information tool.
#include "update/OnlineUpdate.h"

#include <QString>
#include <QStringList>

namespace qz {

// The program's title.
inline const QString kAppTitle = QStringLiteral("Calvorin");

// "关于" + title + " ".
QString AboutCaption();
// "版本类别：QZ08-USB/QZ16-USB/QZ32-USB 【 1-2-13】" for version 1.2.13.
QString AboutVersionLine(const ProgramVersion& v);
// The device models the program supports, in the order the version line names them.
QStringList SupportedModels();

// The maker's lines of the About box.
struct AboutTexts {
  QString trademark[2];    // Label2(0), Label2(1)
  QString notice[2];       // lblVersion(0), lblVersion(1)
  QString description[2];  // lblDescription(0), lblDescription(1): telephone, fax, web, e-mail
  QString disclaimer;      // lblDisclaimer
};
AboutTexts MakersAboutTexts(const QString& webRoot);

// System-information tools of the desktops, in the order they are looked for on PATH.
QStringList SystemInfoTools();
// The first of them found on PATH; "" when none is.
QString FindSystemInfoTool();
// Starts the tool; false when none is found or it did not start.
[[nodiscard]] bool StartSystemInfoTool();
inline const QString kNoSystemInfo = QStringLiteral("此时系统信息不可用");

}  // namespace qz
