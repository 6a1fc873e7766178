/*
 * Derives salted SHA-256 password digests and checks passwords against them. make draws a fresh
 * salt for withSalt, and matches calls withSalt again with the stored salt, so both sides hash the
 * same bytes in the same order.
 */
#include "devserver/PasswordHash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <iterator>

namespace devserver {

PasswordHash PasswordHash::withSalt(const QByteArray& salt, const QString& password) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The salt goes in before the UTF-8 password. Changing this order or the encoding would make
    // stored digests stop matching.
    hash.addData(salt);
    hash.addData(password.toUtf8());
    return {salt, hash.result()};
}

PasswordHash PasswordHash::make(const QString& password) {
    quint32 words[4];
    QRandomGenerator::system()->generate(std::begin(words), std::end(words));
    return withSalt(QByteArray(reinterpret_cast<const char*>(words), sizeof(words)), password);
}

bool PasswordHash::matches(const QString& password) const {
    const QByteArray candidate = withSalt(salt, password).digest;
    // Compare every byte so the time taken does not tell how much of the digest matched.
    if (candidate.size() != digest.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (qsizetype i = 0; i < digest.size(); ++i) {
        difference |= static_cast<unsigned char>(candidate[i] ^ digest[i]);
    }
    return difference == 0;
}

}  // namespace devserver
