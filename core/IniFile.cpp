#include "core/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/GbkText.h"
#include "platform/Paths.h"
#include "platform/UiServices.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace qz {
namespace {

constexpr int kBufferBytes = 254;  // 255-character buffer less its terminating NUL
const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QByteArray kCrLf("\r\n");

QString ValueText(const QVariant& v) {
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  return v.toString();
}

// One line of the file as it stands: a line the program does not change is written back with
// exactly these bytes.
struct Line {
  QByteArray bytes;  // without its end
  QByteArray end;    // "\r\n", "\n", "\r", or nothing for a last line without one
  QString text;      // what the line says, for matching and reading
};

// A line saved as UTF-8 (an editor's choice) reads as UTF-8, every other line as GBK: Chinese GBK
// text is practically never valid UTF-8.
QString LineText(QByteArray bytes) {
  if (bytes.startsWith(kUtf8Bom)) bytes.remove(0, kUtf8Bom.size());
  bool ascii = true;
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) return QString::fromLatin1(bytes);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  return DecodeGbk(bytes);
}

std::vector<Line> SplitFile(const QByteArray& all) {
  std::vector<Line> lines;
  qsizetype start = 0;
  const qsizetype n = all.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char c = all.at(i);
    if (c != '\r' && c != '\n') continue;
    const qsizetype endSize = c == '\r' && i + 1 < n && all.at(i + 1) == '\n' ? 2 : 1;
    lines.push_back({all.mid(start, i - start), all.mid(i, endSize), {}});
    i += endSize - 1;
    start = i + 1;
  }
  if (start < n) lines.push_back({all.mid(start), {}, {}});
  for (Line& l : lines) l.text = LineText(l.bytes);
  return lines;
}

struct Parsed {
  std::vector<Line> lines;
  int readError = 0;     // errno of a file that is there but could not be read whole
  int sectionLine = -1;  // index of the "[section]" line
  int sectionEnd = -1;   // one past the last line of the section
  int keyLine = -1;
};

// Reads the whole file into `all`; the errno of a failed read, 0 when it was read whole or is not
// there (a missing file reads as empty).
int ReadWhole(const QString& file, QByteArray* all) {
  const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : errno;
  char buf[1 << 14];
  int error = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    all->append(buf, static_cast<qsizetype>(n));
  }
  ::close(fd);
  if (error != 0) all->clear();
  return error;
}

// The errno of the last write of the settings file, 0 when it was written.
int g_lastWriteError = 0;

bool IsSectionLine(const QString& l, QString* name) {
  const QString t = l.trimmed();
  if (!t.startsWith('[')) return false;
  const qsizetype close = t.indexOf(']');
  if (close < 0) return false;
  if (name) *name = t.mid(1, close - 1).trimmed();
  return true;
}

Parsed Parse(const QString& file, const QString& section, const QString& key) {
  Parsed p;
  QByteArray all;
  p.readError = ReadWhole(file, &all);
  p.lines = SplitFile(all);
  const int count = static_cast<int>(p.lines.size());
  for (int i = 0; i < count; ++i) {
    const QString& l = p.lines[static_cast<size_t>(i)].text;
    QString name;
    if (IsSectionLine(l, &name)) {
      if (p.sectionLine >= 0 && p.sectionEnd < 0) p.sectionEnd = i;
      if (p.sectionLine < 0 && QString::compare(name, section, Qt::CaseInsensitive) == 0) p.sectionLine = i;
      continue;
    }
    if (p.sectionLine >= 0 && p.sectionEnd < 0 && p.keyLine < 0) {
      const qsizetype eq = l.indexOf('=');
      if (eq > 0 && !l.trimmed().startsWith(';') &&
          QString::compare(l.left(eq).trimmed(), key, Qt::CaseInsensitive) == 0)
        p.keyLine = i;
    }
  }
  if (p.sectionLine >= 0 && p.sectionEnd < 0) p.sectionEnd = count;
  return p;
}

QString RawValue(const QString& line) {
  QString v = line.mid(line.indexOf('=') + 1).trimmed();
  if (v.size() >= 2 && ((v.startsWith('"') && v.endsWith('"')) || (v.startsWith('\'') && v.endsWith('\''))))
    v = v.mid(1, v.size() - 2);
  return v;
}

