/*
 * Supplies the texts of the About box and starts a system-information tool of the desktop. The
 * texts are put together on each call from literals, with the version numbers and the web root
 * filled in. The tool is the first name of a fixed list that is found on PATH, and its full path
 * goes to the UI services to be started.
 */
#include "update/AboutInfo.h"

#include "platform/UiServices.h"

#include <QStandardPaths>

namespace qz {

QString AboutCaption() { return QStringLiteral("关于") + kAppTitle + QLatin1Char(' '); }

QStringList SupportedModels() {
  return {QStringLiteral("QZ08-USB"), QStringLiteral("QZ16-USB"), QStringLiteral("QZ32-USB")};
}

QString AboutVersionLine(const ProgramVersion& v) {
  // The arg calls bind to the last literal alone, so the joined model names are not searched for %
  // markers.
  return QStringLiteral("版本类别：") + SupportedModels().join(QLatin1Char('/')) +
         QStringLiteral(" 【 %1-%2-%3】").arg(v.major).arg(v.minor).arg(v.revision);
}

AboutTexts MakersAboutTexts(const QString& webRoot) {
  AboutTexts t;
  t.trademark[0] = QStringLiteral("“Quorvane(R)”是Quorvane开发组的注册商标。");
  t.trademark[1] = QStringLiteral("文中提及的其他产品名称是其各自所有者的商标。");
  t.notice[0] = QStringLiteral("本软件由“Quorvane(R)”开发组开发，并随QZ系列现场定时测温记录仪提供。");
  t.notice[1] = QStringLiteral("使用中的问题请与开发组联系，联系方式见下。");
  t.description[0] = QStringLiteral("技术支持电话：见产品说明书    传真：见产品说明书");
  t.description[1] = QStringLiteral("网址：") + webRoot + QStringLiteral("    E-mail：见产品说明书");
  t.disclaimer = QStringLiteral(
      "警告：本计算机程序及其配套硬件受著作权法和国际条约保护。未经授权擅自复制、传播本程序或其中任何部分，"
      "或仿制其配套硬件，将承担民事责任，并将在法律许可的最大限度内受到追究。");
  return t;
}

QStringList SystemInfoTools() {
  return {QStringLiteral("kinfocenter"), QStringLiteral("hardinfo2"), QStringLiteral("hardinfo"),
          QStringLiteral("lshw-gtk"), QStringLiteral("gnome-system-monitor")};
}

QString FindSystemInfoTool() {
  // The list order is the preference: an earlier name wins even when later ones are installed too.
  for (const QString& name : SystemInfoTools()) {
    const QString path = QStandardPaths::findExecutable(name);
    if (!path.isEmpty()) return path;
  }
  return QString();
}

bool StartSystemInfoTool() {
  const QString tool = FindSystemInfoTool();
  return !tool.isEmpty() && Ui().StartProgram(tool, {});
}

}  // namespace qz
