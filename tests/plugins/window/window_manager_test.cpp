/*
 * Drives a real QQuickWindow through the window manager channel and reads the effect back from the
 * window itself or from a later call. The fixture binds one window to one messenger for each test,
 * and its call helper waits for the reply, so a step can rely on the one before it. A separate
 * test destroys the window first and expects an error answer.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

#include "plugins/window_manager/window_manager_channel.h"
#include "plugins/window_manager/window_manager_plugin.h"
#include "tests/plugins/window/channel_call.h"

namespace {

using tmtest::callAndWait;

class WindowManagerTest : public ::testing::Test {
protected:
    // Both members exist by the time this body runs. The messenger is declared after the window
    // and so is destroyed first, which keeps the registered pointer valid for as long as calls can
    // arrive.
    WindowManagerTest() { windowmanager::registerChannel(messenger, &window); }
    telmora::MethodResult call(const QString& method, const QVariantMap& arguments = {}) {
        return callAndWait(messenger, kWindowManagerChannel, method, arguments);
    }
    QQuickWindow window;
    telmora::Messenger messenger;
};

TEST_F(WindowManagerTest, ReadyToShowAppliesTheOptionsWithoutShowing) {
    // Starts from a different size, so the size check below proves a change.
    window.resize(300, 200);
    ASSERT_TRUE(call("ensureInitialized").ok());
    const auto ready = call("waitUntilReadyToShow", {{"width", 1280},
                                                     {"height", 740},
                                                     {"center", true},
                                                     {"backgroundColor", 0x00000000u},
                                                     {"skipTaskbar", false}});
    ASSERT_TRUE(ready.ok());
    EXPECT_EQ(window.size(), QSize(1280, 740));
    // The colour sent is zero in every byte, so its alpha is 0 in any byte order; a QQuickWindow
    // is opaque white by default.
    EXPECT_EQ(window.color().alpha(), 0);
    EXPECT_FALSE(window.flags() & Qt::Tool);
    EXPECT_FALSE(window.isVisible());
    const QRect available = window.screen()->availableGeometry();
    EXPECT_EQ(window.frameGeometry().center().x(), available.center().x());
}

TEST_F(WindowManagerTest, ShowFocusAndSize) {
    ASSERT_TRUE(call("setSize", {{"width", 640}, {"height", 480}}).ok());
    ASSERT_TRUE(call("show").ok());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(call("focus").ok());
    const auto size = call("getSize").value().toMap();
    EXPECT_EQ(size.value("width").toInt(), 640);
    EXPECT_EQ(size.value("height").toInt(), 480);
    EXPECT_FALSE(call("isMinimized").value().toBool());
}

TEST_F(WindowManagerTest, SkipTaskbarTogglesTheTaskBarEntry) {
    ASSERT_TRUE(call("setSkipTaskbar", {{"skip", true}}).ok());
    EXPECT_TRUE(window.flags() & Qt::Tool);
    ASSERT_TRUE(call("setSkipTaskbar", {{"skip", false}}).ok());
    EXPECT_FALSE(window.flags() & Qt::Tool);
}

TEST_F(WindowManagerTest, UnknownMethodIsNotImplemented) {
    EXPECT_TRUE(call("setAlwaysOnTop").isNotImplemented());
}

TEST(WindowManagerGone, AnswersAnErrorOnceTheWindowIsGone) {
    telmora::Messenger messenger;
    auto window = std::make_unique<QQuickWindow>();
    windowmanager::registerChannel(messenger, window.get());
    // The channel was given a raw pointer and stays registered, so the call below must notice that
    // the window is destroyed.
    window.reset();
    const auto answer = callAndWait(messenger, kWindowManagerChannel, "show");
    EXPECT_FALSE(answer.ok());
    EXPECT_EQ(answer.error().code, "no_window");
}

}  // namespace
