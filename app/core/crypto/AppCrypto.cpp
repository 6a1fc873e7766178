/*
 * Turns key loading, signing, encryption and decryption into calls on the RSA plug-in's channel.
 * loadAppKeyPair fills keyPair_; the other three operations differ only in method name, input key
 * and key half, and all run through callWithKey, which picks the key, and callForText, which makes
 * the call and checks the answer. Until a load has succeeded they end without calling the plug-in.
 */
#include "app/core/crypto/AppCrypto.h"

#include <QVariantMap>

#include "app/core/logging/AppLog.h"
#include "app/core/platform/ChannelCall.h"
#include "plugins/rsa/rsa_plugin.h"

// The argument maps are built in statements of their own: GCC 12 cannot compile a braced
// initializer list inside a co_await expression ("array used as initializer").

namespace app {

namespace {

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

// The object and a given error pointer must outlive the task, since both are used after the wait
// for the plug-in.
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
        const QVariantMap keys = result.value().toMap();
        AppKeyPair pair{keys.value(QStringLiteral("publicKey")).toString(),
                        keys.value(QStringLiteral("privateKey")).toString()};
        // An answer that is no map, or lacks an entry, yields empty strings here, so this one test
        // catches both. keyPair_ is replaced only past it, which keeps the earlier pair after a
        // failed load.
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
    // The null error pointer makes report() write a failure to the log.
    return callWithKey("signing", QStringLiteral("signPss"), QStringLiteral("text"),
                       std::move(text), KeyUse::Private, nullptr);
}

QCoro::Task<std::optional<QString>> AppCrypto::encrypt(QString text, QString* error) {
    return callWithKey("encryption", QStringLiteral("encryptOaep"), QStringLiteral("text"),
                       std::move(text), KeyUse::Public, error);
}

QCoro::Task<std::optional<QString>> AppCrypto::decrypt(QString cipherText, QString* error) {
    return callWithKey("decryption", QStringLiteral("decryptOaep"), QStringLiteral("cipher"),
                       std::move(cipherText), KeyUse::Private, error);
}

// The texts are taken by value so that the coroutine owns them while it is suspended; operation is
// a bare pointer and must stay valid as long, which the string literals passed here do.
QCoro::Task<std::optional<QString>> AppCrypto::callWithKey(const char* operation, QString method,
                                                           QString inputKey, QString input,
                                                           KeyUse keyUse, QString* error) {
    // Starts as the answer for a missing key pair; callForText overwrites it when the call itself
    // fails.
    QString reason = noKeyPairReason();
    std::optional<QString> answer;
    if (keyPair_) {
        QVariantMap arguments;
        arguments.insert(inputKey, input);
        if (keyUse == KeyUse::Private) {
            // The key is copied into the arguments before the wait, so a key pair loaded meanwhile
            // does not affect this call.
            arguments.insert(QStringLiteral("privateKey"), keyPair_->privateKey);
        } else {
            arguments.insert(QStringLiteral("publicKey"), keyPair_->publicKey);
        }
        answer = co_await callForText(method, arguments, &reason);
    }
    if (!answer) {
        report(operation, reason, error);
    }
    co_return answer;
}

QCoro::Task<std::optional<QString>> AppCrypto::callForText(QString method, QVariant arguments,
                                                           QString* error) {
    const QString channel = QStringLiteral(kRsaChannel);
    const telmora::MethodResult result =
        co_await callChannel(messenger_, channel, method, arguments);
    if (!result.ok()) {
        *error = describe(result);
        co_return std::nullopt;
    }
    // The type is tested because toString() also converts other types: a number 5 would pass as
    // the text "5".
    if (result.value().typeId() != QMetaType::QString) {
        *error = QStringLiteral("the RSA plug-in answered without a text");
        co_return std::nullopt;
    }
    co_return result.value().toString();
}

}  // namespace app
