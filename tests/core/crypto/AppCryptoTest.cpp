// The app's key pair and its uses, through the real RSA channel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/core/logging/AppLog.h"
#include "plugins/rsa/rsa_ops.h"
#include "tests/core/crypto/CryptoFixture.h"
#include "tests/core/crypto/ErrorLogCounter.h"

namespace {

using rsatest::sharedIdentity;
using testing::HasSubstr;

// Each test gets its own messenger and AppCrypto, so it starts without a key pair until it calls
// loadKeyPair().
class AppCryptoTest : public tmtest::CryptoFixture {};

TEST_F(AppCryptoTest, LoadKeepsThePublicAndPrivateKeyOfTheContainer) {
    EXPECT_FALSE(crypto_.keyPair().has_value());
    loadKeyPair();
    ASSERT_TRUE(crypto_.keyPair().has_value());
    EXPECT_EQ(crypto_.keyPair()->publicKey.toStdString(), sharedIdentity().publicKeyPem());
    EXPECT_EQ(crypto_.keyPair()->privateKey.toStdString(), sharedIdentity().privateKeyPem());
}

TEST_F(AppCryptoTest, FailedLoadSaysWhyAndLoadsNothing) {
    struct Case {
        const char* name;
        QString container;
        QString password;
        const char* reason;
    };
    // The two rows fail at different steps: a readable container whose integrity check rejects the
    // password, and a text that never becomes a container, because "?" is not in the Base64
    // alphabet. Both must arrive with the channel's rsa_error code.
    const Case cases[] = {
        {"wrong password", containerBase64(), QStringLiteral("wrong"), "mac verify failure"},
        {"garbage", QStringLiteral("garbage?"), QString::fromLatin1(kPassword), "not Base64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(tmtest::await(crypto_.loadAppKeyPair(c.container, c.password, &error)));
        EXPECT_THAT(error.toStdString(), HasSubstr("rsa_error"));
        EXPECT_THAT(error.toStdString(), HasSubstr(c.reason));
        EXPECT_FALSE(crypto_.keyPair().has_value());
    }
}

TEST_F(AppCryptoTest, FailedLoadKeepsThePairLoadedBefore) {
    loadKeyPair();
    QString error;
    // The container is the right one and the password is not, so the load fails late, and the
    // earlier pair may be replaced only once a load succeeds.
    EXPECT_FALSE(
        tmtest::await(crypto_.loadAppKeyPair(containerBase64(), QStringLiteral("wrong"), &error)));
    ASSERT_TRUE(crypto_.keyPair().has_value());
    EXPECT_EQ(crypto_.keyPair()->privateKey.toStdString(), sharedIdentity().privateKeyPem());
}

// A plain TEST, because the fixture's constructor would register the channel. With no handler on
// the messenger, the load must report that and not hang or crash.
TEST(AppCryptoWithoutPluginTest, LoadFailsAsNotImplemented) {
    telmora::Messenger bare;
    app::AppCrypto crypto(&bare);
    QString error;
    EXPECT_FALSE(tmtest::await(
        crypto.loadAppKeyPair(tmtest::CryptoFixture::containerBase64(),
                              QString::fromLatin1(tmtest::CryptoFixture::kPassword), &error)));
    EXPECT_THAT(error.toStdString(), HasSubstr("not implemented"));
    EXPECT_FALSE(crypto.keyPair().has_value());
}

TEST_F(AppCryptoTest, SignatureVerifiesWithThePublicKeyForThatTextOnly) {
    loadKeyPair();
    const QString text = QStringLiteral("timestamp=1700000000&device=42&名字=测试");
    const auto signature = tmtest::await(crypto_.signText(text));
    ASSERT_TRUE(signature.has_value());
    const auto bytes = rsaops::decodeBase64(signature->toStdString(), false);
    ASSERT_TRUE(bytes.has_value());
    // The longest salt PSS has room for: the key's bytes less a 32-byte hash and 2 bytes of
    // framing. A 2048-bit key would give 256 - 32 - 2 = 222.
    const int largestSalt = static_cast<int>(sharedIdentity().keyBytes()) - 32 - 2;
    EXPECT_TRUE(sharedIdentity().verifyPss(text.toStdString(), *bytes, largestSalt));
    // This text differs from the signed one in a single digit of the timestamp, so the same
    // signature must be refused.
    EXPECT_FALSE(sharedIdentity().verifyPss("timestamp=1700000001&device=42&名字=测试", *bytes,
                                            largestSalt));
}

TEST_F(AppCryptoTest, NothingToSignWithGivesNothingAndLogsIt) {
    tmtest::ErrorLogCounter log(app::AppLog::logger());
    // No pair has been loaded. This call passes nowhere to put a reason, so the failure must show
    // as one logged error.
    EXPECT_FALSE(tmtest::await(crypto_.signText(QStringLiteral("text"))).has_value());
    EXPECT_EQ(log.errors(), 1u);
}

TEST_F(AppCryptoTest, EncryptedTextDecryptsBack) {
    loadKeyPair();
    // One copy is 29 bytes in UTF-8, so twenty make 580. That is more than the 256 bytes a single
    // RSA operation handles with a 2048-bit key, so the round trip also covers long text.
    const QString text = QStringLiteral("连接密码 connPwd=Secret! ").repeated(20);
    const auto cipher = tmtest::await(crypto_.encrypt(text));
    ASSERT_TRUE(cipher.has_value());
    EXPECT_FALSE(cipher->contains(QStringLiteral("Secret")));
    // decrypt returns an optional, so a failed decryption compares unequal to the text and fails
    // here.
    EXPECT_EQ(tmtest::await(crypto_.decrypt(*cipher)), text);
}

TEST_F(AppCryptoTest, DecryptionFailureGoesToTheCallerOrElseToTheLog) {
    loadKeyPair();
    tmtest::ErrorLogCounter log(app::AppLog::logger());

    QString reason;
    EXPECT_FALSE(tmtest::await(crypto_.decrypt(QStringLiteral("garbage"), &reason)).has_value());
    EXPECT_THAT(reason.toStdString(), HasSubstr("rsa_error"));
    // The caller took the reason, so nothing is logged. The counter is not reset before the second
    // call, and its total of 1 belongs to that call alone.
    EXPECT_EQ(log.errors(), 0u);

    EXPECT_FALSE(tmtest::await(crypto_.decrypt(QStringLiteral("garbage"))).has_value());
    EXPECT_EQ(log.errors(), 1u);
}

TEST_F(AppCryptoTest, NoKeyPairMeansNoEncryptionEither) {
    QString reason;
    EXPECT_FALSE(tmtest::await(crypto_.encrypt(QStringLiteral("text"), &reason)).has_value());
    EXPECT_THAT(reason.toStdString(), HasSubstr("no app key pair"));
    // Emptied so that the message from encrypt cannot pass for one from decrypt.
    reason.clear();
    // "AAAA" is valid Base64, so the complaint has to be about the missing key pair and not about
    // the text.
    EXPECT_FALSE(tmtest::await(crypto_.decrypt(QStringLiteral("AAAA"), &reason)).has_value());
    EXPECT_THAT(reason.toStdString(), HasSubstr("no app key pair"));
}

}  // namespace
