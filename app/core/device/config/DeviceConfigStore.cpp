/*
 * Keeps one JSON map in the preferences in encrypted form. Saving goes from map to JSON text to
 * cipher text to preferences, and loading takes the same path backwards, each step ending the task
 * when it fails. The preferences are written only after encryption has succeeded, so an earlier
 * failure leaves the stored value untouched. The crypto and preferences objects are held by
 * reference and must outlive the store and its running tasks.
 */
#include "app/core/device/config/DeviceConfigStore.h"

#include "app/core/crypto/AppCrypto.h"
#include "app/core/json/BoundedJson.h"
#include "app/core/logging/AppLog.h"

namespace app {

DeviceConfigStore::DeviceConfigStore(AppCrypto& crypto, PrefsHelper& prefs)
    : crypto_(crypto), prefs_(prefs) {}

QCoro::Task<bool> DeviceConfigStore::saveDeviceConfig(Json config) {
    if (!config.is_object()) {
        AppLog::logger().error("device config: not saved, the value is not a map");
        co_return false;
    }
    std::string text;
    try {
        text = config.dump();
    } catch (const Json::exception& exception) {
        // Texts that are not valid UTF-8 cannot be written as JSON.
        AppLog::logger().error("device config: not saved, cannot encode it: {}", exception.what());
        co_return false;
    }
    // Asking for the reason keeps AppCrypto from logging it too, so a failure gives one log line.
    QString reason;
    const std::optional<QString> cipherText =
        co_await crypto_.encrypt(QString::fromStdString(text), &reason);
    if (!cipherText) {
        AppLog::logger().error("device config: not saved, encryption failed: {}",
                               reason.toStdString());
        co_return false;
    }
    // The preferences log their own write failures.
    co_return prefs_.setString(prefs_keys::kDeviceConfig, cipherText->toStdString());
}

QCoro::Task<std::optional<Json>> DeviceConfigStore::loadDeviceConfig() {
    const std::optional<std::string> cipherText = prefs_.getString(prefs_keys::kDeviceConfig);
    // Having nothing stored is an ordinary case and is not logged.
    if (!cipherText) {
        co_return std::nullopt;
    }
    QString reason;
    const std::optional<QString> text =
        co_await crypto_.decrypt(QString::fromStdString(*cipherText), &reason);
    if (!text) {
        AppLog::logger().error("device config: the stored value does not decrypt: {}",
                               reason.toStdString());
        co_return std::nullopt;
    }
    BoundedJson config = parseBoundedJson(text->toUtf8());
    // Also catches a failed parse, whose value is discarded and thus no object. The log tells them
    // apart: "[1]" parses and gets no suffix, broken text gets ": not JSON".
    if (!config.value.is_object()) {
        AppLog::logger().error("device config: the stored value is not a JSON map{}",
                               config.ok() ? "" : ": " + config.faultText());
        co_return std::nullopt;
    }
    co_return std::move(config.value);
}

}  // namespace app
