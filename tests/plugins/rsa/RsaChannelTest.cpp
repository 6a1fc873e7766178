// The RSA channel on a messenger: argument handling and answers of every method.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QVariantMap>
#include <optional>

#include "plugins/rsa/rsa_channel.h"
#include "plugins/rsa/rsa_ops.h"
#include "plugins/rsa/rsa_plugin.h"
#include "telmora/engine_context.h"
#include "telmora/messenger.h"
#include "tests/plugins/rsa/TestIdentity.h"
#include "tests/support/qt_wait.h"

namespace {

using rsatest::ContainerCiphers;
using rsatest::sharedIdentity;
using testing::HasSubstr;

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// The reply arrives through a callback, so this waits until it has come and returns it. If none
// comes before the wait gives up, the caller gets a failure saying so, not an empty optional, and
// its own assertion then reports the text.
telmora::MethodResult call(telmora::Messenger& messenger, const QString& method,
                           const QVariant& arguments) {
    std::optional<telmora::MethodResult> answer;
    messenger.invokeMethod(QStringLiteral(kRsaChannel), method, arguments,
                           [&answer](const telmora::MethodResult& result) { answer = result; });
    if (!tmtest::waitUntil([&answer] { return answer.has_value(); })) {
        return telmora::MethodResult::failure(QStringLiteral("test: no answer"));
    }
    return *answer;
}

// Each test gets a fresh messenger with the channel registered on it, while the key pair comes
// from the shared identity, so results of the channel can be compared with calls made straight to
// rsaops.
class RsaChannelTest : public testing::Test {
protected:
    void SetUp() override { registerRsaChannel(messenger_); }

    telmora::MethodResult call(const QString& method, const QVariantMap& arguments) {
        // The leading :: is needed: inside the class the plain name finds only this two-argument
        // member, which hides the free function.
        return ::call(messenger_, method, arguments);
    }

    telmora::Messenger messenger_;
    const QString publicKey_ = q(sharedIdentity().publicKeyPem());
    const QString privateKey_ = q(sharedIdentity().privateKeyPem());
};

TEST_F(RsaChannelTest, ImportAnswersThePemTexts) {
    const QString container =
        q(rsatest::base64Lines(sharedIdentity().pkcs12("pw", ContainerCiphers::Modern), 76, "\n"));
    const auto result = call(QStringLiteral("importPkcs12"),
                             {{"container", container}, {"password", QStringLiteral("pw")}});
    ASSERT_TRUE(result.ok()) << result.error().message.toStdString();
    // The PEM texts are compared as whole strings, so an import that gave an equivalent key in
    // another encoding or line layout would fail here.
    const QVariantMap keys = result.value().toMap();
    EXPECT_EQ(keys.value("privateKey").toString(), privateKey_);
    EXPECT_EQ(keys.value("publicKey").toString(), publicKey_);
    EXPECT_EQ(keys.value("certificate").toString(), q(sharedIdentity().certificatePem()));

    // A PKCS#12 file carries a MAC keyed from the password, so a wrong password shows up as a
    // failed integrity check. The expected words are OpenSSL's own, passed on in the message.
    const auto wrong = call(QStringLiteral("importPkcs12"),
                            {{"container", container}, {"password", QStringLiteral("nope")}});
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error().code, "rsa_error");
    EXPECT_THAT(wrong.error().message.toStdString(), HasSubstr("mac verify failure"));
}

TEST_F(RsaChannelTest, SignedTextVerifiesAndAChangedTextDoesNot) {
    const QString text = QStringLiteral("sign me: 签名");
    const auto signature =
        call(QStringLiteral("signPss"), {{"text", text}, {"privateKey", privateKey_}});
    ASSERT_TRUE(signature.ok()) << signature.error().message.toStdString();
    // toString() would quietly convert other types, so the type of the answer is checked before
    // its value is used.
    ASSERT_EQ(signature.value().typeId(), QMetaType::QString);
    // Signed over the UTF-8 bytes of the text.
    EXPECT_TRUE(rsaops::verifyPss(text.toStdString(), signature.value().toString().toStdString(),
                                  sharedIdentity().publicKeyPem()));

    // The second candidate differs from the signed text in its last character only, and both are
    // 15 bytes in UTF-8 (9 for the Latin part, 3 for each Chinese character), so length cannot
    // give the change away.
    for (const QString& candidate : {text, QStringLiteral("sign me: 签字")}) {
        const auto verified = call(
            QStringLiteral("verifyPss"),
            {{"text", candidate}, {"signature", signature.value()}, {"publicKey", publicKey_}});
        // A signature that does not match is still a successful call: the answer is the boolean
        // false, not an error.
        ASSERT_TRUE(verified.ok());
        ASSERT_EQ(verified.value().typeId(), QMetaType::Bool);
        EXPECT_EQ(verified.value().toBool(), candidate == text);
    }
}

