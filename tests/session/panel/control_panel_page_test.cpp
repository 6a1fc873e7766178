// The control panel page's layers and buttons, over a stand-in for the session controller that
// exposes the same properties and records the calls.
#include <gtest/gtest.h>

#include <QQmlContext>

#include "tests/core/ui/QmlComponentFixture.h"
#include "tests/support/qt_wait.h"

namespace {

class FakeSession : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool controlledSide MEMBER controlledSide NOTIFY refreshed)
    Q_PROPERTY(bool statusPanelVisible MEMBER statusPanelVisible NOTIFY refreshed)
    Q_PROPERTY(bool remoteVideoShown MEMBER remoteVideoShown NOTIFY refreshed)
    Q_PROPERTY(bool menuVisible MEMBER menuVisible NOTIFY refreshed)
    Q_PROPERTY(double fittedVideoWidth MEMBER fittedVideoWidth NOTIFY refreshed)
    Q_PROPERTY(double fittedVideoHeight MEMBER fittedVideoHeight NOTIFY refreshed)
    Q_PROPERTY(QString remoteVideoTrackId MEMBER remoteVideoTrackId NOTIFY refreshed)
public:
    bool controlledSide = false;
    bool statusPanelVisible = true;
    bool remoteVideoShown = false;
    bool menuVisible = true;
    double fittedVideoWidth = 540;
    double fittedVideoHeight = 360;
    QString remoteVideoTrackId;
    QStringList calls;

    Q_INVOKABLE void toggleMenu() {
        calls << "toggleMenu";
        menuVisible = !menuVisible;
        emit refreshed();
    }
    Q_INVOKABLE void endSession() { calls << "endSession"; }
    Q_INVOKABLE void endRemoteControl() { calls << "endRemoteControl"; }

signals:
    void refreshed();
};

class ControlPanelPageTest : public tmtest::QmlComponentFixture {
protected:
    QQuickWindow* open() {
        engine.rootContext()->setContextProperty("fakeSession", &session);
        return load(R"(
import QtQuick
import Telmora

Window {
    width: 1280
    height: 740
    ControlPanelPage {
        objectName: "page"
        anchors.fill: parent
        controller: fakeSession
    }
}
)");
    }

    QString text(const char* name) const { return item(name)->property("text").toString(); }

    FakeSession session;
};

TEST_F(ControlPanelPageTest, TheHostIsToldItIsControlledAndCanEndIt) {
    session.controlledSide = true;
    ASSERT_TRUE(open());
    EXPECT_TRUE(item("statusLayer")->isVisible());
    EXPECT_EQ(text("statusText"), "本设备被远程连接中");
    EXPECT_TRUE(item("endRemoteButton")->isVisible());
    EXPECT_FALSE(item("statusHint")->isVisible());
    EXPECT_FALSE(item("videoLayer")->isVisible());
    click(item("endRemoteButton"));
    EXPECT_EQ(session.calls, QStringList{"endRemoteControl"});
    EXPECT_EQ(warningText().toStdString(), "");
}

TEST_F(ControlPanelPageTest, TheControllerIsToldTheConnectionIsUp) {
    ASSERT_TRUE(open());
    EXPECT_EQ(text("statusText"), "连接成功，请规范使用。");
    EXPECT_EQ(text("statusHint"), "点击功能菜单开始控制");
    EXPECT_FALSE(item("endRemoteButton")->isVisible());
    // The video layer follows its flag; without the media plug-in the box stays empty.
    session.remoteVideoShown = true;
    emit session.refreshed();
    EXPECT_TRUE(item("videoLayer")->isVisible());
    EXPECT_EQ(item("videoBox")->width(), 540);
    EXPECT_EQ(item("videoBox")->height(), 360);
    EXPECT_EQ(warningText().toStdString(), "");
}

TEST_F(ControlPanelPageTest, MenuButtonHidesAndShowsTheRailAndTheRailHangsUp) {
    ASSERT_TRUE(open());
    EXPECT_TRUE(item("mainRail")->isVisible());
    click(item("menuButton"));
    EXPECT_FALSE(item("mainRail")->isVisible());
    EXPECT_TRUE(item("menuButton")->isVisible());
    click(item("menuButton"));
    ASSERT_TRUE(item("mainRail")->isVisible());
    click(item("railHangup"));
    EXPECT_EQ(session.calls, (QStringList{"toggleMenu", "toggleMenu", "endSession"}));
}

}  // namespace

#include "control_panel_page_test.moc"
