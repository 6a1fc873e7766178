/*
 * Turns folder entries and listings into JSON and back. The readers check one key at a time and
 * stop at the first that is missing or of the wrong kind, passing its error up, so a caller gets
 * either a complete record or a reason. A listing reads its entries through the entry reader and
 * writes them through the entry writer. What either writer produces has the keys its reader asks
 * for, so the two sides must change together.
 */
#include "app/session/files/browse/FileEntry.h"

#include <limits>

namespace app {

JsonRead<FileEntry> FileEntry::fromJson(const Json& json) {
    using Read = JsonRead<FileEntry>;
    JsonRead<QString> path = readText(json, "path");
    if (!path) {
        return Read::failed(path.error);
    }
    JsonRead<qint64> entryType = readInteger(json, "entry_type");
    if (!entryType) {
        return Read::failed(entryType.error);
    }
    // The JSON number is 64 bits wide while the field is an int. Without this check the cast below
    // could turn one kind into another: 4294967298 would become 2, a folder.
    if (*entryType.value < std::numeric_limits<int>::min() ||
        *entryType.value > std::numeric_limits<int>::max()) {
        return Read::failed(QStringLiteral("\"entry_type\" is out of range"));
    }
    JsonRead<qint64> modifiedTime = readInteger(json, "modified_time");
    if (!modifiedTime) {
        return Read::failed(modifiedTime.error);
    }
    JsonRead<QString> name = readText(json, "name");
    if (!name) {
        return Read::failed(name.error);
    }
    JsonRead<qint64> size = readInteger(json, "size");
    if (!size) {
        return Read::failed(size.error);
    }
    FileEntry entry;
    entry.entryType = int(*entryType.value);
    entry.modifiedTime = *modifiedTime.value;
    entry.name = std::move(*name.value);
    entry.path = std::move(*path.value);
    entry.size = *size.value;
    return {std::move(entry), {}};
}

Json FileEntry::toJson() const {
    Json json = Json::object();
    json["name"] = name.toStdString();
    json["path"] = path.toStdString();
    json["entry_type"] = entryType;
    json["modified_time"] = modifiedTime;
    json["size"] = size;
    return json;
}

QVariantList DirectoryListing::entryValues() const {
    QVariantList values;
    values.reserve(entries.size());
    for (const FileEntry& entry : entries) {
        values.append(QVariant::fromValue(entry));
    }
    return values;
}

JsonRead<DirectoryListing> DirectoryListing::fromJson(const Json& json) {
    using Read = JsonRead<DirectoryListing>;
    JsonRead<QString> path = readText(json, "path");
    if (!path) {
        return Read::failed(path.error);
    }
    // The value is checked and dropped. toJson writes 0 under the same key to satisfy this check.
    if (JsonRead<qint64> id = readInteger(json, "id"); !id) {
        return Read::failed(id.error);
    }
    const auto entries = json.find("entries");
    if (entries == json.end() || entries->is_null()) {
        return Read::failed(QStringLiteral("\"entries\" is missing"));
    }
    if (!entries->is_array()) {
        return Read::failed(QStringLiteral("\"entries\" is not an array"));
    }
    DirectoryListing listing;
    listing.path = std::move(*path.value);
    listing.entries.reserve(qsizetype(entries->size()));
    // One bad entry rejects the whole listing. The index in the error counts from zero, so "entry
    // 2" is the third one.
    for (std::size_t i = 0; i < entries->size(); ++i) {
        JsonRead<FileEntry> entry = FileEntry::fromJson((*entries)[i]);
        if (!entry) {
            return Read::failed(QStringLiteral("entry %1: %2").arg(i).arg(entry.error));
        }
        listing.entries.append(std::move(*entry.value));
    }
    return {std::move(listing), {}};
}

Json DirectoryListing::toJson() const {
    Json list = Json::array();
    for (const FileEntry& entry : entries) {
        list.push_back(entry.toJson());
    }
    Json json = Json::object();
    json["path"] = path.toStdString();
    json["id"] = 0;
    json["entries"] = std::move(list);
    return json;
}

}  // namespace app
