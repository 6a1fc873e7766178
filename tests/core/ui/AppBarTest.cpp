/*
 * Loads an AppBar in a small window and checks its back button, its title position and its font
 * scaling. Each test builds the scene text with or without the back button and then looks items up
 * by object name.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QSignalSpy>

#include "app/core/ui/ScreenAdapter.h"
#include "tests/core/ui/QmlComponentFixture.h"

namespace {

QByteArray sceneWithBar(bool showBack) {
    return QByteArray(R"(
import QtQuick
import Telmora

Window {
    width: 750
    height: 400
    AppBar {
        objectName: "bar"
        width: parent.width
        title: "设备列表"
        showBack: )") +
           (showBack ? "true" : "false") + R"(
    }
}
)";
}

class AppBarTest : public tmtest::QmlComponentFixture {};

TEST_F(AppBarTest, WithoutBackThereIsNoBackButtonToTap) {
    ASSERT_NE(load(sceneWithBar(false)), nullptr);
    QQuickItem* back = item("backButton");
    // Both ways of leaving the button out are accepted: not creating it, or creating it hidden.
    EXPECT_TRUE(back == nullptr || !back->isVisible());
    // The title then takes the bar's leading edge.
    QQuickItem* title = item("titleLabel");
    ASSERT_NE(title, nullptr);
    EXPECT_LT(title->mapToScene(QPointF()).x(), 48);
}

TEST_F(AppBarTest, TappingBackAsksToGoBack) {
    ASSERT_NE(load(sceneWithBar(true)), nullptr);
    QQuickItem* bar = item("bar");
    QQuickItem* back = item("backButton");
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->isVisible());
    EXPECT_GT(back->width(), 0);

    // The bar is known here only as a QQuickItem, which has no backRequested member, so the signal
    // is named by string.
    QSignalSpy spy(bar, SIGNAL(backRequested()));
    click(back);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(AppBarTest, TitleUsesTheScaledFontSize) {
    app::ScreenAdapter* adapter = screenAdapter();
    ASSERT_NE(adapter, nullptr);
    // Width scale is 0.5 and height scale 2, and text takes the smaller. The 18 pixels expected
    // below are thus 36 design units times 0.5.
    adapter->init(375, 2668);  // text scale 0.5
    ASSERT_NE(load(sceneWithBar(true)), nullptr);
    QQuickItem* title = item("titleLabel");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("设备列表"));
    EXPECT_EQ(title->property("font").value<QFont>().pixelSize(), 18);
}

}  // namespace
