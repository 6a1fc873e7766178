// Folder entries and listings as they travel between the devices.
#include <gtest/gtest.h>

#include "app/session/files/browse/FileEntry.h"

namespace {

using app::DirectoryListing;
using app::FileEntry;
using app::Json;

// Checks the JSON form of folder entries and listings in both directions. One well-formed entry is
// the starting point: tests parse it afresh, change or remove a key, and hand the result to
// fromJson, which gives back either a value or an error text. Written JSON is compared as dumped
// text, so the order of the keys counts as much as their values.
Json entryJson() {
    return Json::parse(
        R"({"name":"a.txt","path":"/d/a.txt","entry_type":4,"modified_time":1700000000,"size":12})");
}

TEST(FileEntryJson, ReadsAndWritesEveryFieldInOrder) {
    const auto read = FileEntry::fromJson(entryJson());
    ASSERT_TRUE(read) << read.error.toStdString();
    EXPECT_EQ(read.value->name, "a.txt");
    EXPECT_EQ(read.value->path, "/d/a.txt");
    EXPECT_EQ(read.value->entryType, 4);
    EXPECT_EQ(read.value->modifiedTime, 1700000000);
    EXPECT_EQ(read.value->size, 12);
    EXPECT_EQ(read.value->toJson().dump(), entryJson().dump());
}

TEST(FileEntryJson, ANewEntryIsAnEmptyFile) {
    EXPECT_EQ(FileEntry{}.toJson().dump(),
              R"({"name":"","path":"","entry_type":4,"modified_time":0,"size":0})");
}

TEST(FileEntryJson, EveryKeyIsRequiredWithItsExactKind) {
    // A null here means that the key is taken out, and any other value replaces a good one. The
    // kind must match exactly: 4.0 is refused as an entry type though it equals 4, and 1 << 40 is
    // an integer but does not fit in 32 bits.
    const std::pair<const char*, Json> faults[] = {
        {"name", nullptr},
        {"path", nullptr},
        {"entry_type", nullptr},
        {"modified_time", nullptr},
        {"size", nullptr},
        {"name", 5},
        {"path", Json::array()},
        {"entry_type", "4"},
        {"entry_type", 4.0},
        {"modified_time", true},
        {"size", 1.5},
        {"size", "12"},
        {"size", std::uint64_t(1) << 63},  // beyond a signed 64-bit size
        {"entry_type", std::int64_t(1) << 40},
    };
    for (const auto& [key, value] : faults) {
        Json json = entryJson();
        if (value.is_null()) {
            json.erase(key);
        } else {
            // Only this key changes and the other four stay valid, so the refusal can come from
            // nothing else.
            json[key] = value;
        }
        const auto read = FileEntry::fromJson(json);
        EXPECT_FALSE(read) << json.dump();
        // The error has to name the faulty key, so a refusal for some unrelated reason does not
        // pass.
        EXPECT_TRUE(read.error.contains(QString::fromUtf8(key))) << read.error.toStdString();
    }
    {  // a null value counts as missing
        Json json = entryJson();
        json["name"] = nullptr;
        EXPECT_FALSE(FileEntry::fromJson(json));
    }
    EXPECT_FALSE(FileEntry::fromJson(Json::array()));
    EXPECT_FALSE(FileEntry::fromJson(Json("text")));
}

TEST(DirectoryListingJson, ReadsEntriesInOrderAndWritesIdZero) {
    Json second = entryJson();
    second["name"] = "b";
    second["entry_type"] = 2;
    // The inner braces hold two objects, not pairs of a string and a value, so the JSON library
    // builds an array from them.
    const Json json = {{"path", "/d"}, {"id", 7}, {"entries", {entryJson(), second}}};
    const auto read = DirectoryListing::fromJson(json);
    ASSERT_TRUE(read) << read.error.toStdString();
    EXPECT_EQ(read.value->path, "/d");
    ASSERT_EQ(read.value->entries.size(), 2);
    EXPECT_EQ(read.value->entries[0].name, "a.txt");
    EXPECT_EQ(read.value->entries[1].name, "b");
    // The id 7 that was read is not kept: writing gives 0. Assigning to an existing key leaves its
    // position alone, so the texts still compare.
    Json written = json;
    written["id"] = 0;
    EXPECT_EQ(read.value->toJson().dump(), written.dump());
    EXPECT_EQ(DirectoryListing{}.toJson().dump(), R"({"path":"","id":0,"entries":[]})");
}

TEST(DirectoryListingJson, OneFaultRejectsTheWholeListing) {
    Json badEntry = entryJson();
    badEntry.erase("size");
    // Two of the listings start with a good entry and fail on the second, so a partly read list
    // must not come back as a result.
    const Json cases[] = {
        {{"id", 0}, {"entries", Json::array()}},
        {{"path", "/d"}, {"entries", Json::array()}},
        {{"path", "/d"}, {"id", "0"}, {"entries", Json::array()}},
        {{"path", "/d"}, {"id", 0}},
        {{"path", "/d"}, {"id", 0}, {"entries", Json::object()}},
        {{"path", "/d"}, {"id", 0}, {"entries", {entryJson(), badEntry}}},
        {{"path", "/d"}, {"id", 0}, {"entries", {entryJson(), "x"}}},
        Json("listing"),
    };
    for (const Json& json : cases) {
        EXPECT_FALSE(DirectoryListing::fromJson(json)) << json.dump();
    }
}

TEST(DirectoryListingJson, EntriesReachQmlAsValues) {
    DirectoryListing listing;
    listing.entries.append(FileEntry::fromJson(entryJson()).value.value());
    const QVariantList values = listing.entryValues();
    ASSERT_EQ(values.size(), 1);
    // value<FileEntry>() gives a default entry when the variant holds another type, so the name
    // also proves that the type survived.
    EXPECT_EQ(values[0].value<FileEntry>().name, "a.txt");
    EXPECT_EQ(listing.count(), 1);
}

}  // namespace
