// Build settings of the app (data/settings.json beside the app module), each overridable at run
// time by an environment variable, so that tests and local runs can point the app elsewhere.
#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace app {

struct AppSettings {
    QString restHost;              // TELMORA_REST_HOST, "host[:port]" of the REST server
    QString signalHost;            // TELMORA_SIGNAL_HOST
    int signalPort = 8086;         // TELMORA_SIGNAL_PORT
    QString trustedCaFile;         // TELMORA_TRUSTED_CA_FILE, an extra CA for the local servers
    QString keyContainerFile;      // TELMORA_KEY_CONTAINER_FILE, Base64 PKCS#12 text
    QString keyContainerPassword;  // TELMORA_KEY_CONTAINER_PASSWORD
    QString companyName;           // package information
    QString productName;
    QString packageVersion;
    QString webSite;             // the public web site, an absolute web address
    QString socialAccount;       // the official social-account handle
    QString registrationNumber;  // the site registration number
    // TELMORA_ICE_TRANSPORT_POLICY, the peer connections' "iceTransportPolicy": "all" (any
    // candidate) or "relay" (only TURN relays carry a session); another value keeps "all".
    QString iceTransportPolicy = QStringLiteral("all");
    // TELMORA_MEDIA_TEST_SOURCES ("true"): cameras and microphones are replaced by the media
    // plug-in's generated picture and tone, for machines without capture devices.
    bool mediaTestSources = false;

    using EnvLookup = std::function<std::optional<QString>(const char* name)>;

    // Reads the settings file's JSON text and applies the environment overrides. Null, with the
    // reason in *error, when the text is not a JSON object.
    static std::optional<AppSettings> parse(const QByteArray& fileContent, const EnvLookup& env,
                                            QString* error);
    // parse() on the file at path with the process environment.
    static std::optional<AppSettings> load(const QString& path, QString* error);
};

}  // namespace app
