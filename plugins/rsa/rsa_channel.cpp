/*
 * Answers the RSA method calls of a messenger by handing their text arguments to rsaops and its
 * results back. handleCall() looks the method up in a table; the handler reads its arguments
 * through readArguments(), runs one operation and replies. A call gets a single answer, so a
 * handler whose arguments are incomplete returns without replying: readArguments() has done so
 * already. Failures that are reported share one error code and differ in the message.
 */
#include "plugins/rsa/rsa_channel.h"

#include <QString>
#include <QVariantMap>
#include <optional>
#include <string>

#include "plugins/rsa/rsa_ops.h"
#include "plugins/rsa/rsa_plugin.h"
#include "telmora/messenger.h"

namespace {

const QString kErrorCode = QStringLiteral("rsa_error");

// The UTF-8 bytes of a text argument, or nothing when the argument is absent or not a text.
std::optional<std::string> textArgument(const telmora::MethodCall& call, const char* key) {
    const QVariant value = call.argument(QString::fromLatin1(key));
    // The type is checked, not converted: a number counts as missing, while an empty text is a
    // valid argument.
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString().toStdString();
}

void answerMissing(const telmora::Reply& reply, const char* key) {
    reply.error(
        kErrorCode,
        QStringLiteral("the text argument \"%1\" is missing").arg(QString::fromLatin1(key)));
}

void answerFailure(const telmora::Reply& reply, const std::string& reason) {
    reply.error(kErrorCode, QString::fromStdString(reason));
}

void answerText(const telmora::Reply& reply, const rsaops::Result<std::string>& result) {
    if (result) {
        reply.success(QString::fromStdString(result.value()));
    } else {
        answerFailure(reply, result.error());
    }
}

// Reads the named text arguments in order; answers the call and returns false on the first
// missing one.
template <std::size_t N>
bool readArguments(const telmora::MethodCall& call, const telmora::Reply& reply,
                   const char* const (&keys)[N], std::string (&values)[N]) {
    // N comes from both arrays, so a handler whose key list and value array differ in length does
    // not compile.
    for (std::size_t i = 0; i < N; ++i) {
        auto value = textArgument(call, keys[i]);
        if (!value) {
            answerMissing(reply, keys[i]);
            return false;
        }
        values[i] = std::move(*value);
    }
    return true;
}

void importPkcs12(const telmora::MethodCall& call, const telmora::Reply& reply) {
    std::string args[2];
    if (!readArguments(call, reply, {"container", "password"}, args)) {
        return;
    }
    const auto result = rsaops::importPkcs12(args[0], args[1]);
    if (!result) {
        answerFailure(reply, result.error());
        return;
    }
    // A certificate is optional in a container; its entry is sent even when it is empty.
    reply.success(QVariantMap{
        {QStringLiteral("privateKey"), QString::fromStdString(result.value().privateKeyPem)},
        {QStringLiteral("publicKey"), QString::fromStdString(result.value().publicKeyPem)},
        {QStringLiteral("certificate"), QString::fromStdString(result.value().certificatePem)},
    });
}

void signPss(const telmora::MethodCall& call, const telmora::Reply& reply) {
    std::string args[2];
    // The values come in the order of the keys, which must be the parameter order of the
    // operation: swapped texts would still compile.
    if (readArguments(call, reply, {"text", "privateKey"}, args)) {
        answerText(reply, rsaops::signPss(args[0], args[1]));
    }
}

void verifyPss(const telmora::MethodCall& call, const telmora::Reply& reply) {
    std::string args[3];
    if (readArguments(call, reply, {"text", "signature", "publicKey"}, args)) {
        // A signature that does not match is a normal answer, false; so is an unreadable key or
        // signature, for verifyPss() gives no reason.
        reply.success(rsaops::verifyPss(args[0], args[1], args[2]));
    }
}

void encryptOaep(const telmora::MethodCall& call, const telmora::Reply& reply) {
    std::string args[2];
    if (readArguments(call, reply, {"text", "publicKey"}, args)) {
        answerText(reply, rsaops::encryptOaep(args[0], args[1]));
    }
}

void decryptOaep(const telmora::MethodCall& call, const telmora::Reply& reply) {
    std::string args[2];
    if (readArguments(call, reply, {"cipher", "privateKey"}, args)) {
        answerText(reply, rsaops::decryptOaep(args[0], args[1]));
    }
}

void handleCall(const telmora::MethodCall& call, const telmora::Reply& reply) {
    using Handler = void (*)(const telmora::MethodCall&, const telmora::Reply&);
    static constexpr struct {
        const char* name;
        Handler handler;
    } kMethods[] = {
        {"importPkcs12", importPkcs12}, {"signPss", signPss},         {"verifyPss", verifyPss},
        {"encryptOaep", encryptOaep},   {"decryptOaep", decryptOaep},
    };
    // The names are compared with case, and a call that matches none is answered as not
    // implemented.
    for (const auto& method : kMethods) {
        if (call.method == QLatin1String(method.name)) {
            method.handler(call, reply);
            return;
        }
    }
    reply(telmora::MethodResult::notImplemented());
}

}  // namespace

void registerRsaChannel(telmora::Messenger& messenger) {
    messenger.setMethodHandler(QStringLiteral(kRsaChannel), handleCall);
}
