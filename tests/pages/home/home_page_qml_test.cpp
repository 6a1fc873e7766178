// The home page's frame: a navigation rail from 640 logical pixels on, a bottom bar below that,
// and tab switching that neither depends on nor changes with the layout.
#include <gtest/gtest.h>

#include <QQmlContext>

#include "app/pages/home/HomeTabController.h"
#include "tests/core/ui/QmlComponentFixture.h"
#include "tests/support/qt_wait.h"

namespace {

// The tab controller belongs to the test and not to the page, so the current tab can be read, and
// compared with what the page shows, whatever layout is in use.
class HomePageTest : public tmtest::QmlComponentFixture {
protected:
    QQuickWindow* loadAt(int width) {
        engine.rootContext()->setContextProperty("tabController", &tabs);
        return load(QByteArray(R"(
import QtQuick
import Telmora

Window {
    width: )") + QByteArray::number(width) +
                    R"(
    height: 720
    HomePage {
        objectName: "page"
        anchors.fill: parent
        controller: tabController
    }
}
)");
    }

    bool railShown() const { return item("navigationRail")->isVisible(); }
    bool bottomBarShown() const { return item("bottomBar")->isVisible(); }

    app::HomeTabController tabs;
};

TEST_F(HomePageTest, RailFrom640AndBottomBarBelow) {
    // 640 and 639 pin the boundary from both sides: the rail at 640, the bottom bar one pixel
    // below. 1280 and 360 stand for widths well inside each range.
    for (const auto& [width, wide] :
         std::vector<std::pair<int, bool>>{{640, true}, {639, false}, {1280, true}, {360, false}}) {
        SCOPED_TRACE(width);
        QQuickWindow* scene = loadAt(width);
        ASSERT_TRUE(scene);
        scene->show();
        EXPECT_EQ(railShown(), wide);
        EXPECT_EQ(bottomBarShown(), !wide);
        window.reset();
    }
    EXPECT_EQ(warningText().toStdString(), "");
}

TEST_F(HomePageTest, ResizingAcross640KeepsTheCurrentTab) {
    QQuickWindow* scene = loadAt(900);
    ASSERT_TRUE(scene);
    scene->show();
    tabs.switchHomeTab(3);
    auto* pages = item("tabPages");
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->property("currentIndex").toInt(), 3);
    // From 900 to 600 and then to 700 the width crosses 640 once in each direction. The layout may
    // follow the resize only after events are handled, hence the waits. Tab 3 must survive both in
    // the page and in the controller.
    scene->setWidth(600);
    ASSERT_TRUE(tmtest::waitUntil([&] { return bottomBarShown(); }));
    EXPECT_EQ(pages->property("currentIndex").toInt(), 3);
    EXPECT_EQ(tabs.currentIndex(), 3);
    scene->setWidth(700);
    ASSERT_TRUE(tmtest::waitUntil([&] { return railShown(); }));
    EXPECT_EQ(pages->property("currentIndex").toInt(), 3);
    EXPECT_EQ(warningText().toStdString(), "");
}

}  // namespace
