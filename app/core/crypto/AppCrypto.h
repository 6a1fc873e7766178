// The app's key pair and what it is used for: signing requests and encrypting what the app keeps
// on disk. The RSA work itself happens in the RSA plug-in (channel "telmora/rsa"); one instance
// lives for the whole run.
#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QVariant>
#include <optional>

#include "app/core/crypto/AppKeyPair.h"

namespace telmora {
class Messenger;
}

namespace app {

class AppCrypto {
public:
    explicit AppCrypto(telmora::Messenger* messenger);

    // Reads the key pair from a Base64 PKCS#12 container and keeps it (the certificate is not
    // used). On failure returns false with the reason in *error (if given) and keeps the key pair
    // held before, if any.
    QCoro::Task<bool> loadAppKeyPair(QString containerBase64, QString password, QString* error);

    const std::optional<AppKeyPair>& keyPair() const { return keyPair_; }

    // The Base64 RSA-PSS signature of the text with the private key; nothing (logged) when no key
    // pair is loaded or signing fails.
    QCoro::Task<std::optional<QString>> signText(QString text);

    // RSA-OAEP with the public key / private key. Nothing when no key pair is loaded or the
    // plug-in fails; the reason goes to *error when given, else to the log, so a caller that
    // reports the failure itself does not log it twice.
    QCoro::Task<std::optional<QString>> encrypt(QString text, QString* error = nullptr);
    QCoro::Task<std::optional<QString>> decrypt(QString cipherText, QString* error = nullptr);

private:
    enum class KeyUse { Public, Private };
    // One RSA call on the input with the public or private key; the reason of a failure goes to
    // *error when given, else to the log.
    QCoro::Task<std::optional<QString>> callWithKey(const char* operation, QString method,
                                                    QString inputKey, QString input, KeyUse keyUse,
                                                    QString* error);
    // One text-valued RSA channel call with the given key; nothing with the reason in *error.
    QCoro::Task<std::optional<QString>> callForText(QString method, QVariant arguments,
                                                    QString* error);

    telmora::Messenger* messenger_;
    std::optional<AppKeyPair> keyPair_;
};

}  // namespace app
