// The "本机" tab's view, loaded offscreen over the real controllers (home, session and the tab's
// actions) and the real servers: what it shows for each state and what its buttons do.
#include <gtest/gtest.h>

#include <QColor>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QSignalSpy>

#include "app/pages/device/registration/DeviceRegistration.h"
#include "app/pages/home/HomeController.h"
#include "tests/core/ui/QmlComponentFixture.h"
#include "tests/pages/device/this_device/this_device_fixture.h"

namespace {

using State = app::SignallingClient::SignalingState;
using tmtest::waitUntil;

// The two colours the service line's text may take: the first while the service runs, the second
// while it is off. They are compared as QColor values, so the spelling of the colour in the QML
// does not matter.
const QColor kOnColor(QStringLiteral("#38BA64"));
const QColor kOffColor(QStringLiteral("#FF5532"));

// The QML fixture's scene, driven by this test's fixture: the view needs the session fixture's
// servers, so the session fixture is the test's fixture and the scene is one of its members.
class ViewScene : public tmtest::QmlComponentFixture {
public:
    using QmlComponentFixture::click;
    using QmlComponentFixture::engine;
    using QmlComponentFixture::item;
    using QmlComponentFixture::load;
    using QmlComponentFixture::SetUp;
    using QmlComponentFixture::SetUpTestSuite;
    using QmlComponentFixture::TearDown;

private:
    // testing::Test leaves TestBody pure virtual, so without this override ViewScene could not be
    // created as a plain member. The test runner never calls it.
    void TestBody() override {}
};

// Joins the two fixtures by holding the scene instead of inheriting it. The test runner only knows
// this class, so the scene's own SetUp, SetUpTestSuite and TearDown have to be called from here.
class ThisDeviceViewTest : public tmtest::ThisDeviceFixture {
protected:
    void SetUp() override {
        ThisDeviceFixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function. Without this check the code
        // below would go on with controllers that were never made.
        if (HasFatalFailure()) {
            return;
        }
        ViewScene::SetUpTestSuite();
        scene.SetUp();
        // The random source holds one draw, 381, which the new-password test sees as the password
        // 481. A second draw in the same test is reported as a failure.
        actions = makeActions(store.get(), {381});
        // The hook is left default-made, so this registration is not wired to the session
        // controller. Tests that need signalling call startSignalling themselves.
        auto registration = std::make_unique<app::DeviceRegistration>(
            *appController, *store, app::DeviceRegistration::throughApi(*client), testDeviceInfo(),
            app::DeviceRegistration::RegisteredHook());
        home = std::make_unique<app::HomeController>(*appController, *session, notifier,
                                                     router.get(), std::move(registration));
        // The names must be in the root context before the load, because the view's bindings look
        // them up when they are first evaluated. The context does not take ownership: the objects
        // still belong to this fixture.
        QQmlContext* context = scene.engine.rootContext();
        context->setContextProperty("testActions", actions.get());
        context->setContextProperty("testHome", home.get());
        context->setContextProperty("testSession", session.get());
        context->setContextProperty("testAppState", appController.get());
        // The home controller's start sequence is not run in these tests, so the permissions are
        // loaded by hand, and to the end, before the view is created.
        tmtest::await(appController->loadDevicePermission());
        ASSERT_NE(scene.load(R"(
import QtQuick
import Telmora

Window {
    width: 420
    height: 900
    ThisDeviceView {
        objectName: "view"
        anchors.fill: parent
        actions: testActions
        home: testHome
        appState: testAppState
        session: testSession
    }
}
)"),
                  nullptr);
    }

    void TearDown() override {
        // The reverse of SetUp: the scene is taken down while the session fixture under it is
        // still up.
        scene.TearDown();
        ThisDeviceFixture::TearDown();
    }

    // This device, known to the account server, signals with its ID and password.
    void startSignalling() {
        // Must come first: it sets the record whose ID and password the next line signals with. It
        // also clears the server's request log, so updateBodies later sees only what the test
        // itself caused.
        registerThisDevice();
        session->startSignallingFor(appController->thisDevice());
        ASSERT_TRUE(
            waitUntil([&] { return session->signalling()->state() == State::ConnectionOpen; }));
    }

