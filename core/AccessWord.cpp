/*
 * Checks typed words against stored hashes and makes the hashes for new ones. Each check loads the
 * setting again, parses it and takes the built-in default when the text has no accepted form; the
 * form found then selects the Argon2id or the SHA-256 comparison. Hashes cannot be compared
 * ignoring case, so every secret is kept as a pair, and the second hash is compared with the typed
 * text in upper case.
 */
#include "core/AccessWord.h"

#include "core/Globals.h"
#include "core/IniFile.h"

#include <QCryptographicHash>
#include <QStringList>

#include <sodium.h>

namespace qz {
namespace {

// The stored form: "v2|" + Argon2id string of the word + "|" + Argon2id string of the word in upper
// case (crypto_pwhash_str with the interactive limits; each string carries its own salt and limits).
// The built-in defaults are stored the same way.
const char* const kDefaultAccessWord =
    "v2|$argon2id$v=19$m=65536,t=2,p=1$F6vJHhoE8di7xyo8GjkWqA$LCB7ITXCWgeBFvSdm6dfPl1J9zvXwKN9+HRONouhDzc|"
    "$argon2id$v=19$m=65536,t=2,p=1$QlruOrTb6HVDkqaKmVdXnQ$V46DTNDQHMo1W+4ZtgdRLPq5Jcli0CVExPNHzCiaDOY";
const char* const kDefaultSpecialPassword =
    "v2|$argon2id$v=19$m=65536,t=2,p=1$D+iIdg9Zaijrp6nBkH/Q1A$JtGPnRYcoRK91ZmrTOvItuhHF+w+RGqtpM5rvHRxsnc|"
    "$argon2id$v=19$m=65536,t=2,p=1$aYiQ73h0ggAELgUfjhnvQw$aBEct7zYqq7S6FZjlejIh3CardP+ZsxQr/v51n/TmOY";

// The static runs sodium_init once, at the first use. It returns 1 when the library was already
// initialised, hence >= 0 and not == 0.
[[nodiscard]] bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Empty when the hash could not be made (no memory for it).
QByteArray ArgonString(const QString& word) {
  if (!SodiumReady()) return {};
  const QByteArray w = word.toUtf8();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, w.constData(), static_cast<unsigned long long>(w.size()),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return {};
  return QByteArray(out);
}

// Without a working libsodium the answer is no match. The verify call reads `stored` up to its
// terminating null, which QByteArray supplies.
bool ArgonMatches(const QByteArray& stored, const QString& word) {
  if (!SodiumReady()) return false;
  const QByteArray w = word.toUtf8();
  return crypto_pwhash_str_verify(stored.constData(), w.constData(), static_cast<unsigned long long>(w.size())) == 0;
}

// The earlier form, still accepted when read: "v1$salt$hash-of-word$hash-of-word-in-upper-case" in
// hexadecimal, each hash SHA-256 of salt + word, then 10000 times of hash + salt.
constexpr int kV1Rounds = 10000;

// The rounds work on the raw 32-byte digest; only the result is turned into hexadecimal, in lower
// case, so the stored digests must be lower case too.
QByteArray V1Digest(const QString& word, const QByteArray& salt) {
  QByteArray h = QCryptographicHash::hash(salt + word.toUtf8(), QCryptographicHash::Sha256);
  for (int i = 0; i < kV1Rounds; ++i) h = QCryptographicHash::hash(h + salt, QCryptographicHash::Sha256);
  return h.toHex();
}

struct Stored {
  enum class Form { None, V1, V2 } form = Form::None;
  QByteArray salt;          // v1 only
  QByteArray exact, upper;  // v1: hexadecimal digests; v2: Argon2id strings
};

// `form` is set last, after the checks, so a refused text returns Form::None even if other fields
// were filled. The v2 parts are split at '|' because Argon2id strings contain '$' themselves.
Stored Parse(const QString& text) {
  Stored s;
  if (text.startsWith(QLatin1String("v2|"))) {
    const QStringList parts = text.split(u'|');
    if (parts.size() != 3 || !parts[1].startsWith(QLatin1String("$argon2")) ||
        !parts[2].startsWith(QLatin1String("$argon2")))
      return s;
    s.exact = parts[1].toLatin1();
    s.upper = parts[2].toLatin1();
    s.form = Stored::Form::V2;
    return s;
  }
  const QStringList parts = text.split(u'$');
  if (parts.size() != 4 || parts[0] != QLatin1String("v1")) return s;
  s.salt = QByteArray::fromHex(parts[1].toLatin1());
  s.exact = parts[2].toLatin1();
  s.upper = parts[3].toLatin1();
  // A SHA-256 digest is 32 bytes, so 64 hexadecimal digits.
  if (!s.salt.isEmpty() && s.exact.size() == 64 && s.upper.size() == 64) s.form = Stored::Form::V1;
  return s;
}

Stored Load(Secret s) {
  const QString def = QString::fromLatin1(s == Secret::AccessWord ? kDefaultAccessWord : kDefaultSpecialPassword);
  Stored st = Parse(PeekIniString(kIniSection, SecretKey(s), IniFileName()));
  return st.form != Stored::Form::None ? st : Parse(def);
}

// `hash` must be the field of `st` that belongs to the case of `word`: `upper` only with an
// upper-case word.
bool Matches(const Stored& st, const QByteArray& hash, const QString& word) {
  switch (st.form) {
    case Stored::Form::V2: return ArgonMatches(hash, word);
    case Stored::Form::V1: return V1Digest(word, st.salt) == hash;
    case Stored::Form::None: break;
  }
  return false;
}

}  // namespace

QString SecretKey(Secret s) {
  return s == Secret::AccessWord ? QStringLiteral("AccessWordHash") : QStringLiteral("SpecialPasswordHash");
}

// Both hashes must succeed, so half a pair is never returned.
QString HashSecret(const QString& word) {
  const QByteArray exact = ArgonString(word);
  const QByteArray upper = ArgonString(word.toUpper());
  if (exact.isEmpty() || upper.isEmpty()) return {};
  return QStringLiteral("v2|%1|%2").arg(QString::fromLatin1(exact), QString::fromLatin1(upper));
}

// With the word "Ab" stored, typing "aB" becomes "AB", which fits the hash made from "AB".
bool MatchesIgnoringCase(Secret s, const QString& typed) {
  const Stored st = Load(s);
  return Matches(st, st.upper, typed.toUpper());
}

bool MatchesExactly(Secret s, const QString& typed) {
  const Stored st = Load(s);
  return Matches(st, st.exact, typed);
}

// Hashing comes first, so a failed hash leaves the previous setting untouched.
bool SetSecret(Secret s, const QString& word) {
  const QString stored = HashSecret(word);
  if (stored.isEmpty()) return false;
  return SaveIniSetting(kIniApp, kIniSection, SecretKey(s), stored);
}

bool CommandLineIsAccessWord() { return MatchesExactly(Secret::AccessWord, CommandLine()); }

}  // namespace qz
