// A popup made on its first opening, the way the root view holds its dialogs: nothing exists
// before, and once opened it behaves like one declared in place (sized by the window, its
// handlers reaching the scene, one instance for every opening).
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include "tests/core/ui/QmlComponentFixture.h"

namespace {

constexpr char kScene[] = R"(
import QtQuick
import Telmora

Window {
    id: scene
    width: 300
    height: 700
    property int accepts: 0

    OnDemandPopup {
        id: exitConfirm
        objectName: "holder"
        sourceComponent: Component {
            ExitConfirmDialog { onAccepted: scene.accepts += 1 }
        }
    }
    function openDialog() { return exitConfirm.open() }
}
)";

class OnDemandPopupTest : public tmtest::QmlComponentFixture {
protected:
    void SetUp() override {
        QmlComponentFixture::SetUp();
        ASSERT_NE(load(kScene), nullptr);
        holder = window->findChild<QObject*>(QStringLiteral("holder"));
        ASSERT_NE(holder, nullptr);
    }
    QObject* dialog() const { return window->findChild<QObject*>("exitConfirmDialog"); }
    QObject* openDialog() {
        QVariant returned;
        EXPECT_TRUE(QMetaObject::invokeMethod(window.get(), "openDialog",
                                              Q_RETURN_ARG(QVariant, returned)));
        return returned.value<QObject*>();
    }
    bool holderSaysOpened() const { return holder->property("opened").toBool(); }

    QObject* holder = nullptr;
};

TEST_F(OnDemandPopupTest, NothingIsMadeBeforeTheFirstOpening) {
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_FALSE(holderSaysOpened());
    EXPECT_TRUE(warningText().isEmpty()) << warningText().toStdString();
}

TEST_F(OnDemandPopupTest, OpeningMakesTheDialogAndShowsItSizedByTheWindow) {
    QObject* opened = openDialog();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened, dialog());
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened->property("opened").toBool(); }));
    EXPECT_TRUE(holderSaysOpened());
    // The dialog's width follows its parent's: the holder must span the window like the
    // dialog's own parent did (300 - 48).
    EXPECT_DOUBLE_EQ(opened->property("width").toDouble(), 252.0);
    EXPECT_TRUE(warningText().isEmpty()) << warningText().toStdString();
}

TEST_F(OnDemandPopupTest, HandlersReachTheSceneAndEveryOpeningUsesTheSameDialog) {
    QPointer<QObject> first = openDialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return holderSaysOpened(); }));
    click(item("exitConfirm"));
    EXPECT_EQ(window->property("accepts").toInt(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !holderSaysOpened(); }));

    QObject* second = openDialog();
    EXPECT_EQ(second, first.data());
    EXPECT_TRUE(QTest::qWaitFor([&] { return holderSaysOpened(); }));
}

}  // namespace
