// Stored passwords: a random salt and SHA-256 over salt and password. The plain password is never
// kept.
#pragma once

#include <QByteArray>
#include <QString>

namespace devserver {

struct PasswordHash {
    QByteArray salt;
    QByteArray digest;

    static PasswordHash make(const QString& password);
    static PasswordHash withSalt(const QByteArray& salt, const QString& password);
    bool matches(const QString& password) const;
};

}  // namespace devserver
