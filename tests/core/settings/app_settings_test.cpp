/*
 * Checks how the app's settings are built from the text of a JSON file and a function that looks
 * up environment variables. A variable that is set takes the place of the file's value, and the
 * value chosen is then validated. A bad value for a single setting gives its default and parsing
 * still succeeds; only content that isn't a JSON object gives no settings, along with a reason.
 * The tests pass their own lookup, so the environment they run in has no effect.
 */
#include <gtest/gtest.h>

#include <map>

#include "app/core/settings/AppSettings.h"

namespace {

using app::AppSettings;

// The port is written as a text here, and parsing turns it into a number.
const QByteArray kFile = R"({
  "restHost": "localhost:8443", "signalHost": "localhost", "signalPort": "8086",
  "trustedCaFile": "/keys/ca.pem", "keyContainerFile": "keys/app.p12.b64",
  "keyContainerPassword": "pw", "companyName": "com.telmora.dorvel",
  "productName": "telmora_remote", "packageVersion": "2.0.1+201", "iceTransportPolicy": "relay"
})";

// The lambda keeps its own copy of the map, so it stays usable after this function returns. An
// unknown name gives nothing, which is different from a variable set to an empty text.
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
    EXPECT_EQ(settings->iceTransportPolicy, "relay");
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
    // No variable was given for this one, so overriding its neighbours leaves the file's value
    // alone.
    EXPECT_EQ(settings->signalHost, "localhost");
}

// The four values are below the valid range, above its end at 65535, not a number, and empty. None
// of them makes parsing fail.
TEST(AppSettings, BadPortKeepsTheDefault) {
    QString error;
    for (const char* port : {"0", "70000", "abc", ""}) {
        const auto settings =
            AppSettings::parse(kFile, env({{"TELMORA_SIGNAL_PORT", port}}), &error);
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->signalPort, 8086) << port;
    }
}

// One row: the two sources that apply together and the policy that must come out.
struct PolicyCase {
    const char* file;  // the settings file's value; nullptr: no key
    const char* env;   // TELMORA_ICE_TRANSPORT_POLICY; nullptr: not set
    const char* expected;
};

class IceTransportPolicySetting : public testing::TestWithParam<PolicyCase> {};

TEST_P(IceTransportPolicySetting, TakesOnlyAllOrRelay) {
    const PolicyCase& c = GetParam();
    QByteArray file = "{}";
    if (c.file) {
        // The value goes between the quotes as it is, without escaping, so a row must not contain
        // a quote or a backslash.
        file = QByteArray(R"({"iceTransportPolicy": ")") + c.file + "\"}";
    }
    std::map<std::string, QString> variables;
    // A null leaves the variable out and "" sets it to an empty text. With "relay" in the file,
    // the first gives "relay" and the second "all".
    if (c.env) {
        variables["TELMORA_ICE_TRANSPORT_POLICY"] = QString::fromUtf8(c.env);
    }
    QString error;
    const auto settings = AppSettings::parse(file, env(variables), &error);
    ASSERT_TRUE(settings) << error.toStdString();
    EXPECT_EQ(settings->iceTransportPolicy, c.expected);
}

// The last two rows show that a bad variable doesn't fall back to the file: the file says "relay",
// yet an empty variable, or "relay " with a trailing space, gives the default "all".
INSTANTIATE_TEST_SUITE_P(
    Table, IceTransportPolicySetting,
    testing::Values(PolicyCase{nullptr, nullptr, "all"}, PolicyCase{"relay", nullptr, "relay"},
                    PolicyCase{"all", nullptr, "all"}, PolicyCase{"all", "relay", "relay"},
                    PolicyCase{"relay", "all", "all"},
                    // Bad values keep the default, as a bad port does; the names are exact.
                    PolicyCase{"RELAY", nullptr, "all"}, PolicyCase{"none", nullptr, "all"},
                    PolicyCase{"relay", "", "all"}, PolicyCase{"relay", "relay ", "all"}));

// "[]" parses but isn't an object, "{oops" doesn't parse, and the last one is empty. Each must
// leave a reason in its own new error string, so a message from an earlier round can't hide a
// missing one.
TEST(AppSettings, NotAnObjectIsAnError) {
    for (const QByteArray& content : {QByteArray("[]"), QByteArray("{oops"), QByteArray()}) {
        QString error;
        EXPECT_FALSE(AppSettings::parse(content, env({}), &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

}  // namespace

// Only "true" and "1" switch the sources on; "yes" doesn't. The variable can also switch them off:
// "false" wins over "true" in the file.
TEST(MediaTestSourcesSetting, OnOnlyWhenAskedFor) {
    QString error;
    const struct {
        const char* file;
        const char* env;
        bool expected;
    } cases[] = {{"{}", nullptr, false},
                 {R"({"mediaTestSources": "true"})", nullptr, true},
                 {"{}", "1", true},
                 {R"({"mediaTestSources": "true"})", "false", false},
                 {"{}", "yes", false}};
    for (const auto& c : cases) {
        std::map<std::string, QString> variables;
        if (c.env) {
            variables["TELMORA_MEDIA_TEST_SOURCES"] = QString::fromUtf8(c.env);
        }
        const auto settings = AppSettings::parse(c.file, env(variables), &error);
        ASSERT_TRUE(settings) << error.toStdString();
        EXPECT_EQ(settings->mediaTestSources, c.expected)
            << c.file << " / " << (c.env ? c.env : "-");
    }
}
