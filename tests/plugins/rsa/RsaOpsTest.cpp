// The RSA operations against plain OpenSSL: what they produce is checked with independently set
// up OpenSSL calls (TestIdentity), not only by running them backwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <openssl/rsa.h>

#include "plugins/rsa/rsa_ops.h"
#include "tests/plugins/rsa/TestIdentity.h"

namespace {

using rsatest::ContainerCiphers;
using rsatest::sharedIdentity;
using rsatest::TestIdentity;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

constexpr const char* kPassword = "correct horse 42";

std::string repeat(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

std::string decoded(std::string_view base64) {
    const auto bytes = rsaops::decodeBase64(base64, false);
    EXPECT_TRUE(bytes.has_value()) << "not Base64: " << base64;
    return bytes.value_or(std::string());
}

std::string flipByte(std::string bytes, std::size_t index) {
    bytes[index] = static_cast<char>(bytes[index] ^ 0x01);
    return bytes;
}

// --- Base64 ------------------------------------------------------------------------------------

TEST(Base64Test, DecodesOnlyCanonicalStandardBase64) {
    struct Case {
        const char* input;
        bool ignoreWhitespace;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"", false, ""},
        {"QQ==", false, "A"},
        {"QUI=", false, "AB"},
        {"QUJD", false, "ABC"},
        {"////", false, "\xff\xff\xff"},
        {"QU\r\nJD\n", true, "ABC"},
        {" QUJD\t", true, "ABC"},
        {"QU\nJD", false, std::nullopt},  // line breaks only where allowed
        {"QUJ", false, std::nullopt},     // not a whole group
        {"QQ=A", false, std::nullopt},    // padding inside
        {"Q===", false, std::nullopt},    // too much padding
        {"QR==", false, std::nullopt},    // bits left over by the padding are not zero
        {"QU-_", false, std::nullopt},    // URL alphabet
        {"QU*D", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("input \"") + c.input + "\"");
        EXPECT_EQ(rsaops::decodeBase64(c.input, c.ignoreWhitespace), c.expected);
    }
}

TEST(Base64Test, EncodesOnOneLineAndRoundTripsEveryByte) {
    std::string allBytes;
    for (int value = 0; value < 256; ++value) {
        allBytes.push_back(static_cast<char>(value));
    }
    EXPECT_EQ(rsaops::encodeBase64("AB"), "QUI=");
    const std::string encoded = rsaops::encodeBase64(allBytes);
    EXPECT_EQ(encoded.find('\n'), std::string::npos);
    EXPECT_EQ(rsaops::decodeBase64(encoded, false), allBytes);
}

// --- PKCS#12 -----------------------------------------------------------------------------------

TEST(Pkcs12ImportTest, ReadsTheKeyPairAndCertificateWhateverTheLineLayout) {
    const TestIdentity& identity = sharedIdentity();
    const std::string der = identity.pkcs12(kPassword, ContainerCiphers::Modern);
    struct Layout {
        const char* name;
        std::string base64;
    };
    const Layout layouts[] = {
        {"one line", rsatest::base64Lines(der, 1'000'000, "")},
        {"76 columns, LF", rsatest::base64Lines(der, 76, "\n")},
        {"64 columns, CRLF, final break", rsatest::base64Lines(der, 64, "\r\n") + "\r\n"},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const auto result = rsaops::importPkcs12(layout.base64, kPassword);
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result.value().privateKeyPem, identity.privateKeyPem());
        EXPECT_EQ(result.value().publicKeyPem, identity.publicKeyPem());
        EXPECT_EQ(result.value().certificatePem, identity.certificatePem());
        EXPECT_THAT(result.value().privateKeyPem, HasSubstr("-----BEGIN PRIVATE KEY-----"));
        EXPECT_THAT(result.value().publicKeyPem, HasSubstr("-----BEGIN PUBLIC KEY-----"));
    }
}

TEST(Pkcs12ImportTest, WrongPasswordIsRefusedWithTheReason) {
    const std::string der = sharedIdentity().pkcs12(kPassword, ContainerCiphers::Modern);
    for (const char* password : {"correct horse 43", "", "CORRECT HORSE 42"}) {
        SCOPED_TRACE(password);
        const auto result = rsaops::importPkcs12(rsatest::base64Lines(der, 76, "\n"), password);
        EXPECT_FALSE(result.ok());
        EXPECT_THAT(result.error(), HasSubstr("mac verify failure"));
    }
}

TEST(Pkcs12ImportTest, EmptyPasswordOpensAContainerMadeWithoutOne) {
    const std::string base64 =
        rsatest::base64Lines(sharedIdentity().pkcs12("", ContainerCiphers::Modern), 76, "\n");
    const auto opened = rsaops::importPkcs12(base64, "");
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(opened.value().privateKeyPem, sharedIdentity().privateKeyPem());
    EXPECT_FALSE(rsaops::importPkcs12(base64, "anything").ok());
}

