#include "core/AccessWord.h"

#include "core/Globals.h"
#include "core/IniFile.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

namespace qz {
namespace {

constexpr int kRounds = 10000;

// Stored forms of the built-in words ("kalpo" and "40293751"); no clear text is kept here.
const char* const kDefaultAccessWord =
    "v1$717a2d6163636573732d64656661756c74$6841ba420d6d746b513fac3f66235e9bb1f932fb0091b73116496e06c9a1634b$"
    "254b2037f4bb783f22c6dc43cacb7d987f449b791179124095e07c25dd5cc6a8";
const char* const kDefaultSpecialPassword =
    "v1$717a2d7370656369616c2d64656661756c74$d51e68b4ea840eb271e11f5c706c8883421a3bcd08366ceb285d752f6ada20ce$"
    "d51e68b4ea840eb271e11f5c706c8883421a3bcd08366ceb285d752f6ada20ce";

QByteArray Digest(const QString& word, const QByteArray& salt) {
  QByteArray h = QCryptographicHash::hash(salt + word.toUtf8(), QCryptographicHash::Sha256);
  for (int i = 0; i < kRounds; ++i) h = QCryptographicHash::hash(h + salt, QCryptographicHash::Sha256);
  return h.toHex();
}

struct Stored {
  QByteArray salt, exact, upper;
  bool ok = false;
};

Stored Parse(const QString& text) {
  Stored s;
  const QStringList parts = text.split('$');
  if (parts.size() != 4 || parts[0] != QLatin1String("v1")) return s;
  s.salt = QByteArray::fromHex(parts[1].toLatin1());
  s.exact = parts[2].toLatin1();
  s.upper = parts[3].toLatin1();
  s.ok = !s.salt.isEmpty() && s.exact.size() == 64 && s.upper.size() == 64;
  return s;
}

Stored Load(Secret s) {
  const QString def = QString::fromLatin1(s == Secret::AccessWord ? kDefaultAccessWord : kDefaultSpecialPassword);
  Stored st = Parse(PeekIniString(kIniSection, SecretKey(s), IniFileName()));
  return st.ok ? st : Parse(def);
}

}  // namespace

QString SecretKey(Secret s) {
  return s == Secret::AccessWord ? QStringLiteral("AccessWordHash") : QStringLiteral("SpecialPasswordHash");
}

QString HashSecret(const QString& word, const QByteArray& salt) {
  return QStringLiteral("v1$%1$%2$%3")
      .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(Digest(word, salt)),
           QString::fromLatin1(Digest(word.toUpper(), salt)));
}

bool MatchesIgnoringCase(Secret s, const QString& typed) {
  const Stored st = Load(s);
  return Digest(typed.toUpper(), st.salt) == st.upper;
}

bool MatchesExactly(Secret s, const QString& typed) {
  const Stored st = Load(s);
  return Digest(typed, st.salt) == st.exact;
}

void SetSecret(Secret s, const QString& word) {
  QByteArray salt(16, '\0');
  for (char& c : salt) c = static_cast<char>(QRandomGenerator::system()->bounded(256));
  SaveIniSetting(kIniApp, kIniSection, SecretKey(s), HashSecret(word, salt));
}

bool CommandLineIsAccessWord() { return MatchesExactly(Secret::AccessWord, CommandLine()); }

}  // namespace qz
