#pragma once
// The access word (opens the service features) and the special function's password.
//
// Both are settings whose defaults are the built-in words. They are never stored or shown in
// clear: the settings file holds salted Argon2id hashes (libsodium's crypto_pwhash_str) of the word
// and of the word in upper case, and the built-in default is itself such a pair. Checks verify
// against them. A setting in the earlier form (iterated SHA-256) still verifies; the next word
// stored for it is written in the current form.
#include <QString>

namespace qz {

enum class Secret { AccessWord, SpecialPassword };

// The password equals the word ignoring letter case (the log-in).
[[nodiscard]] bool MatchesIgnoringCase(Secret s, const QString& typed);
// The text equals the word exactly (the command-line checks, the special function).
[[nodiscard]] bool MatchesExactly(Secret s, const QString& typed);

// Stores a new word for `s` as a fresh salted hash; false (nothing stored) when the hash could
// not be made or the settings file could not be written.
[[nodiscard]] bool SetSecret(Secret s, const QString& word);

// The settings key that holds `s`.
QString SecretKey(Secret s);

// Builds the stored form of a word with fresh salts (the defaults are made this way); empty when
// the hash could not be made.
QString HashSecret(const QString& word);

// Whether the program's command line opens the service features (compared exactly).
[[nodiscard]] bool CommandLineIsAccessWord();

}  // namespace qz
