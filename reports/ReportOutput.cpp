/*
 * Carries finished report bytes from the save dialog to disk and then to the desktop's viewer.
 * SaveAndOpenReport returns early on a cancelled dialog or a failed write, so only a written file
 * is opened. GbkWithCrLf prepares plain text as bytes for such a file.
 */
#include "reports/ReportOutput.h"

#include "platform/AtomicFile.h"
#include "platform/GbkText.h"
#include "platform/Paths.h"
#include "platform/UiServices.h"

#include <QDir>
#include <QFileInfo>

namespace qz {

QString ReportFolder() { return AppPath() + QStringLiteral("报表/"); }

QString NotWrittenText(const QString& path, const QString& cause) {
  QString text = QStringLiteral("无法写入文件：") + path;
  if (!cause.isEmpty()) text += QStringLiteral("（%1）").arg(cause);
  return text;
}

QByteArray GbkWithCrLf(QString text) {
  // CR LF pairs shrink to LF first; otherwise the next step would turn each pair into two line
  // ends.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return EncodeGbk(text);
}

QString SaveAndOpenReport(const QString& title, const QString& filter, const QString& proposedPath,
                          const QString& defaultExtension, const QByteArray& bytes) {
  QDir().mkpath(ReportFolder());
  QString path = Ui().SaveFileName(title, proposedPath, filter);
  if (path.isEmpty()) return {};
  if (QFileInfo(path).suffix().isEmpty()) path += defaultExtension;
  if (const FileWriteResult written = WriteFileAtomically(path, bytes); !written) {
    Ui().Message(NotWrittenText(path, written.Cause()), QStringLiteral("错误发生："), Buttons::Ok, Icon::Critical);
    return {};
  }
  Ui().OpenDocument(path);
  return path;
}

}  // namespace qz
