// Use records (one per use of a remote-session feature) with their list answer, and the version
// information of the upgrade check.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "app/core/models/Envelope.h"
#include "app/core/models/RecordFields.h"

namespace app {

// One use of a remote-session feature.
struct UseRecord {
    std::optional<std::int64_t> id;
    std::optional<std::string> createdAt;
    std::optional<std::string> updatedAt;
    std::optional<std::int64_t> uid;
    std::optional<std::string> fromConnId;  // the controlling side
    std::optional<std::string> toConnId;    // the controlled side
    std::optional<std::string> module;
    std::optional<std::string> note;
    // An absent status is distinct from 0, and a held 0 still makes the optional test true.
    std::optional<std::int64_t> status;

    // All nine keys are written every time, null where absent. Their order here is the order of
    // writing, so moving a descriptor changes the JSON while moving a member does not.
    static constexpr auto fields() {
        return std::make_tuple(
            field("ID", &UseRecord::id), field("CreatedAt", &UseRecord::createdAt),
            field("UpdatedAt", &UseRecord::updatedAt), field("uid", &UseRecord::uid),
            field("fromConnId", &UseRecord::fromConnId), field("toConnId", &UseRecord::toConnId),
            field("module", &UseRecord::module), field("note", &UseRecord::note),
            field("status", &UseRecord::status));
    }
    // Includes id and the timestamps, so two uses with otherwise equal content still compare
    // unequal if those differ.
    bool operator==(const UseRecord&) const = default;
};

using UseRecordListData = PagedList<UseRecord>;
using UseRecordListResponse = Envelope<UseRecordListData>;

// The newest version the server offers. "versionCode" is a text on the wire, never a number.
struct UpgradeVersionInfo {
    std::optional<std::int64_t> id;
    std::optional<std::string> createdAt;
    std::optional<std::string> updatedAt;
    std::optional<std::string> appName;
    std::optional<bool> isDev;
    // Testing the optional only tells whether the key was given; an explicit false would pass as
    // well, so look at the contained value.
    std::optional<bool> isForce;  // the upgrade is mandatory
    std::optional<std::string> title;
    std::optional<std::string> content;
    std::optional<std::string> os;
    std::optional<std::string> arch;
    std::optional<std::string> versionName;
    // A JSON number such as 120 fails the whole answer with "data.upgradeVersion.versionCode:
    // expected text". Comparing two codes as texts is not numeric either: "9" sorts after "10".
    std::optional<std::string> versionCode;
    std::optional<std::string> fileName;
    // Taken as any text; neither length nor digits are checked on reading.
    std::optional<std::string> md5;  // digest of the download
    std::optional<std::string> downloadUrl;

    // Every member needs its descriptor here, because a forgotten one would stay absent after each
    // read without an error.
    static constexpr auto fields() {
        return std::make_tuple(field("ID", &UpgradeVersionInfo::id),
                               field("CreatedAt", &UpgradeVersionInfo::createdAt),
                               field("UpdatedAt", &UpgradeVersionInfo::updatedAt),
                               field("appName", &UpgradeVersionInfo::appName),
                               field("isDev", &UpgradeVersionInfo::isDev),
                               field("isForce", &UpgradeVersionInfo::isForce),
                               field("title", &UpgradeVersionInfo::title),
                               field("content", &UpgradeVersionInfo::content),
                               field("os", &UpgradeVersionInfo::os),
                               field("arch", &UpgradeVersionInfo::arch),
                               field("versionName", &UpgradeVersionInfo::versionName),
                               field("versionCode", &UpgradeVersionInfo::versionCode),
                               field("fileName", &UpgradeVersionInfo::fileName),
                               field("md5", &UpgradeVersionInfo::md5),
                               field("downloadUrl", &UpgradeVersionInfo::downloadUrl));
    }
    bool operator==(const UpgradeVersionInfo&) const = default;
};

// The "data" of the version check.
struct UpgradeVersionData {
    // Absent when the key is missing or null, and the read still succeeds, so a valid answer may
    // carry no version at all.
    std::optional<UpgradeVersionInfo> upgradeVersion;

    // Without a version the written object is empty instead of holding a null.
    static constexpr auto fields() {
        return std::make_tuple(
            field("upgradeVersion", &UpgradeVersionData::upgradeVersion, kOnlyWhenPresent));
    }
    bool operator==(const UpgradeVersionData&) const = default;
};

using UpgradeVersionResponse = Envelope<UpgradeVersionData>;

}  // namespace app