    // Looks an item up by name and reports a missing one as a non-fatal failure. The test then
    // runs on, so callers have to handle null. Visibility is not checked here.
    QQuickItem* shown(const char* name) {
        QQuickItem* found = scene.item(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString text(const char* name) {
        QQuickItem* found = shown(name);
        return found ? found->property("text").toString() : QString();
    }
    // The file name of the icon an item shows: a heading's iconSource, a button's icon.source.
    QString iconOf(const char* name) {
        QQuickItem* found = shown(name);
        if (!found) {
            return {};
        }
        // QObject::property gives an invalid value for a name the item lacks, which tells the two
        // kinds of item apart. The read goes through QQmlProperty because a grouped path such as
        // icon.source is out of reach for QObject::property.
        const char* path = found->property("iconSource").isValid() ? "iconSource" : "icon.source";
        return QQmlProperty(found, QString::fromLatin1(path)).read().toUrl().fileName();
    }
    void click(const char* name) {
        if (QQuickItem* found = shown(name)) {
            scene.click(found);
        }
    }
    // Scene coordinates make items with different parents comparable. A missing item gives -1.
    double top(const char* name) {
        QQuickItem* found = shown(name);
        return found ? found->mapToScene(QPointF()).y() : -1;
    }

    // Members of this class are destroyed before those of its base, so the actions and the home
    // controller go before the session and the store they were built over.
    std::unique_ptr<app::ThisDeviceActions> actions;
    std::unique_ptr<app::HomeController> home;
    // Last, so that the scene goes before the controllers it shows.
    ViewScene scene;
};

TEST_F(ThisDeviceViewTest, TheBarHasNoBackAndTheSectionsComeInOrder) {
    EXPECT_EQ(text("titleLabel"), "本机");
    QQuickItem* back = scene.item("backButton");
    EXPECT_TRUE(back == nullptr || !back->isVisible());

    EXPECT_EQ(text("deviceIdHeading"), "本设备ID");
    EXPECT_EQ(text("connPwdHeading"), "连接密码");
    EXPECT_EQ(text("serviceHeading"), "服务状态");
    EXPECT_EQ(text("permissionHeading"), "权限设置");
    const std::vector<double> tops = {top("deviceIdHeading"),   top("deviceIdText"),
                                      top("connPwdHeading"),    top("connPwdText"),
                                      top("serviceHeading"),    top("serviceStateText"),
                                      top("permissionHeading"), top("permissionPanel")};
    // is_sorted accepts equal neighbours, so the adjacent_find check below is needed as well: tops
    // of 40, 40 would pass the first and fail the second. Together they demand that each item
    // starts strictly below the one before.
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end())) << testing::PrintToString(tops);
    EXPECT_TRUE(std::adjacent_find(tops.begin(), tops.end()) == tops.end());
}

TEST_F(ThisDeviceViewTest, WithoutAnIdTheIdLineIsEmptyAndWithOneItIsGrouped) {
    EXPECT_EQ(text("deviceIdText"), "");
    startSignalling();
    EXPECT_EQ(text("deviceIdText"), "318 204 557");
}

TEST_F(ThisDeviceViewTest, ThePasswordIsMaskedUntilShown) {
    startSignalling();
    // The mask has six stars although the password "246" has three characters, so it does not give
    // the length away.
    EXPECT_EQ(text("connPwdText"), "******");
    EXPECT_EQ(iconOf("toggleConnPwdButton"), "visibility_off.svg");

    click("toggleConnPwdButton");
    EXPECT_FALSE(home->connPwdHidden());
    EXPECT_EQ(text("connPwdText"), kFirstPwd);
    EXPECT_EQ(iconOf("toggleConnPwdButton"), "visibility.svg");

    // This time the state is changed on the controller and not by the button, which shows that the
    // text follows the controller.
    home->toggleConnPwdHidden();
    EXPECT_EQ(text("connPwdText"), "******");
}

TEST_F(ThisDeviceViewTest, CopyingGivesTheRealTextsAlsoWhileMasked) {
    startSignalling();
    ASSERT_EQ(text("connPwdText"), "******");

    click("copyConnPwdButton");
    click("copyDeviceIdButton");

    // The order is that of the clicks, password first. The ID is copied as 318204557, without the
    // spaces that the ID line shows.
    EXPECT_EQ(clipboard, (QStringList{kFirstPwd, kDeviceId}));
    using Notice = std::pair<QString, QString>;
    EXPECT_EQ(shownSnacks(), (std::vector<Notice>(2, Notice{"提示", "复制成功"})));
}

TEST_F(ThisDeviceViewTest, TheServiceLineFollowsTheServiceAndItsButtonSwitchesIt) {
    QSignalSpy warning(&session->hostService(), &app::HostService::warningRequested);
    EXPECT_EQ(text("serviceStateText"), "未开启");
    EXPECT_EQ(shown("serviceStateText")->property("color").value<QColor>(), kOffColor);
    EXPECT_EQ(text("serviceButton"), "开启服务");

    // The warning is on at first: the user is asked before the service starts.
    click("serviceButton");
    EXPECT_EQ(warning.size(), 1);
    EXPECT_EQ(text("serviceStateText"), "未开启");
    session->hostService().confirmWarning();
    // On once the screen capture runs.
    ASSERT_TRUE(tmtest::waitUntil([&] { return text("serviceStateText") == "已开启"; }));
    EXPECT_EQ(shown("serviceStateText")->property("color").value<QColor>(), kOnColor);
    EXPECT_EQ(text("serviceButton"), "关闭服务");

    click("serviceButton");
    ASSERT_TRUE(tmtest::waitUntil([&] { return !session->hostService().serviceIsOpen(); }));
    EXPECT_EQ(text("serviceStateText"), "未开启");
    EXPECT_EQ(text("serviceButton"), "开启服务");

    // Without the warning the button starts the service at once.
    appController->setShowStartWarning(false);
    click("serviceButton");
    // The spy has counted since the start of the test, so a count still at 1 means this second
    // start asked nothing.
    EXPECT_EQ(warning.size(), 1);
    ASSERT_TRUE(tmtest::waitUntil([&] { return text("serviceStateText") == "已开启"; }));
}

TEST_F(ThisDeviceViewTest, TheStatusIconFollowsTheSignallingConnection) {
    EXPECT_EQ(iconOf("serviceHeading"), "signal_closed.svg");
    startSignalling();
    EXPECT_EQ(iconOf("serviceHeading"), "signal_open.svg");
    // The server drops the connection, and the client learns of it through the event loop. That is
    // why the state is waited for before the icon is read.
    server->signalling().dropAll();
    ASSERT_TRUE(
        waitUntil([&] { return session->signalling()->state() == State::ConnectionClosed; }));
    EXPECT_EQ(iconOf("serviceHeading"), "signal_closed.svg");
}

TEST_F(ThisDeviceViewTest, TheNewPasswordButtonShowsTheNewPasswordAtOnce) {
    startSignalling();
    // Unmasks the line first; otherwise it would show stars both before and after the change.
    click("toggleConnPwdButton");
    ASSERT_EQ(text("connPwdText"), kFirstPwd);

    click("newConnPwdButton");

    // Read straight after the click, with no wait: the view and the session take the new password
    // before the server has answered. The notice and the request to the server come later and are
    // waited for below.
    EXPECT_EQ(text("connPwdText"), "481");
    EXPECT_EQ(session->connPwd(), "481");
    ASSERT_TRUE(waitUntil([&] { return !shownSnacks().empty(); }));
    using Notice = std::pair<QString, QString>;
    EXPECT_EQ(shownSnacks(), (std::vector{Notice{"提示", "连接密码更新成功"}}));
    EXPECT_TRUE(waitUntil([&] {
        const auto bodies = updateBodies();
        return !bodies.empty() && bodies.back()["connPwd"] == "481";
    }));
}

}  // namespace
