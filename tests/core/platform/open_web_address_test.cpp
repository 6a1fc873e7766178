// Opening a web address through a stand-in of the URL launching plug-in.
#include "app/core/platform/OpenWebAddress.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QVariantMap>

#include "plugins/url_launcher/url_launcher_plugin.h"
#include "telmora/messenger.h"
#include "tests/support/qt_wait.h"

namespace {

using tmtest::await;

TEST(OpenWebAddress, OnlyHttpAndHttpsAddressesWithAHost) {
    struct Case {
        const char* address;
        bool web;
        bool secure;
    };
    const Case cases[] = {
        {"https://help.telmora.example/docs", true, true},
        {"HTTPS://help.telmora.example", true, true},
        {"http://www.telmora.example/a?b=c", true, false},
        {"file:///etc/passwd", false, false},
        {"javascript:alert(1)", false, false},
        {"mailto:a@b.example", false, false},
        {"ftp://files.telmora.example/app", false, false},
        {"https://", false, false},
        {"/docs", false, false},
        {"help.telmora.example", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::isWebAddress(c.address), c.web) << c.address;
        EXPECT_EQ(app::isSecureWebAddress(c.address), c.secure) << c.address;
    }
}

class OpenWebAddressTest : public ::testing::Test {
protected:
    // The handler answers on the plug-in's own channel and accepts each launch, so a false result
    // in these tests can't come from a refusal by the launcher.
    OpenWebAddressTest() {
        messenger.setMethodHandler(
            kUrlLauncherChannel, [this](const telmora::MethodCall& call, const telmora::Reply& r) {
                EXPECT_EQ(call.method, QStringLiteral("launch"));
                urls << call.argument(QStringLiteral("url")).toString();
                r.success(true);
            });
    }
    telmora::Messenger messenger;
    // Addresses in the order they reached the handler; an empty list means that no call got
    // through.
    QStringList urls;
};

TEST_F(OpenWebAddressTest, AWebAddressGoesToTheLauncher) {
    EXPECT_TRUE(await(app::openWebAddress(&messenger, "https://help.telmora.example/docs")));
    EXPECT_EQ(urls, QStringList{"https://help.telmora.example/docs"});
}

// The handler would record the address and reply true, so false together with an empty list shows
// that the address was turned away before any message was sent.
TEST_F(OpenWebAddressTest, AnyOtherAddressNeverReachesTheLauncher) {
    EXPECT_FALSE(await(app::openWebAddress(&messenger, "file:///etc/passwd")));
    EXPECT_FALSE(await(app::openWebAddress(&messenger, "")));
    EXPECT_TRUE(urls.isEmpty());
}

}  // namespace
