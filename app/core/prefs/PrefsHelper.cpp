/*
 * Keeps a map of texts in memory and mirrors it to one JSON file. open() fills the map, reads are
 * served from it, and each change copies the map, edits the copy and passes it to commit(), which
 * writes the whole file before replacing the map. A failed write therefore leaves memory as it
 * was. The JSON getters build on getString() and parse the stored text again at each call.
 */
#include "app/core/prefs/PrefsHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "app/core/json/BoundedJson.h"
#include "app/core/logging/AppLog.h"

namespace app {

std::unique_ptr<PrefsHelper> PrefsHelper::open(const QString& filePath, QString* error) {
    // The constructor is private, so std::make_unique cannot reach it and the object is created
    // with new.
    std::unique_ptr<PrefsHelper> helper(new PrefsHelper(filePath));
    QFile file(filePath);
    // A missing file is not created here; the first successful change writes it.
    if (!file.exists()) {
        return helper;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(filePath, file.errorString());
        return nullptr;
    }
    const QByteArray content = file.readAll();
    const BoundedJson read = parseBoundedJson(content);
    const Json& document = read.value;
    // This covers both text that did not parse and valid JSON of another type, such as a list;
    // only the first adds the parser's fault text to the message.
    if (!document.is_object()) {
        *error = QStringLiteral("%1 is not a preferences file%2")
                     .arg(filePath, read.ok() ? QString()
                                              : QStringLiteral(": ") +
                                                    QString::fromStdString(read.faultText()));
        return nullptr;
    }
    for (const auto& [key, value] : document.items()) {
        // A skipped entry is also lost from the file at the next change, since write() saves only
        // what is in values_.
        if (value.is_string()) {
            helper->values_[key] = value.get<std::string>();
        } else {
            AppLog::logger().warn("preferences: ignoring the non-text value of {}", key);
        }
    }
    // Files from before the owner-only rule are tightened on first open.
    QFile::setPermissions(filePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return helper;
}

// Replaces the whole file with the given map and leaves values_ alone, so commit() can decide
// afterwards whether the new map counts.
bool PrefsHelper::write(const std::map<std::string, std::string>& values) const {
    const QFileInfo info(filePath_);
    QDir().mkpath(info.absolutePath());
    // The execute bit on a folder is the right to enter it; without it the owner could not reach
    // the file inside.
    QFile::setPermissions(info.absolutePath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Json document = Json::object();
    for (const auto& [key, value] : values) {
        document[key] = value;
    }
    // QSaveFile writes to a temporary file and puts it in place of the real one at commit(), so a
    // failure on the way leaves the earlier content intact.
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly)) {
        AppLog::logger().error("preferences: cannot write {}: {}", filePath_.toStdString(),
                               file.errorString().toStdString());
        return false;
    }
    // Owner-only before any content is written: the file holds the login token.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const std::string text = document.dump(2);
    file.write(text.data(), static_cast<qint64>(text.size()));
    // An error during write() also makes commit() fail, so this one test covers both steps.
    if (!file.commit()) {
        AppLog::logger().error("preferences: cannot write {}: {}", filePath_.toStdString(),
                               file.errorString().toStdString());
        return false;
    }
    return true;
}

// Memory changes only after the file has been written; the other order would let readers see a
// value that is gone after a restart.
bool PrefsHelper::commit(std::map<std::string, std::string> values) {
    if (!write(values)) {
        return false;
    }
    values_ = std::move(values);
    return true;
}

bool PrefsHelper::setJson(const std::string& key, const Json& value) {
    // Text gains JSON quotes here: the text abc is stored as "abc" with its quotes, and
    // getJsonString() takes them off again. A key written this way should not be read with
    // getString().
    return setString(key, value.dump());
}

std::optional<Json> PrefsHelper::getJson(const std::string& key) const {
    const auto text = getString(key);
    if (!text) {
        return std::nullopt;
    }
    BoundedJson value = parseBoundedJson(*text);
    if (!value.ok()) {
        AppLog::logger().error("preferences: the value of {} is {}; read as absent", key,
                               value.faultText());
        return std::nullopt;
    }
    // The explicit move is needed because a member of a local is returned, which would otherwise
    // be copied.
    return std::move(value.value);
}

std::optional<Json> PrefsHelper::getJsonObject(const std::string& key) const {
    auto value = getJson(key);
    if (value && !value->is_object()) {
        AppLog::logger().error("preferences: the value of {} is not a map; read as absent", key);
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> PrefsHelper::getJsonString(const std::string& key) const {
    auto value = getJson(key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        AppLog::logger().error("preferences: the value of {} is not a text; read as absent", key);
        return std::nullopt;
    }
    return value->get<std::string>();
}

bool PrefsHelper::setString(const std::string& key, const std::string& text) {
    auto values = values_;
    values[key] = text;
    return commit(std::move(values));
}

std::optional<std::string> PrefsHelper::getString(const std::string& key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return it->second;
}

bool PrefsHelper::remove(const std::string& key) {
    // Removing an absent key already has the wanted result, so it succeeds without rewriting the
    // file.
    if (!values_.count(key)) {
        return true;
    }
    auto values = values_;
    values.erase(key);
    return commit(std::move(values));
}

}  // namespace app
