/*
 * Builds the settings from JSON text, letting an environment variable win over the file wherever a
 * setting names one. load() reads the file and gives parse() a lookup over the process
 * environment; parse() itself touches neither, so it can run on made-up input. Plain texts are
 * copied through a table, while the port, the transport policy and the test-source switch are
 * checked one by one. Content that is not a JSON object fails the whole read, but an unusable port
 * or policy just leaves the default.
 */
#include "app/core/settings/AppSettings.h"

#include <QFile>
#include <cstdlib>

#include "app/core/json/BoundedJson.h"
#include "app/core/json/JsonFields.h"

namespace app {

namespace {

struct TextSetting {
    const char* key;
    const char* env;
    QString AppSettings::*field;
};

// A row joins a JSON key, its environment variable and the member that receives the text. A null
// variable name means that only the file can set the value.
constexpr TextSetting kTextSettings[] = {
    {"restHost", "TELMORA_REST_HOST", &AppSettings::restHost},
    {"signalHost", "TELMORA_SIGNAL_HOST", &AppSettings::signalHost},
    {"trustedCaFile", "TELMORA_TRUSTED_CA_FILE", &AppSettings::trustedCaFile},
    {"keyContainerFile", "TELMORA_KEY_CONTAINER_FILE", &AppSettings::keyContainerFile},
    {"keyContainerPassword", "TELMORA_KEY_CONTAINER_PASSWORD", &AppSettings::keyContainerPassword},
    {"companyName", nullptr, &AppSettings::companyName},
    {"productName", nullptr, &AppSettings::productName},
    {"packageVersion", nullptr, &AppSettings::packageVersion},
    {"webSite", nullptr, &AppSettings::webSite},
    {"socialAccount", nullptr, &AppSettings::socialAccount},
    {"registrationNumber", nullptr, &AppSettings::registrationNumber},
};

}  // namespace

std::optional<AppSettings> AppSettings::parse(const QByteArray& fileContent, const EnvLookup& env,
                                              QString* error) {
    const BoundedJson read = parseBoundedJson(fileContent);
    const auto& document = read.value;
    if (!document.is_object()) {
        *error = QStringLiteral("the settings file is not a JSON object");
        return std::nullopt;
    }
    // A variable that is set but empty still wins over the file, since only an absent one falls
    // through. A key found in neither place gives the empty text.
    auto text = [&](const char* key, const char* envName) -> QString {
        if (envName) {
            if (auto value = env(envName)) {
                return *value;
            }
        }
        return textField(document, key).value_or(QString());
    };
    AppSettings settings;
    for (const TextSetting& setting : kTextSettings) {
        settings.*setting.field = text(setting.key, setting.env);
    }
    bool numeric = false;
    const int port = text("signalPort", "TELMORA_SIGNAL_PORT").toInt(&numeric);
    // Empty or non-numeric text leaves numeric false, so the default 8086 stays; "0" and "70000"
    // parse but are out of range and keep it too.
    if (numeric && port > 0 && port < 65536) {
        settings.signalPort = port;
    }
    const QString policy = text("iceTransportPolicy", "TELMORA_ICE_TRANSPORT_POLICY");
    if (policy == QLatin1String("all") || policy == QLatin1String("relay")) {
        settings.iceTransportPolicy = policy;
    }
    const QString testSources = text("mediaTestSources", "TELMORA_MEDIA_TEST_SOURCES");
    settings.mediaTestSources =
        testSources == QLatin1String("true") || testSources == QLatin1String("1");
    return settings;
}

std::optional<AppSettings> AppSettings::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the settings %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return parse(
        file.readAll(),
        [](const char* name) -> std::optional<QString> {
            const char* value = std::getenv(name);
            if (!value) {
                return std::nullopt;
            }
            return QString::fromUtf8(value);
        },
        error);
}

}  // namespace app
