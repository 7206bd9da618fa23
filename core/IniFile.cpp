#include "core/IniFile.h"

#include "platform/GbkText.h"
#include "platform/Paths.h"

#include <QFile>

namespace qz {
namespace {

constexpr int kBufferBytes = 254;  // 255-character buffer less its terminating NUL

QString ValueText(const QVariant& v) {
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  return v.toString();
}

struct Parsed {
  QStringList lines;
  int sectionLine = -1;  // index of the "[section]" line
  int sectionEnd = -1;   // one past the last line of the section
  int keyLine = -1;
};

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
  QString text;
  if (ReadGbkFile(file, &text)) p.lines = SplitLines(text);
  for (int i = 0; i < p.lines.size(); ++i) {
    QString name;
    if (IsSectionLine(p.lines[i], &name)) {
      if (p.sectionLine >= 0 && p.sectionEnd < 0) p.sectionEnd = i;
      if (p.sectionLine < 0 && QString::compare(name, section, Qt::CaseInsensitive) == 0) p.sectionLine = i;
      continue;
    }
    if (p.sectionLine >= 0 && p.sectionEnd < 0 && p.keyLine < 0) {
      const QString& l = p.lines[i];
      const qsizetype eq = l.indexOf('=');
      if (eq > 0 && !l.trimmed().startsWith(';') &&
          QString::compare(l.left(eq).trimmed(), key, Qt::CaseInsensitive) == 0)
        p.keyLine = i;
    }
  }
  if (p.sectionLine >= 0 && p.sectionEnd < 0) p.sectionEnd = static_cast<int>(p.lines.size());
  return p;
}

QString RawValue(const QString& line) {
  QString v = line.mid(line.indexOf('=') + 1).trimmed();
  if (v.size() >= 2 && ((v.startsWith('"') && v.endsWith('"')) || (v.startsWith('\'') && v.endsWith('\''))))
    v = v.mid(1, v.size() - 2);
  return v;
}

}  // namespace

QString IniFileName() { return AppPath() + QStringLiteral("AppSetting.ini"); }

QString PeekIniString(const QString& section, const QString& key, const QString& file) {
  const Parsed p = Parse(file, section, key);
  if (p.keyLine < 0) return {};
  return CutToGbkBytes(RawValue(p.lines[p.keyLine]), kBufferBytes);
}

QString ReadIniString(const QString& section, const QString& key, const QString& def, const QString& file) {
  const QString v = PeekIniString(section, key, file);
  if (v.isEmpty()) {
    WriteIniString(section, key, def, file);
    return def;
  }
  return v;
}

QStringList IniKeys(const QString& section, const QString& file) {
  const Parsed p = Parse(file, section, QString());
  QStringList keys;
  if (p.sectionLine < 0) return keys;
  for (int i = p.sectionLine + 1; i < p.sectionEnd; ++i) {
    const QString& l = p.lines[i];
    const qsizetype eq = l.indexOf('=');
    if (eq > 0 && !l.trimmed().startsWith(';')) keys << l.left(eq).trimmed();
  }
  return keys;
}

bool WriteIniString(const QString& section, const QString& key, const QString& value, const QString& file) {
  QString clean = value;
  clean.replace('\r', ' ').replace('\n', ' ');
  Parsed p = Parse(file, section, key);
  const QString entry = key + '=' + clean;
  if (p.keyLine >= 0) {
    const QString& old = p.lines[p.keyLine];
    p.lines[p.keyLine] = old.left(old.indexOf('=')).trimmed() + '=' + clean;
  } else if (p.sectionLine >= 0) {
    // After the section's last non-blank line.
    int at = p.sectionEnd;
    while (at - 1 > p.sectionLine && p.lines[at - 1].trimmed().isEmpty()) --at;
    p.lines.insert(at, entry);
  } else {
    p.lines << '[' + section + ']' << entry;
  }
  return WriteGbkLines(file, p.lines);
}

QString GetIniSetting(const QString&, const QString& section, const QString& key, const QVariant& def) {
  return ReadIniString(section, key, ValueText(def), IniFileName());
}

void SaveIniSetting(const QString&, const QString& section, const QString& key, const QVariant& value) {
  WriteIniString(section, key, ValueText(value), IniFileName());
}

}  // namespace qz