TEST(Pkcs12ImportTest, GarbageIsRefused) {
    const std::string der = sharedIdentity().pkcs12(kPassword, ContainerCiphers::Modern);
    const std::string cases[] = {
        "", "this is not base64!", rsaops::encodeBase64("hello, container"),
        rsaops::encodeBase64(der.substr(0, der.size() / 2)),  // truncated
    };
    for (const auto& base64 : cases) {
        SCOPED_TRACE(base64.substr(0, 40));
        const auto result = rsaops::importPkcs12(base64, kPassword);
        EXPECT_FALSE(result.ok());
        EXPECT_THAT(result.error(), Not(IsEmpty()));
    }
}

// --- RSA-PSS -----------------------------------------------------------------------------------

constexpr std::string_view kSignedText = "GET /api/device?id=42 Grüße 世界";

TEST(PssSignatureTest, UsesSha256WithTheLargestSaltOverTheUtf8Text) {
    const TestIdentity& identity = sharedIdentity();
    const auto signature = rsaops::signPss(kSignedText, identity.privateKeyPem());
    ASSERT_TRUE(signature.ok()) << signature.error();
    const std::string bytes = decoded(signature.value());
    ASSERT_EQ(bytes.size(), identity.keyBytes());
    const int largestSalt = static_cast<int>(identity.keyBytes()) - 32 - 2;
    EXPECT_TRUE(identity.verifyPss(kSignedText, bytes, largestSalt));
    EXPECT_FALSE(identity.verifyPss(kSignedText, bytes, 32));
}

TEST(PssSignatureTest, VerificationFailsOnAnyChange) {
    const TestIdentity& identity = sharedIdentity();
    const TestIdentity otherKey = TestIdentity::generate(1024);
    const std::string signature = rsaops::signPss(kSignedText, identity.privateKeyPem()).value();
    const std::string bytes = decoded(signature);
    std::string oneCharacterChanged(kSignedText);
    oneCharacterChanged[oneCharacterChanged.find('4')] = '5';

    struct Case {
        const char* name;
        std::string text;
        std::string signature;
        std::string publicKey;
        bool valid;
    };
    const std::string text(kSignedText);
    const std::string publicKey = identity.publicKeyPem();
    const Case cases[] = {
        {"untouched", text, signature, publicKey, true},
        {"one character of the text changed", oneCharacterChanged, signature, publicKey, false},
        {"text longer", text + " ", signature, publicKey, false},
        {"first signature byte changed", text, rsaops::encodeBase64(flipByte(bytes, 0)), publicKey,
         false},
        {"last signature byte changed", text,
         rsaops::encodeBase64(flipByte(bytes, bytes.size() - 1)), publicKey, false},
        {"signature truncated", text, rsaops::encodeBase64(bytes.substr(1)), publicKey, false},
        {"signature not Base64", text, "%" + signature.substr(1), publicKey, false},
        {"signature empty", text, "", publicKey, false},
        {"another key", text, signature, otherKey.publicKeyPem(), false},
        {"no key", text, signature, "not a key", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rsaops::verifyPss(c.text, c.signature, c.publicKey), c.valid);
    }
}

TEST(PssSignatureTest, VerificationAcceptsAnySaltLength) {
    const TestIdentity& identity = sharedIdentity();
    for (const int salt : {0, 20, 32, RSA_PSS_SALTLEN_MAX}) {
        SCOPED_TRACE(salt);
        const std::string signature = identity.signPss(kSignedText, salt);
        EXPECT_TRUE(rsaops::verifyPss(kSignedText, rsaops::encodeBase64(signature),
                                      identity.publicKeyPem()));
    }
}

TEST(PssSignatureTest, ReadsPkcs1PemKeysToo) {
    const TestIdentity& identity = sharedIdentity();
    ASSERT_THAT(identity.pkcs1PrivateKeyPem(), HasSubstr("BEGIN RSA PRIVATE KEY"));
    ASSERT_THAT(identity.pkcs1PublicKeyPem(), HasSubstr("BEGIN RSA PUBLIC KEY"));
    const auto signature = rsaops::signPss(kSignedText, identity.pkcs1PrivateKeyPem());
    ASSERT_TRUE(signature.ok()) << signature.error();
    EXPECT_TRUE(rsaops::verifyPss(kSignedText, signature.value(), identity.pkcs1PublicKeyPem()));
}

TEST(PssSignatureTest, SigningWithoutAUsablePrivateKeyIsAnError) {
    for (const std::string& key : {std::string(), std::string("-----BEGIN PRIVATE KEY-----\nAA\n"),
                                   sharedIdentity().publicKeyPem()}) {
        SCOPED_TRACE(key);
        const auto result = rsaops::signPss(kSignedText, key);
        EXPECT_FALSE(result.ok());
        EXPECT_THAT(result.error(), Not(IsEmpty()));
    }
}

// --- RSA-OAEP ----------------------------------------------------------------------------------

// 2048-bit key: 256-byte blocks holding 190 bytes of text each.
constexpr std::size_t kBlock = 256;
constexpr std::size_t kChunk = 190;

TEST(OaepTest, ChunkSizeLeavesRoomForTwoSha256DigestsAndTwoBytes) {
    EXPECT_EQ(rsaops::oaepChunkSize(256), kChunk);
    EXPECT_EQ(rsaops::oaepChunkSize(512), 446u);
    EXPECT_EQ(rsaops::oaepChunkSize(66), 0u);
}

