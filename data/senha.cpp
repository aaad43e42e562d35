/*
 * Hashes and checks passwords with libsodium. Both functions first make sure the library has been
 * started, and a failed start throws from every later call.
 */
#include "data/senha.h"

#include <sodium.h>

#include <stdexcept>

namespace data {

static void initSodium() {
    // sodium_init runs only on the first call. Its result is kept, so a failed start throws again
    // on every call rather than being retried.
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("Não foi possível iniciar a biblioteca de criptografia (libsodium).");
}

QString hashSenha(const QString& senha) {
    initSodium();
    const QByteArray pw = senha.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), quint64(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("Memória insuficiente para proteger a senha.");
    return QString::fromLatin1(out);
}

bool confereSenha(const QString& hash, const QString& senha) {
    initSodium();
    const QByteArray h = hash.toLatin1();
    const QByteArray pw = senha.toUtf8();
    // Any nonzero answer counts as a mismatch, including one for a malformed hash.
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), quint64(pw.size())) == 0;
}

}  // namespace data
