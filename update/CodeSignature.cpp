/*
 * Resolves the certificate path from the settings and runs osslsigncode to check a file against
 * it. A file counts as signed when the tool ends normally with exit code 0; a step that fails
 * before that returns false.
 */
#include "update/CodeSignature.h"

#include "core/IniFile.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace qz {

QString MakersCertificate() {
  const QString named = Setting(kUpdateCertificateKey, QString()).trimmed();
  // Returned as "" rather than joined with the program folder, because HasMakersSignature refuses
  // an empty certificate.
  if (named.isEmpty()) return QString();
  const QString path = NormalizeSeparators(named);
  if (QDir::isAbsolutePath(path)) return path;
  return JoinPath({AppPath(), path});
}

bool HasMakersSignature(const QString& file, const QString& certificate, int limitMs) {
  if (certificate.isEmpty() || !QFileInfo(certificate).isFile() || !QFileInfo(file).isFile()) return false;
  const QString tool = QStandardPaths::findExecutable(kSignatureTool);
  if (tool.isEmpty()) return false;

  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  // A tool that asks for input reads end of file instead of waiting for a user.
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(tool, {QStringLiteral("verify"), QStringLiteral("-in"), file, QStringLiteral("-CAfile"), certificate});
  if (!p.waitForStarted(limitMs)) return false;
  if (!p.waitForFinished(limitMs)) {
    p.kill();
    p.waitForFinished(1000);
    return false;
  }
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace qz
