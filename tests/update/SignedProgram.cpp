/*
 * Builds a minimal PE image in memory, writes it to a temporary folder, and has openssl and
 * osslsigncode turn it into two signed copies, one per throw-away key. The work happens on the
 * first call of Kit(); later calls get the same object. A step that fails leaves ready false and
 * puts a reason in error, so callers have to look at ready before they use the signed bytes.
 */
#include "tests/update/SignedProgram.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

namespace qz::testing {
namespace {

template <class T>
void Put(QByteArray& b, int at, T v) {
  // Writes in little-endian order whatever the host's order is. Nothing checks the range: at plus
  // the size of T must stay within b.
  qToLittleEndian(v, b.data() + at);
}

bool Run(const QString& program, const QStringList& args, QString* error) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  // A crash or a non-zero exit code counts as failure too; the merged channels bring the tool's
  // stderr text into the message.
  if (!p.waitForStarted(10000) || !p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit ||
      p.exitCode() != 0) {
    *error = program + ": " + QString::fromLocal8Bit(p.readAll()) + p.errorString();
    return false;
  }
  return true;
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

SigningKit Make() {
  SigningKit k;
  // Static because makersCert and otherCert are paths into this folder; a local object would
  // delete it on return.
  static QTemporaryDir dir;
  const QString d = dir.path() + "/";
  k.image = TinyExecutableImage();
  {
    // The inner scope closes the file, so its bytes are on disk before osslsigncode reads it.
    QFile f(d + "image.exe");
    if (!f.open(QIODevice::WriteOnly) || f.write(k.image) != k.image.size()) {
      k.error = "cannot write the image";
      return k;
    }
  }
  for (const char* who : {"maker", "other"}) {
    const QString w = QString::fromLatin1(who);
    if (!Run("openssl",
             {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + w + ".key", "-out", d + w + ".pem",
              "-days", "30", "-subj", "/CN=Test " + w},
             &k.error) ||
        !Run("osslsigncode",
             {"sign", "-certs", d + w + ".pem", "-key", d + w + ".key", "-in", d + "image.exe", "-out", d + w + ".exe"},
             &k.error))
      return k;
  }
  k.makersCert = d + "maker.pem";
  k.otherCert = d + "other.pem";
  k.signedByMaker = ReadAll(d + "maker.exe");
  k.signedByOther = ReadAll(d + "other.exe");
  k.ready = !k.signedByMaker.isEmpty() && !k.signedByOther.isEmpty();
  if (!k.ready) k.error = "signed images missing";
  return k;
}

}  // namespace

QByteArray TinyExecutableImage() {
  QByteArray b(512, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  // Offset 24 is the 25th byte, the one IsExeFile compares with 64.
  Put<quint16>(b, 24, 0x40);  // relocation table offset: 64
  Put<quint32>(b, 60, 0x40);  // the new header at 64
  // The length is given because a plain C string would end at the first zero byte.
  b.replace(64, 4, QByteArray("PE\0\0", 4));
  const int coff = 68;
  Put<quint16>(b, coff + 0, 0x14c);    // machine: i386
  Put<quint16>(b, coff + 2, 0);        // no sections
  Put<quint16>(b, coff + 16, 0xE0);    // optional header size
  Put<quint16>(b, coff + 18, 0x0102);  // executable image, 32-bit
  const int opt = coff + 20;
  Put<quint16>(b, opt + 0, 0x10b);      // PE32
  Put<quint32>(b, opt + 28, 0x400000);  // image base
  Put<quint32>(b, opt + 32, 0x1000);    // section alignment
  Put<quint32>(b, opt + 36, 0x200);     // file alignment
  Put<quint16>(b, opt + 48, 4);         // subsystem version
  Put<quint32>(b, opt + 56, 0x1000);    // image size
  Put<quint32>(b, opt + 60, 0x200);     // header size
  Put<quint16>(b, opt + 68, 2);         // windowed program
  Put<quint32>(b, opt + 92, 16);        // data directories
  return b;
}

const SigningKit& Kit() {
  static const SigningKit kit = Make();
  return kit;
}

}  // namespace qz::testing
