// The encrypted device record in the preferences, through the real RSA channel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/core/device/config/DeviceConfigStore.h"
#include "app/core/logging/AppLog.h"
#include "app/core/prefs/PrefsHelper.h"
#include "plugins/rsa/rsa_ops.h"
#include "tests/core/crypto/CryptoFixture.h"
#include "tests/core/crypto/ErrorLogCounter.h"

namespace {

using app::Json;
using rsatest::sharedIdentity;
using testing::HasSubstr;
using testing::Not;

// A device record as the server registers it: 19 keys in the server's order, some null.
Json deviceRecord() {
    // The key order matters because tests compare dump() texts. The nulls and the non-ASCII alias
    // check that neither gets lost on the way through encryption.
    return Json::parse(R"({
        "ID": 40213,
        "uuid": "6f1c2a9e-0d3b-4c8e-9a57-1b2f3e4d5c6a",
        "CreatedAt": "2024-05-01T08:15:30.123Z",
        "UpdatedAt": "2024-06-11T19:02:07.456Z",
        "DeletedAt": null,
        "connId": "482 913 075",
        "connPwd": "Xq7-pL2!",
        "cryptConnPwd": "c2VjcmV0LWNvbm5lY3Rpb24tcGFzc3dvcmQtYmxvYg==",
        "hostname": "office-pc",
        "platform": "linux",
        "systemVersion": "Ubuntu 22.04.4 LTS",
        "status": 1,
        "userId": null,
        "alias": "办公室电脑",
        "macAddress": "00:1a:2b:3c:4d:5e",
        "appVersion": "2.0.1",
        "online": true,
        "remark": null,
        "lastLoginAt": null
    })");
}

// No key pair is loaded here: each test calls loadKeyPair() itself, because
// FailedSaveStoresNothing needs the state before it.
class DeviceConfigStoreTest : public tmtest::CryptoFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(directory_.isValid());
        prefs_ = openPrefs();
        ASSERT_NE(prefs_, nullptr);
        store_ = std::make_unique<app::DeviceConfigStore>(crypto_, *prefs_);
    }

    // Each call opens the same file, so a second call sees what an earlier instance wrote to disk.
    // A function that returns a value cannot use ASSERT, so callers check for null themselves.
    std::unique_ptr<app::PrefsHelper> openPrefs() const {
        QString error;
        auto prefs = app::PrefsHelper::open(directory_.filePath("prefs.json"), &error);
        EXPECT_NE(prefs, nullptr) << error.toStdString();
        return prefs;
    }

    // Reads the raw preference past the store, so tests see the encrypted text and not the decoded
    // record.
    std::optional<std::string> stored() const {
        return prefs_->getString(app::prefs_keys::kDeviceConfig);
    }

    // Members are destroyed in reverse order: the store goes before the preferences it was built
    // on, and the folder is removed last.
    QTemporaryDir directory_;
    std::unique_ptr<app::PrefsHelper> prefs_;
    std::unique_ptr<app::DeviceConfigStore> store_;
};

TEST_F(DeviceConfigStoreTest, RoundTripKeepsEveryValueNullsAndKeyOrder) {
    loadKeyPair();
    const Json record = deviceRecord();
    ASSERT_EQ(record.size(), 19u);
    ASSERT_TRUE(tmtest::await(store_->saveDeviceConfig(record)));

    const auto loaded = tmtest::await(store_->loadDeviceConfig());
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->dump(), record.dump());  // same keys, values and order
    EXPECT_TRUE(loaded->at("DeletedAt").is_null());

    // The same record comes back from the file, through a store that starts afresh.
    const auto reopened = openPrefs();
    // prefs_ is still open at this point, so this part passes only if the save had reached the
    // file by the time it reported success.
    ASSERT_NE(reopened, nullptr);
    app::DeviceConfigStore freshStore(crypto_, *reopened);
    const auto reloaded = tmtest::await(freshStore.loadDeviceConfig());
    ASSERT_TRUE(reloaded.has_value());
    EXPECT_EQ(reloaded->dump(), record.dump());
}

