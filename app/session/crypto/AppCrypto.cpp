/*
 * Keeps one RSA key pair in memory and does signing, encryption and decryption with it by calling
 * the RSA plug-in over its method channel; no cryptography is computed here. loadAppKeyPair() has
 * to succeed first, since the other three operations read the pair it stores and give up without a
 * call when there is none. They share callForText(), which turns a plug-in answer into either a
 * text or a reason for the failure. Reasons go to the caller's error pointer or, without one, to
 * the log.
 */
#include "app/session/crypto/AppCrypto.h"

#include <QVariantMap>

#include "app/core/logging/AppLog.h"
#include "app/core/platform/ChannelCall.h"
#include "plugins/rsa/rsa_plugin.h"

// The argument maps are built in statements of their own: GCC 12 cannot compile a braced
// initializer list inside a co_await expression ("array used as initializer").

namespace app {

namespace {

// Valid only for a result that is not ok. A code "E1" with the message "bad key" becomes "E1: bad
// key"; without a message the code stands alone.
QString describe(const telmora::MethodResult& result) {
    const auto& error = result.error();
    return error.message.isEmpty() ? error.code : error.code + QStringLiteral(": ") + error.message;
}

QString noKeyPairReason() {
    return QStringLiteral("no app key pair is loaded");
}

// Hands the reason to the caller, or logs it when the caller did not ask for it.
void report(const char* operation, const QString& reason, QString* error) {
    if (error != nullptr) {
        *error = reason;
    } else {
        AppLog::logger().error("crypto: {} failed: {}", operation, reason.toStdString());
    }
}

}  // namespace

AppCrypto::AppCrypto(telmora::Messenger* messenger) : messenger_(messenger) {}

// Strings are taken by value because a coroutine may outlive the caller's temporaries; the error
// pointer is not copied that way, so its target must live until the task ends.
QCoro::Task<bool> AppCrypto::loadAppKeyPair(QString containerBase64, QString password,
                                            QString* error) {
    const QString channel = QStringLiteral(kRsaChannel);
    const QString method = QStringLiteral("importPkcs12");
    const QVariant arguments = QVariantMap{{QStringLiteral("container"), containerBase64},
                                           {QStringLiteral("password"), password}};
    const telmora::MethodResult result =
        co_await callChannel(messenger_, channel, method, arguments);
    QString reason;
    if (!result.ok()) {
        reason = describe(result);
    } else {
        // An answer that is no map converts to an empty one, and an absent entry to an empty
        // string, so both end in the check below.
        const QVariantMap keys = result.value().toMap();
        AppKeyPair pair{keys.value(QStringLiteral("publicKey")).toString(),
                        keys.value(QStringLiteral("privateKey")).toString()};
        // The pair is replaced only when both halves are present. A failed load therefore leaves
        // an earlier pair in use.
        if (!pair.publicKey.isEmpty() && !pair.privateKey.isEmpty()) {
            keyPair_ = std::move(pair);
            co_return true;
        }
        reason = QStringLiteral("the RSA plug-in answered without a key pair");
    }
    if (error != nullptr) {
        *error = reason;
    }
    co_return false;
}

QCoro::Task<std::optional<QString>> AppCrypto::signText(QString text) {
    // Starts with the reason that holds if the call is skipped; callForText() overwrites it when
    // the call itself fails.
    QString reason = noKeyPairReason();
    std::optional<QString> signature;
    if (keyPair_) {
        const QString method = QStringLiteral("signPss");
        const QVariant arguments = QVariantMap{
            {QStringLiteral("text"), text}, {QStringLiteral("privateKey"), keyPair_->privateKey}};
        signature = co_await callForText(method, arguments, &reason);
    }
    if (!signature) {
        report("signing", reason, nullptr);
    }
    co_return signature;
}

QCoro::Task<std::optional<QString>> AppCrypto::encrypt(QString text, QString* error) {
    QString reason = noKeyPairReason();
    std::optional<QString> cipherText;
    if (keyPair_) {
        const QString method = QStringLiteral("encryptOaep");
        // The public half of this app's own pair is used, so decrypt() with the same pair loaded
        // can read the result.
        const QVariant arguments = QVariantMap{{QStringLiteral("text"), text},
                                               {QStringLiteral("publicKey"), keyPair_->publicKey}};
        cipherText = co_await callForText(method, arguments, &reason);
    }
    if (!cipherText) {
        report("encryption", reason, error);
    }
    co_return cipherText;
}

QCoro::Task<std::optional<QString>> AppCrypto::decrypt(QString cipherText, QString* error) {
    QString reason = noKeyPairReason();
    std::optional<QString> text;
    if (keyPair_) {
        const QString method = QStringLiteral("decryptOaep");
        const QVariant arguments =
            QVariantMap{{QStringLiteral("cipher"), cipherText},
                        {QStringLiteral("privateKey"), keyPair_->privateKey}};
        text = co_await callForText(method, arguments, &reason);
    }
    // Tests for a missing value, not for an empty text: an empty plain text counts as success.
    if (!text) {
        report("decryption", reason, error);
    }
    co_return text;
}

// The error pointer must not be null here, as both failure paths write through it unchecked.
QCoro::Task<std::optional<QString>> AppCrypto::callForText(QString method, QVariant arguments,
                                                           QString* error) {
    const QString channel = QStringLiteral(kRsaChannel);
    const telmora::MethodResult result =
        co_await callChannel(messenger_, channel, method, arguments);
    if (!result.ok()) {
        *error = describe(result);
        co_return std::nullopt;
    }
    // The type is checked first because toString() would also convert other types, turning a
    // number 5 into "5" and hiding a wrong answer.
    if (result.value().typeId() != QMetaType::QString) {
        *error = QStringLiteral("the RSA plug-in answered without a text");
        co_return std::nullopt;
    }
    co_return result.value().toString();
}

}  // namespace app
