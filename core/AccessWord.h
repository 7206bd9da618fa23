#pragma once
// The access word (opens the service features) and the special function's password.
//
// Both are settings whose defaults are the built-in words. They are never stored or shown in
// clear: the settings file holds a salted hash ("salt:hash-of-word:hash-of-word-in-upper-case"),
// and the built-in default is itself such a hash. Checks compare hashes.
#include <QString>

namespace qz {

enum class Secret { AccessWord, SpecialPassword };

// The password equals the word ignoring letter case (the log-in).
bool MatchesIgnoringCase(Secret s, const QString& typed);
// The text equals the word exactly (the command-line checks, the special function).
bool MatchesExactly(Secret s, const QString& typed);

// Stores a new word for `s` as a fresh salted hash.
void SetSecret(Secret s, const QString& word);

// The settings key that holds `s`.
QString SecretKey(Secret s);

// Builds the stored form of a word with a given salt (the defaults are made this way).
QString HashSecret(const QString& word, const QByteArray& salt);

// Whether the program's command line opens the service features (compared exactly).
bool CommandLineIsAccessWord();

}  // namespace qz