TEST_F(DeviceConfigStoreTest, StoredTextIsTheEncryptedCompactJson) {
    loadKeyPair();
    ASSERT_TRUE(tmtest::await(store_->saveDeviceConfig(deviceRecord())));
    const auto text = stored();
    ASSERT_TRUE(text.has_value());
    EXPECT_THAT(*text, Not(HasSubstr("connPwd")));
    EXPECT_THAT(*text, Not(HasSubstr("Xq7-pL2!")));
    // With exceptions switched off, parse() returns a discarded value for text that is not JSON,
    // which is the expected outcome here.
    EXPECT_TRUE(Json::parse(*text, nullptr, false).is_discarded());

    const auto cipher = rsaops::decodeBase64(*text, false);
    ASSERT_TRUE(cipher.has_value());
    // RSA output comes in blocks of the key's size, and the record is too long for one OAEP block.
    // With a 256-byte key, for example, the cipher text must be at least 512 bytes, so this test
    // also covers splitting and joining blocks.
    EXPECT_GE(cipher->size(), 2 * sharedIdentity().keyBytes());  // more than one RSA block
    const auto plain = rsaops::decryptOaep(*text, sharedIdentity().privateKeyPem());
    ASSERT_TRUE(plain.ok()) << plain.error();
    // Compared byte for byte with dump() without indentation, so added white space or a changed
    // key order would fail.
    EXPECT_EQ(plain.value(), deviceRecord().dump());
    EXPECT_THAT(plain.value(), HasSubstr(R"({"ID":40213,"uuid":")"));
}

TEST_F(DeviceConfigStoreTest, NothingStoredGivesNothingQuietly) {
    loadKeyPair();
    // Created after the keys are loaded, so only messages from the load itself are counted. A
    // missing record is a normal state and must not be logged as an error.
    tmtest::ErrorLogCounter log(app::AppLog::logger());
    EXPECT_FALSE(tmtest::await(store_->loadDeviceConfig()).has_value());
    EXPECT_EQ(log.errors(), 0u);
}

TEST_F(DeviceConfigStoreTest, UnreadableStoredValueGivesNothingAndLogsOneError) {
    loadKeyPair();
    const std::string publicKey = sharedIdentity().publicKeyPem();
    const std::string validCipher = rsaops::encryptOaep(deviceRecord().dump(), publicKey).value();
    std::string damaged = *rsaops::decodeBase64(validCipher, false);
    // Flips a single bit and keeps the length, so the text is still valid Base64 of the right size
    // and the failure has to come from decrypting the block.
    damaged[300] = static_cast<char>(damaged[300] ^ 0x40);

    struct Case {
        const char* name;
        std::string storedText;
    };
    // The first four texts fail before any plain text is available: bad encoding, a size that is
    // no whole number of blocks (300 bytes against 256-byte blocks, say), or a broken block. The
    // last three decrypt correctly but do not hold a JSON object, and the store must refuse them
    // just the same.
    const Case cases[] = {
        {"garbage", "definitely not a cipher text"},
        {"plain JSON", deviceRecord().dump()},
        {"wrong length", rsaops::encodeBase64(std::string(300, 'a'))},
        {"damaged block", rsaops::encodeBase64(damaged)},
        {"decrypts to no JSON", rsaops::encryptOaep("{not json", publicKey).value()},
        {"decrypts to a list", rsaops::encryptOaep(R"([1,2,3])", publicKey).value()},
        {"decrypts to a text", rsaops::encryptOaep(R"("ID")", publicKey).value()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(prefs_->setString(app::prefs_keys::kDeviceConfig, c.storedText));
        // A new counter for each case starts at zero and takes its sink off the logger at the end
        // of the pass, so one case's error is not counted in the next.
        tmtest::ErrorLogCounter log(app::AppLog::logger());
        EXPECT_FALSE(tmtest::await(store_->loadDeviceConfig()).has_value());
        EXPECT_EQ(log.errors(), 1u);
    }
}

// A save that fails must leave the earlier value in place, neither cleared nor half replaced.
TEST_F(DeviceConfigStoreTest, FailedSaveStoresNothing) {
    const std::string previous = "previous cipher text";
    ASSERT_TRUE(prefs_->setString(app::prefs_keys::kDeviceConfig, previous));
    // Without a key pair there is nothing to encrypt with.
    EXPECT_FALSE(tmtest::await(store_->saveDeviceConfig(deviceRecord())));
    EXPECT_EQ(stored(), previous);

    // From here on encryption would work, so each refusal below is caused by the value itself.
    loadKeyPair();
    Json notUtf8 = deviceRecord();
    // The byte 0xff never occurs in valid UTF-8, and dump() throws on it by default. The save has
    // to report false and not let the exception out.
    notUtf8["hostname"] = std::string("bad \xff byte");
    // Three values that are not objects (a list, a text and null), then an object that cannot be
    // written as JSON text.
    const Json values[] = {Json::array({1, 2}), Json("text"), Json(), notUtf8};
    for (const auto& value : values) {
        SCOPED_TRACE(value.type_name());
        EXPECT_FALSE(tmtest::await(store_->saveDeviceConfig(value)));
        EXPECT_EQ(stored(), previous);
    }
}

TEST_F(DeviceConfigStoreTest, SaveFailsWhenThePreferencesCannotBeWritten) {
    loadKeyPair();
    // A regular file where the preferences folder should be: not writable even for root.
    QFile blocker(directory_.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    auto prefs = app::PrefsHelper::open(directory_.filePath("blocker/prefs.json"), &error);
    // Opening succeeds although the path can never be written; the problem shows only when
    // something is saved.
    ASSERT_NE(prefs, nullptr) << error.toStdString();
    app::DeviceConfigStore store(crypto_, *prefs);

    EXPECT_FALSE(tmtest::await(store.saveDeviceConfig(deviceRecord())));
    // The value must not linger in memory after the failed write, or the running app would see a
    // record that is gone after a restart.
    EXPECT_FALSE(prefs->getString(app::prefs_keys::kDeviceConfig).has_value());
}

}  // namespace