// Inserts a new line at `at`; the line before it gets a line end when it had none.
void InsertLine(std::vector<Line>& lines, size_t at, const QByteArray& bytes) {
  if (at > 0 && lines[at - 1].end.isEmpty()) lines[at - 1].end = kCrLf;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), Line{bytes, kCrLf, {}});
}

}  // namespace

QString IniFileName() { return FindFileIgnoringCase(AppPath(), QStringLiteral("AppSetting.ini")); }

QString PeekIniString(const QString& section, const QString& key, const QString& file) {
  const Parsed p = Parse(file, section, key);
  if (p.keyLine < 0) return {};
  return CutToGbkBytes(RawValue(p.lines[static_cast<size_t>(p.keyLine)].text), kBufferBytes);
}

QString ReadIniString(const QString& section, const QString& key, const QString& def, const QString& file) {
  const QString v = PeekIniString(section, key, file);
  if (v.isEmpty()) {
    // The default is the answer whether or not it could be stored; a file that cannot be written
    // is told when a setting is saved.
    static_cast<void>(WriteIniString(section, key, def, file));
    return def;
  }
  return v;
}

QStringList IniKeys(const QString& section, const QString& file) {
  const Parsed p = Parse(file, section, QString());
  QStringList keys;
  if (p.sectionLine < 0) return keys;
  for (int i = p.sectionLine + 1; i < p.sectionEnd; ++i) {
    const QString& l = p.lines[static_cast<size_t>(i)].text;
    const qsizetype eq = l.indexOf('=');
    if (eq > 0 && !l.trimmed().startsWith(';')) keys << l.left(eq).trimmed();
  }
  return keys;
}

bool WriteIniString(const QString& section, const QString& key, const QString& value, const QString& file) {
  QString clean = value;
  clean.replace('\r', ' ').replace('\n', ' ');
  Parsed p = Parse(file, section, key);
  // A file read only in part is never written back from that part.
  if (p.readError != 0) {
    g_lastWriteError = p.readError;
    return false;
  }
  // Only the line of this key changes (or is added); every other line keeps its bytes.
  if (p.keyLine >= 0) {
    Line& line = p.lines[static_cast<size_t>(p.keyLine)];
    line.bytes = line.bytes.left(line.bytes.indexOf('=')).trimmed() + '=' + EncodeGbk(clean);
  } else if (p.sectionLine >= 0) {
    // After the section's last non-blank line.
    int at = p.sectionEnd;
    while (at - 1 > p.sectionLine && p.lines[static_cast<size_t>(at - 1)].text.trimmed().isEmpty()) --at;
    InsertLine(p.lines, static_cast<size_t>(at), EncodeGbk(key + '=' + clean));
  } else {
    InsertLine(p.lines, p.lines.size(), EncodeGbk('[' + section + ']'));
    InsertLine(p.lines, p.lines.size(), EncodeGbk(key + '=' + clean));
  }
  QByteArray out;
  for (const Line& l : p.lines) out += l.bytes + l.end;
  const FileWriteResult written = WriteFileAtomically(file, out);
  g_lastWriteError = written.error;
  return static_cast<bool>(written);
}

QString GetIniSetting(const QString&, const QString& section, const QString& key, const QVariant& def) {
  return ReadIniString(section, key, ValueText(def), IniFileName());
}

bool SaveIniSetting(const QString&, const QString& section, const QString& key, const QVariant& value) {
  return WriteIniString(section, key, ValueText(value), IniFileName());
}

QString SettingsUnreadableText() {
  const QString file = IniFileName();
  QByteArray all;
  const int error = ReadWhole(file, &all);
  if (error == 0) return {};
  return QStringLiteral("无法读取设置文件“%1”（%2），本次使用默认设置。")
      .arg(QFileInfo(file).fileName(), FileErrorText(error, MissingPart::File));
}

MessageBoxRequest SettingsNotSavedMessage() {
  const QString file = IniFileName();
  // The cause of the failed write, or what is seen in the way of one.
  const QString reason = g_lastWriteError != 0 ? FileErrorText(g_lastWriteError) : ReplaceBlockedReason(file);
  QString text = QStringLiteral("设置没有保存：无法写入文件“%1”").arg(QFileInfo(file).fileName());
  if (!reason.isEmpty()) text += QStringLiteral("（%1）").arg(reason);
  text += QStringLiteral("。");
  return {text, QStringLiteral("错误发生："), Buttons::Ok, Icon::Critical};
}

}  // namespace qz
