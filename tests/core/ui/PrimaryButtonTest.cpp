/*
 * Checks that PrimaryButton is enabled only while its tapAction is a function, that a tap then
 * runs it once, and that its colours and sizes are right. The scene binds tapAction to a switch,
 * so a test changes the action by setting properties on the window and reads the effect from the
 * button and from the run counter.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QSignalSpy>

#include "app/core/ui/ScreenAdapter.h"
#include "tests/core/ui/QmlComponentFixture.h"

namespace {

// The button's action is a method of the scene that counts its runs; "armed" switches between
// that function and a value that is not one.
constexpr char kScene[] = R"(
import QtQuick
import Telmora

Window {
    id: scene
    width: 1400
    height: 400
    property bool armed: false
    property var idleAction: null
    property int runs: 0
    function countRun() { runs += 1 }

    PrimaryButton {
        objectName: "button"
        label: "连接"
        tapAction: scene.armed ? scene.countRun : scene.idleAction
    }
}
)";

class PrimaryButtonTest : public tmtest::QmlComponentFixture {
protected:
    // Called by each test instead of from SetUp, because the size test has to set the scales
    // before the scene exists.
    void loadScene() {
        ASSERT_NE(load(kScene), nullptr);
        button = item("button");
        ASSERT_NE(button, nullptr);
        clickedSpy = std::make_unique<QSignalSpy>(button, SIGNAL(clicked()));
    }
    QColor backgroundColour() const {
        // The background and the label are reached through the button's own properties, so the
        // scene needs no object names for them.
        return button->property("background")
            .value<QQuickItem*>()
            ->property("color")
            .value<QColor>();
    }
    QQuickItem* labelItem() const { return button->property("contentItem").value<QQuickItem*>(); }
    int runs() const { return window->property("runs").toInt(); }

    QQuickItem* button = nullptr;
    // Held by pointer because a spy needs its button at construction, and the button exists only
    // after loadScene.
    std::unique_ptr<QSignalSpy> clickedSpy;
};

TEST_F(PrimaryButtonTest, WithoutAFunctionItIsDisabledHalfTransparentAndInert) {
    loadScene();
    EXPECT_FALSE(button->isEnabled());
    // Alpha 0x80 is 128 of 255, about half. The enabled colour further down is the same grey,
    // fully opaque.
    EXPECT_EQ(backgroundColour(), QColor(0x33, 0x33, 0x33, 0x80));

    click(button);
    EXPECT_EQ(clickedSpy->count(), 0);
    EXPECT_EQ(runs(), 0);

    // A value that is not a function does not enable it either.
    window->setProperty("idleAction", QStringLiteral("countRun"));
    EXPECT_FALSE(button->isEnabled());
    click(button);
    EXPECT_EQ(clickedSpy->count(), 0);
}

TEST_F(PrimaryButtonTest, WithAFunctionEachTapRunsItOnce) {
    loadScene();
    window->setProperty("armed", true);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(backgroundColour(), QColor(0x33, 0x33, 0x33));

    click(button);
    EXPECT_EQ(runs(), 1);
    click(button);
    EXPECT_EQ(runs(), 2);

    // Taking the function away disables the button again.
    window->setProperty("armed", false);
    // The binding on armed falls back to idleAction, which is null in this test.
    EXPECT_FALSE(button->isEnabled());
    click(button);
    EXPECT_EQ(runs(), 2);
}

TEST_F(PrimaryButtonTest, LabelKeepsItsColourInEveryState) {
    loadScene();
    const QColor gold(0xFF, 0xE2, 0x86);
    EXPECT_EQ(labelItem()->property("text").toString(), QStringLiteral("连接"));
    // The button is still disabled at this point, so the label is expected not to fade with the
    // background.
    EXPECT_EQ(labelItem()->property("color").value<QColor>(), gold);
    window->setProperty("armed", true);
    EXPECT_EQ(labelItem()->property("color").value<QColor>(), gold);
}

TEST_F(PrimaryButtonTest, SizeRadiusAndFontFollowTheDesignUnits) {
    // Width doubled, height halved: each length shows which scale it took.
    app::ScreenAdapter* adapter = screenAdapter();
    ASSERT_NE(adapter, nullptr);
    // Gives width scale 2, height scale 0.5 and text scale 0.5, the smaller of the two.
    adapter->init(1500, 667);
    loadScene();
    // In design units this is 630 wide (times 2) and 98 high (times 0.5). The radius is 15 and
    // follows the width scale to 30; the font is 32 and follows the text scale to 16.
    EXPECT_DOUBLE_EQ(button->width(), 1260);
    EXPECT_DOUBLE_EQ(button->height(), 49);
    const auto* background = button->property("background").value<QQuickItem*>();
    EXPECT_DOUBLE_EQ(background->property("radius").toReal(), 30);
    EXPECT_DOUBLE_EQ(background->width(), 1260);
    EXPECT_DOUBLE_EQ(background->height(), 49);
    EXPECT_EQ(labelItem()->property("font").value<QFont>().pixelSize(), 16);
}

}  // namespace
