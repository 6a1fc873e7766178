// Opening a path of this device through stand-ins of the URL launching plug-in.
#include "app/core/platform/OpenWithSystem.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QVariantMap>

#include "plugins/url_launcher/url_launcher_plugin.h"
#include "telmora/messenger.h"
#include "tests/support/qt_wait.h"

namespace {

using tmtest::await;

// Cleaning collapses "//" and "/./", so "/home/me//接收/./a.txt" gives the folder "/home/me/接收". The
// folder of "/" is "/" itself, and an empty path stays empty with either flag instead of becoming
// some current folder.
TEST(OpenWithSystem, ThePathOrItsFolderIsCleaned) {
    struct Case {
        const char* path;
        bool folder;
        const char* opened;
    };
    const Case cases[] = {
        {"/home/me/接收/1 report.txt", false, "/home/me/接收/1 report.txt"},
        {"/home/me/接收/1 report.txt", true, "/home/me/接收"},
        {"/home/me//接收/./a.txt", true, "/home/me/接收"},
        {"/a.txt", true, "/"},
        {"/", true, "/"},
        {"", false, ""},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::pathToOpen(QString::fromUtf8(c.path), c.folder), QString::fromUtf8(c.opened))
            << c.path << " folder " << c.folder;
    }
}

class OpenWithSystemTest : public ::testing::Test {
protected:
    // The reply reads launches when the call arrives, so a test can change the answer between two
    // calls.
    OpenWithSystemTest() {
        messenger.setMethodHandler(
            kUrlLauncherChannel, [this](const telmora::MethodCall& call, const telmora::Reply& r) {
                EXPECT_EQ(call.method, QStringLiteral("launch"));
                urls << call.argument(QStringLiteral("url")).toString();
                r.success(launches);
            });
    }
    telmora::Messenger messenger;
    QStringList urls;
    bool launches = true;
};

// The path has to be encoded as a URL: the space becomes %20, and "#" becomes %23 because a bare
// one would start a fragment and cut the file name short. With the third argument true, the parent
// folder is sent instead.
TEST_F(OpenWithSystemTest, TheLauncherGetsTheFileUrlOrTheFoldersUrl) {
    EXPECT_TRUE(await(app::openWithSystem(&messenger, QStringLiteral("/home/me/接收/1 a#b.txt"))));
    EXPECT_TRUE(
        await(app::openWithSystem(&messenger, QStringLiteral("/home/me/接收/1 a#b.txt"), true)));
    EXPECT_EQ(urls, (QStringList{"file:///home/me/%E6%8E%A5%E6%94%B6/1%20a%23b.txt",
                                 "file:///home/me/%E6%8E%A5%E6%94%B6"}));
}

// Three causes give the same false, so the size of urls tells them apart: the refused launch is
// recorded, the empty path is not.
TEST_F(OpenWithSystemTest, ARefusalAMissingPluginOrNoPathIsFalse) {
    launches = false;
    EXPECT_FALSE(await(app::openWithSystem(&messenger, QStringLiteral("/a.txt"))));
    EXPECT_EQ(urls.size(), 1);
    // An empty path never reaches the plug-in.
    launches = true;
    EXPECT_FALSE(await(app::openWithSystem(&messenger, QString(), true)));
    EXPECT_EQ(urls.size(), 1);

    // No handler is set on this messenger, so the call must still finish, with false, when nobody
    // answers.
    telmora::Messenger nobody;
    EXPECT_FALSE(await(app::openWithSystem(&nobody, QStringLiteral("/a.txt"))));
}

}  // namespace
