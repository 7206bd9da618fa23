#include "launchers/pathrun/PathLauncher.h"

#include "platform/UiServices.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace qz::pathrun {
namespace {

// "http://...", "mailto:..." and the like: handed on as they stand, as the desktop opens them.
bool IsUrl(const QString& text) {
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
  return scheme.match(text).hasMatch();
}

}  // namespace

QString CommandLineText(const QStringList& args) { return args.join(QLatin1Char(' ')); }

QString OpenTarget(const QString& text, const QString& launcherFolder) {
  if (text.startsWith(QLatin1Char('/'))) return text;
  const QString inFolder = launcherFolder + text;
  if (IsUrl(text) && !QFileInfo::exists(inFolder)) return text;
  return inFolder;
}

int RunPathLauncher(const QStringList& args, const QString& programFolder) {
  const QString text = CommandLineText(args);
  if (text.isEmpty()) {
    Ui().Message(QStringLiteral("请输入参数!"), QStringLiteral("提示!"));
    return 0;
  }
  const QString folder = programFolder.endsWith(QLatin1Char('/')) ? programFolder : programFolder + '/';
  if (!QDir::setCurrent(folder)) Ui().Message(QStringLiteral("设置路径发生错误!"), QStringLiteral("错误!"));
  // What the desktop makes of it (no such file, no program for it) is not looked at.
  Ui().OpenDocument(OpenTarget(text, folder));
  return 0;
}

}  // namespace qz::pathrun
