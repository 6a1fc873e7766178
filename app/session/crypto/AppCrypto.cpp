#include "app/session/crypto/AppCrypto.h"

#include <QVariantMap>

#include "app/core/logging/AppLog.h"
#include "app/core/platform/ChannelCall.h"
#include "plugins/rsa/rsa_plugin.h"

namespace app {

namespace {

const QString kChannel = QStringLiteral(kRsaChannel);

QString describe(const telmora::MethodResult& result) {
    const auto& error = result.error();
    return error.message.isEmpty() ? error.code : error.code + QStringLiteral(": ") + error.message;
}

QString noKeyPair() { return QStringLiteral("no app key pair is loaded"); }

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

QCoro::Task<bool> AppCrypto::loadAppKeyPair(QString containerBase64, QString password,
                                            QString* error) {
    const telmora::MethodResult result = co_await callChannel(
        messenger_, kChannel, QStringLiteral("importPkcs12"),
        QVariantMap{{QStringLiteral("container"), containerBase64},
                    {QStringLiteral("password"), password}});
    QString reason;
    if (!result.ok()) {
        reason = describe(result);
    } else {
        const QVariantMap keys = result.value().toMap();
        AppKeyPair pair{keys.value(QStringLiteral("publicKey")).toString(),
                        keys.value(QStringLiteral("privateKey")).toString()};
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
    QString reason;
    std::optional<QString> signature;
    if (!keyPair_) {
        reason = noKeyPair();
    } else {
        signature = co_await callForText(
            QStringLiteral("signPss"),
            {{QStringLiteral("text"), text}, {QStringLiteral("privateKey"), keyPair_->privateKey}},
            &reason);
    }
    if (!signature) {
        report("signing", reason, nullptr);
    }
    co_return signature;
}

QCoro::Task<std::optional<QString>> AppCrypto::encrypt(QString text, QString* error) {
    QString reason;
    std::optional<QString> cipherText;
    if (!keyPair_) {
        reason = noKeyPair();
    } else {
        cipherText = co_await callForText(
            QStringLiteral("encryptOaep"),
            {{QStringLiteral("text"), text}, {QStringLiteral("publicKey"), keyPair_->publicKey}},
            &reason);
    }
    if (!cipherText) {
        report("encryption", reason, error);
    }
    co_return cipherText;
}

QCoro::Task<std::optional<QString>> AppCrypto::decrypt(QString cipherText, QString* error) {
    QString reason;
    std::optional<QString> text;
    if (!keyPair_) {
        reason = noKeyPair();
    } else {
        text = co_await callForText(QStringLiteral("decryptOaep"),
                                    {{QStringLiteral("cipher"), cipherText},
                                     {QStringLiteral("privateKey"), keyPair_->privateKey}},
                                    &reason);
    }
    if (!text) {
        report("decryption", reason, error);
    }
    co_return text;
}

QCoro::Task<std::optional<QString>> AppCrypto::callForText(QString method, QVariantMap arguments,
                                                           QString* error) {
    const telmora::MethodResult result =
        co_await callChannel(messenger_, kChannel, std::move(method), std::move(arguments));
    if (!result.ok()) {
        *error = describe(result);
        co_return std::nullopt;
    }
    if (result.value().typeId() != QMetaType::QString) {
        *error = QStringLiteral("the RSA plug-in answered without a text");
        co_return std::nullopt;
    }
    co_return result.value().toString();
}

}  // namespace app
