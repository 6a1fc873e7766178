#include <gtest/gtest.h>

#include <map>

#include "app/core/settings/AppSettings.h"

namespace {

using app::AppSettings;

const QByteArray kFile = R"({
  "restHost": "localhost:8443", "signalHost": "localhost", "signalPort": "8086",
  "trustedCaFile": "/keys/ca.pem", "keyContainerFile": "keys/app.p12.b64",
  "keyContainerPassword": "pw", "companyName": "com.telmora.dorvel",
  "productName": "telmora_remote", "packageVersion": "2.0.1+201"
})";

AppSettings::EnvLookup env(std::map<std::string, QString> values) {
    return [values](const char* name) -> std::optional<QString> {
        auto it = values.find(name);
        if (it == values.end()) {
            return std::nullopt;
        }
        return it->second;
    };
}

TEST(AppSettings, ReadsEveryKey) {
    QString error;
    const auto settings = AppSettings::parse(kFile, env({}), &error);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->restHost, "localhost:8443");
    EXPECT_EQ(settings->signalHost, "localhost");
    EXPECT_EQ(settings->signalPort, 8086);
    EXPECT_EQ(settings->trustedCaFile, "/keys/ca.pem");
    EXPECT_EQ(settings->keyContainerFile, "keys/app.p12.b64");
    EXPECT_EQ(settings->keyContainerPassword, "pw");
    EXPECT_EQ(settings->companyName, "com.telmora.dorvel");
    EXPECT_EQ(settings->productName, "telmora_remote");
    EXPECT_EQ(settings->packageVersion, "2.0.1+201");
}

TEST(AppSettings, EnvironmentOverridesTheFile) {
    QString error;
    const auto settings = AppSettings::parse(kFile,
                                             env({{"TELMORA_REST_HOST", "127.0.0.1:9443"},
                                                  {"TELMORA_SIGNAL_PORT", "9086"},
                                                  {"TELMORA_KEY_CONTAINER_PASSWORD", "other"}}),
                                             &error);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->restHost, "127.0.0.1:9443");
    EXPECT_EQ(settings->signalPort, 9086);
    EXPECT_EQ(settings->keyContainerPassword, "other");
    EXPECT_EQ(settings->signalHost, "localhost");
}

TEST(AppSettings, BadPortKeepsTheDefault) {
    QString error;
    for (const char* port : {"0", "70000", "abc", ""}) {
        const auto settings =
            AppSettings::parse(kFile, env({{"TELMORA_SIGNAL_PORT", port}}), &error);
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->signalPort, 8086) << port;
    }
}

TEST(AppSettings, NotAnObjectIsAnError) {
    for (const QByteArray& content : {QByteArray("[]"), QByteArray("{oops"), QByteArray()}) {
        QString error;
        EXPECT_FALSE(AppSettings::parse(content, env({}), &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

}  // namespace
