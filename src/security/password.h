#pragma once
#include <QString>

// Operator passwords are kept as salted argon2id hashes (libsodium's crypto_pwhash_str string).
// An empty password stays empty: "no password", as a new database's admin has it.

// The form a typed password is compared and stored in: blanks trimmed, then the escaped form.
QString passwordStoredForm(const QString& typed);

// The text to write into a_pwd for a typed password: "" for an empty one, else a fresh hash.
QString hashPassword(const QString& typed);

// Whether a typed password matches the a_pwd column's text. A value that is not a hash (a
// database written before passwords were hashed) is compared as the stored form of the text.
bool passwordMatches(const QString& storedColumn, const QString& typed);

// True when a_pwd holds a plain-text password that should be replaced by a hash.
bool passwordNeedsRehash(const QString& storedColumn);
