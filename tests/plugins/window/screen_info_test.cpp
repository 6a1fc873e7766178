/*
 * Compares the screen information channel's answers with the screens Qt itself reports. The tests
 * register the channel on a messenger of their own, send calls through callAndWait and take the
 * expected values from QGuiApplication, so they fit whatever displays the machine has.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "plugins/screen_info/screen_info_channel.h"
#include "plugins/screen_info/screen_info_plugin.h"
#include "tests/plugins/window/channel_call.h"

namespace {

using tmtest::callAndWait;

TEST(ScreenInfo, PrimaryDisplayDescribesThePrimaryScreen) {
    telmora::Messenger messenger;
    screeninfo::registerChannel(messenger);
    const auto answer = callAndWait(messenger, kScreenInfoChannel, "getPrimaryDisplay");
    ASSERT_TRUE(answer.ok());
    const QVariantMap display = answer.value().toMap();
    const QScreen* primary = QGuiApplication::primaryScreen();
    EXPECT_EQ(display.value("id").toString(), primary->name());
    EXPECT_EQ(display.value("size").toMap().value("width").toInt(), primary->geometry().width());
    EXPECT_EQ(display.value("size").toMap().value("height").toInt(), primary->geometry().height());
    EXPECT_DOUBLE_EQ(display.value("scaleFactor").toDouble(), primary->devicePixelRatio());
    // Only the presence of these two is checked; their values are not compared.
    EXPECT_TRUE(display.contains("visiblePosition"));
    EXPECT_TRUE(display.contains("visibleSize"));
}

TEST(ScreenInfo, AllDisplaysListsEveryScreen) {
    telmora::Messenger messenger;
    screeninfo::registerChannel(messenger);
    const auto answer = callAndWait(messenger, kScreenInfoChannel, "getAllDisplays");
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.value().toList().size(), QGuiApplication::screens().size());
    // A method the channel does not offer must still be answered, as not implemented, rather than
    // left to time out.
    EXPECT_TRUE(
        callAndWait(messenger, kScreenInfoChannel, "getCursorScreenPoint").isNotImplemented());
}

}  // namespace
