// The preferences store: one JSON file of key -> text in the per-user application-data folder,
// written atomically and readable by its owner only (it holds the login token).
//
// Values go through setJson/getJson as JSON text, so maps, lists, texts and flags all travel the
// same way; "device_config" is the one key kept as plain text (getString/setString).
#pragma once

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/core/json/Json.h"

namespace app {

namespace prefs_keys {
inline constexpr const char* kLoginData = "login_data";
inline constexpr const char* kAccountPw = "account_pw";
inline constexpr const char* kDeviceConfig = "device_config";
inline constexpr const char* kDevicePermission = "device_permission";
inline constexpr const char* kShowPrivacyDialog = "showPrivacyDialog";
inline constexpr const char* kShowUpgradeDialog = "showUpgradeDialog";
inline constexpr const char* kShowStartServerWarning = "showStartTMServerWarning";
}  // namespace prefs_keys

class PrefsHelper {
public:
    static constexpr const char* kFileName = "shared_preferences.json";

    // Opens the store file (a missing file is an empty store). Null, with the reason in *error,
    // when the file exists but cannot be read or is not a JSON object of texts.
    static std::unique_ptr<PrefsHelper> open(const QString& filePath, QString* error);

    const QString& filePath() const { return filePath_; }

    // Stores the value's JSON text. False when the file could not be written (the value is then
    // not kept in memory either).
    bool setJson(const std::string& key, const Json& value);
    // The decoded value, or nothing when the key is absent. A stored text that is not JSON is
    // logged and read as absent.
    std::optional<Json> getJson(const std::string& key) const;
    // getJson narrowed to a map or a text; another type is logged and read as absent.
    std::optional<Json> getJsonObject(const std::string& key) const;
    std::optional<std::string> getJsonString(const std::string& key) const;

    // Plain text, without the JSON layer.
    bool setString(const std::string& key, const std::string& text);
    std::optional<std::string> getString(const std::string& key) const;

    bool remove(const std::string& key);
    bool removeLoginData() { return remove(prefs_keys::kLoginData); }

private:
    explicit PrefsHelper(QString filePath) : filePath_(std::move(filePath)) {}
    bool write(const std::map<std::string, std::string>& values) const;
    bool commit(std::map<std::string, std::string> values);

    QString filePath_;
    std::map<std::string, std::string> values_;
};

}  // namespace app