TEST_F(RsaChannelTest, EncryptedTextDecryptsToTheSameText) {
    // Five characters of 13 UTF-8 bytes, 60 times, make 780 bytes. A single OAEP block holds at
    // most 470 bytes even with a 4096-bit key and SHA-1, so for keys up to that size the text
    // cannot pass as one block.
    const QString text = QString::fromUtf8("设备配置 ").repeated(60);
    const auto cipher =
        call(QStringLiteral("encryptOaep"), {{"text", text}, {"publicKey", publicKey_}});
    ASSERT_TRUE(cipher.ok()) << cipher.error().message.toStdString();
    const auto plain = call(QStringLiteral("decryptOaep"),
                            {{"cipher", cipher.value()}, {"privateKey", privateKey_}});
    ASSERT_TRUE(plain.ok()) << plain.error().message.toStdString();
    EXPECT_EQ(plain.value().toString(), text);

    const auto broken = call(QStringLiteral("decryptOaep"),
                             {{"cipher", QStringLiteral("garbage")}, {"privateKey", privateKey_}});
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().code, "rsa_error");
    EXPECT_FALSE(broken.error().message.isEmpty());
}

TEST_F(RsaChannelTest, MissingOrNonTextArgumentsAreRsaErrors) {
    const QString container = q(rsaops::encodeBase64("x"));
    // Each row is a complete call, with the method's name stored beside its arguments. The other
    // values need only be text: the error must name the argument that was spoilt, so the types
    // have to be checked before any key or container is parsed.
    const QVariantMap complete[] = {
        {{"method", "importPkcs12"}, {"container", container}, {"password", "p"}},
        {{"method", "signPss"}, {"text", "t"}, {"privateKey", privateKey_}},
        {{"method", "verifyPss"}, {"text", "t"}, {"signature", "AAAA"}, {"publicKey", publicKey_}},
        {{"method", "encryptOaep"}, {"text", "t"}, {"publicKey", publicKey_}},
        {{"method", "decryptOaep"}, {"cipher", "AAAA"}, {"privateKey", privateKey_}},
    };
    for (const QVariantMap& arguments : complete) {
        const QString method = arguments.value("method").toString();
        for (const QString& key : arguments.keys()) {
            if (key == "method") {
                continue;
            }
            // The invalid QVariant stands for leaving the key out, and 42 for a value that is
            // present but not text. QVariant could turn 42 into "42", so the handler must look at
            // the type and not just convert. With 11 arguments in the table this makes 22 calls.
            for (const QVariant& replacement : {QVariant(), QVariant(42)}) {
                SCOPED_TRACE((method + " without text " + key).toStdString());
                QVariantMap broken = arguments;
                // The name is only the table's label and must not travel as an argument.
                broken.remove("method");
                if (replacement.isValid()) {
                    broken.insert(key, replacement);
                } else {
                    broken.remove(key);
                }
                const auto result = call(method, broken);
                ASSERT_FALSE(result.ok());
                EXPECT_EQ(result.error().code, "rsa_error");
                EXPECT_THAT(result.error().message.toStdString(), HasSubstr(key.toStdString()));
            }
        }
    }
    // Arguments that are no map at all must also give an error answer. The fixture's helper
    // accepts only a map, hence the free function.
    const auto noMap = ::call(messenger_, QStringLiteral("signPss"), QStringLiteral("just text"));
    ASSERT_FALSE(noMap.ok());
    EXPECT_EQ(noMap.error().code, "rsa_error");
}

TEST_F(RsaChannelTest, UnknownMethodIsNotImplemented) {
    // Part of a real name, a real name in other case and an empty name: method names must match
    // exactly, and a miss is reported as not implemented, which is distinct from rsa_error.
    for (const char* method : {"decrypt", "SIGNPSS", ""}) {
        SCOPED_TRACE(method);
        EXPECT_TRUE(call(QString::fromLatin1(method), {{"text", "t"}}).isNotImplemented());
    }
}

TEST(RsaPluginTest, RegistrarEntryPointServesTheChannelOnTheEngineMessenger) {
    telmora::Messenger messenger;
    telmora::EngineContext context(&messenger, nullptr, nullptr, QDir(), {});
    telmora::PluginRegistrar registrar(QStringLiteral(kRsaPluginName), &context);
    // Checked first, so that the handler found later can only have come from the plugin's entry
    // point.
    ASSERT_FALSE(messenger.hasHandler(QStringLiteral(kRsaChannel)));

    // The entry point takes an opaque handle, so the registrar's address is cast to that type.
    RsaPluginRegisterWithRegistrar(reinterpret_cast<TmPluginRegistrarRef>(&registrar));

    ASSERT_TRUE(messenger.hasHandler(QStringLiteral(kRsaChannel)));
    const auto cipher = call(messenger, QStringLiteral("encryptOaep"),
                             QVariantMap{{"text", "via the registrar"},
                                         {"publicKey", q(sharedIdentity().publicKeyPem())}});
    ASSERT_TRUE(cipher.ok()) << cipher.error().message.toStdString();
    // Decrypting with rsaops directly, not through the channel, shows that the channel's cipher
    // text is in the form rsaops itself reads.
    EXPECT_EQ(rsaops::decryptOaep(cipher.value().toString().toStdString(),
                                  sharedIdentity().privateKeyPem())
                  .value(),
              "via the registrar");
}

}  // namespace