TEST(OaepTest, EachChunkIsItsOwnBlockInOrder) {
    const TestIdentity& identity = sharedIdentity();
    ASSERT_EQ(identity.keyBytes(), kBlock);
    // Chinese characters take three bytes, so 190-byte chunks end inside characters.
    const std::string chinese = repeat("远程桌面连接，", 48);
    ASSERT_GE(chinese.size(), 1000u);
    struct Case {
        const char* name;
        std::string text;
        std::size_t blocks;
    };
    const Case cases[] = {
        {"empty", "", 1},
        {"short", "hello", 1},
        {"exactly one block", std::string(kChunk, 'x'), 1},
        {"one byte more than a block", std::string(kChunk, 'x') + "y", 2},
        {"exactly two blocks", repeat("0123456789", 38), 2},
        {"1000+ bytes of Chinese", chinese, (chinese.size() + kChunk - 1) / kChunk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cipher = rsaops::encryptOaep(c.text, identity.publicKeyPem());
        ASSERT_TRUE(cipher.ok()) << cipher.error();
        const std::string bytes = decoded(cipher.value());
        ASSERT_EQ(bytes.size(), c.blocks * kBlock);
        for (std::size_t block = 0; block < c.blocks; ++block) {
            EXPECT_EQ(identity.decryptOaepBlock(bytes.substr(block * kBlock, kBlock)),
                      c.text.substr(block * kChunk, kChunk))
                << "block " << block;
        }
        const auto text = rsaops::decryptOaep(cipher.value(), identity.privateKeyPem());
        ASSERT_TRUE(text.ok()) << text.error();
        EXPECT_EQ(text.value(), c.text);
    }
}

TEST(OaepTest, DecryptsBlocksEncryptedElsewhere) {
    const TestIdentity& identity = sharedIdentity();
    const std::string text = repeat("Ünïcødé → ", 40);
    std::string cipher;
    for (std::size_t start = 0; start < text.size(); start += kChunk) {
        cipher += identity.encryptOaepBlock(text.substr(start, kChunk));
    }
    const auto result =
        rsaops::decryptOaep(rsaops::encodeBase64(cipher), identity.pkcs1PrivateKeyPem());
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), text);
}

TEST(OaepTest, BrokenCipherTextIsAnErrorNeverAPartialText) {
    const TestIdentity& identity = sharedIdentity();
    const TestIdentity smallKey = TestIdentity::generate(1024);
    const std::string text(kChunk + 10, 'z');
    const std::string cipher = rsaops::encryptOaep(text, identity.publicKeyPem()).value();
    const std::string bytes = decoded(cipher);
    ASSERT_EQ(bytes.size(), 2 * kBlock);
    // Two 128-byte blocks of the small key: the right length for one block of ours.
    const std::string otherKeyCipher =
        rsaops::encryptOaep(std::string(100, 'q'), smallKey.publicKeyPem()).value();
    ASSERT_EQ(decoded(otherKeyCipher).size(), kBlock);

    struct Case {
        const char* name;
        std::string cipher;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "not a positive multiple"},
        {"not Base64", "@@@@" + cipher.substr(4), "not Base64"},
        {"line break inside", cipher.substr(0, 76) + "\n" + cipher.substr(76), "not Base64"},
        {"truncated", rsaops::encodeBase64(bytes.substr(0, bytes.size() - 3)),
         "not a positive multiple"},
        {"one byte too many", rsaops::encodeBase64(bytes + "x"), "not a positive multiple"},
        {"wrong length", rsaops::encodeBase64(std::string(100, 'a')), "not a positive multiple"},
        {"second block damaged", rsaops::encodeBase64(flipByte(bytes, kBlock + 7)), "block 2 of 2"},
        {"first block damaged", rsaops::encodeBase64(flipByte(bytes, 3)), "block 1 of 2"},
        {"made for another key", otherKeyCipher, "block 1 of 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = rsaops::decryptOaep(c.cipher, identity.privateKeyPem());
        EXPECT_FALSE(result.ok());
        EXPECT_THAT(result.error(), HasSubstr(c.reason));
    }
}

TEST(OaepTest, UnusableKeysAreErrors) {
    const std::string cipher = rsaops::encryptOaep("text", sharedIdentity().publicKeyPem()).value();
    EXPECT_FALSE(rsaops::encryptOaep("text", "").ok());
    EXPECT_FALSE(rsaops::encryptOaep("text", "-----BEGIN PUBLIC KEY-----\n").ok());
    EXPECT_FALSE(rsaops::decryptOaep(cipher, "").ok());
    EXPECT_FALSE(rsaops::decryptOaep(cipher, sharedIdentity().publicKeyPem()).ok());

    const auto tooSmall = rsaops::encryptOaep("text", TestIdentity::generate(512).publicKeyPem());
    EXPECT_FALSE(tooSmall.ok());
    EXPECT_THAT(tooSmall.error(), HasSubstr("too small"));
}

}  // namespace
