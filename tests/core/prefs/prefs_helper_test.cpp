/*
 * Checks a preference store kept as one JSON file, using a temporary folder for each test. Values
 * are written through one instance and read back either by the same one, which shows its state in
 * memory, or by a second one on the same path, which shows what reached the disk. The rest covers
 * how the raw, JSON and typed readers differ, the access modes, and what happens when the file
 * can't be read or written.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/core/prefs/PrefsHelper.h"

namespace {

using app::Json;
using app::PrefsHelper;

// The mask drops the file type bits and keeps the nine permission bits. If stat fails, the
// expectation reports it and the zeroed struct yields mode 0.
mode_t modeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.toLocal8Bit().constData(), &info), 0) << path.toStdString();
    return info.st_mode & 0777;
}

class PrefsTest : public ::testing::Test {
protected:
    // The two folders in between don't exist in a new temporary folder, so the store has to create
    // them itself.
    QString path() const { return dir.filePath("nested/folder/prefs.json"); }
    // Each call makes a new instance over the same path, and the reason for a failure goes into
    // the test's output.
    std::unique_ptr<PrefsHelper> open() {
        QString error;
        auto prefs = PrefsHelper::open(path(), &error);
        EXPECT_TRUE(prefs) << error.toStdString();
        return prefs;
    }
    QTemporaryDir dir;
};

// The inner scope destroys the first instance before the file is opened again, so the values
// compared come from the disk. The table holds look-alikes on purpose: the text "false" must not
// come back as a boolean, and a stored null must read as a present value, unlike an absent key.
TEST_F(PrefsTest, ValuesRoundTripThroughTheFile) {
    const std::vector<std::pair<std::string, Json>> values{
        {"map", Json{{"uid", "u1"}, {"appToken", "t"}, {"isAdmin", false}, {"n", 3}}},
        {"list", Json::array({1, "two", nullptr})},
        {"text", "false"},
        {"number", 2.5},
        {"flag", true},
        {"null", nullptr},
    };
    {
        auto prefs = open();
        for (const auto& [key, value] : values) {
            ASSERT_TRUE(prefs->setJson(key, value));
        }
    }
    auto reopened = open();
    for (const auto& [key, value] : values) {
        const auto read = reopened->getJson(key);
        ASSERT_TRUE(read) << key;
        EXPECT_EQ(*read, value) << key;
    }
    // Key order inside a stored map is kept.
    EXPECT_EQ(reopened->getJson("map")->begin().key(), "uid");
}

// getString returns the stored JSON text, quotes included, while getJsonString decodes it. Code
// that compares the value with false has to pick the right reader.
TEST_F(PrefsTest, TextFalseStaysAText) {
    auto prefs = open();
    prefs->setJson("showPrivacyDialog", "false");
    EXPECT_EQ(prefs->getString("showPrivacyDialog"), std::optional<std::string>("\"false\""));
    EXPECT_EQ(prefs->getJsonString("showPrivacyDialog"), std::optional<std::string>("false"));
}

TEST_F(PrefsTest, AbsentAndRemovedKeysReadAsNothing) {
    auto prefs = open();
    EXPECT_FALSE(prefs->getJson("never"));
    prefs->setJson(app::prefs_keys::kLoginData, Json{{"appToken", "t"}});
    ASSERT_TRUE(prefs->removeLoginData());
    EXPECT_FALSE(prefs->getJson(app::prefs_keys::kLoginData));
    // The second instance shows that the removal was written to the file and not just made in
    // memory.
    EXPECT_FALSE(open()->getJson(app::prefs_keys::kLoginData));
}

TEST_F(PrefsTest, FileAndFolderAreOwnerOnly) {
    auto prefs = open();
    prefs->setJson(app::prefs_keys::kLoginData, Json{{"appToken", "secret"}});
    EXPECT_EQ(modeOf(path()), 0600);
    EXPECT_EQ(modeOf(QFileInfo(path()).absolutePath()), 0700);
}

// setString stores its text as it is, so a value need not be JSON. getJson then reports nothing
// while getString still returns the text. The typed readers also report nothing for valid JSON of
// another type, here an array read as an object and an object read as a text.
TEST_F(PrefsTest, UnreadableValuesReadAsAbsent) {
    auto prefs = open();
    prefs->setString("device_config", "cipher text, not JSON");
    prefs->setJson(app::prefs_keys::kLoginData, Json::array({1, 2}));
    prefs->setJson("showUpgradeDialog", Json{{"not", "a text"}});
    EXPECT_FALSE(prefs->getJson("device_config"));
    EXPECT_EQ(prefs->getString("device_config"),
              std::optional<std::string>("cipher text, not JSON"));
    EXPECT_FALSE(prefs->getJsonObject(app::prefs_keys::kLoginData));
    EXPECT_FALSE(prefs->getJsonString("showUpgradeDialog"));
}

// "[1,2]" is valid JSON but not an object, and it is refused just like text that doesn't parse.
// The message must contain the path.
TEST_F(PrefsTest, CorruptFileFailsToOpenWithTheReason) {
    QDir().mkpath(QFileInfo(path()).absolutePath());
    for (const QByteArray& content : {QByteArray("{not json"), QByteArray("[1,2]")}) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        QString error;
        EXPECT_FALSE(PrefsHelper::open(path(), &error));
        EXPECT_TRUE(error.contains(path())) << error.toStdString();
    }
}

// The value in memory must change only if the write succeeds; otherwise this instance would show
// "new" while the file never held it.
TEST_F(PrefsTest, FailedWriteKeepsTheOldValue) {
    auto prefs = open();
    ASSERT_TRUE(prefs->setJson("k", "old"));
    // A folder where the file should be makes every write fail.
    QFile::remove(path());
    QDir().mkpath(path());
    EXPECT_FALSE(prefs->setJson("k", "new"));
    EXPECT_EQ(prefs->getJsonString("k"), std::optional<std::string>("old"));
}

}  // namespace
