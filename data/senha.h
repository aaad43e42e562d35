#pragma once
#include <QString>

namespace data {

// Passwords are kept as salted Argon2id hashes (libsodium's
// crypto_pwhash_str), never in the clear.
QString hashSenha(const QString& senha);
bool confereSenha(const QString& hash, const QString& senha);

}  // namespace data
