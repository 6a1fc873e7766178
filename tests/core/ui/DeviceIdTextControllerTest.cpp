/*
 * Checks DeviceIdTextController without any QML: its text, the device id derived from it, and when
 * each of the two reports a change. Text arrives either through setText, which keeps it as given,
 * or through format, which groups an edit, stores the result and returns it with the new cursor
 * position. The spies live as long as the fixture, so tests that set up a starting text clear them
 * before the step they measure.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/core/ui/DeviceIdTextController.h"

namespace {

using app::DeviceIdTextController;

class DeviceIdTextControllerTest : public ::testing::Test {
protected:
    // Has to stay the first member: the two spies below connect to it in their initialisers, and
    // members are initialised in declaration order.
    DeviceIdTextController controller;
    QSignalSpy textSpy{&controller, &DeviceIdTextController::textChanged};
    QSignalSpy deviceIdSpy{&controller, &DeviceIdTextController::deviceIdChanged};
};

TEST_F(DeviceIdTextControllerTest, DeviceIdIsTheTextWithoutBlanks) {
    controller.setText(QStringLiteral(" 1 234  567 "));
    EXPECT_EQ(controller.deviceId(), QStringLiteral("1234567"));
    EXPECT_EQ(textSpy.count(), 1);
    EXPECT_EQ(deviceIdSpy.count(), 1);
}

// "1234" and "1 234" are different texts with the same id. textSpy is not cleared in between and
// counts both, while deviceIdSpy counts only from the second call.
TEST_F(DeviceIdTextControllerTest, RegroupingAloneDoesNotChangeTheDeviceId) {
    controller.setText(QStringLiteral("1234"));
    deviceIdSpy.clear();
    controller.setText(QStringLiteral("1 234"));
    EXPECT_EQ(textSpy.count(), 2);
    EXPECT_EQ(deviceIdSpy.count(), 0);
    EXPECT_EQ(controller.deviceId(), QStringLiteral("1234"));
}

TEST_F(DeviceIdTextControllerTest, SettingTheSameTextNotifiesNothing) {
    controller.setText(QStringLiteral("123"));
    textSpy.clear();
    deviceIdSpy.clear();
    controller.setText(QStringLiteral("123"));
    EXPECT_EQ(textSpy.count(), 0);
    EXPECT_EQ(deviceIdSpy.count(), 0);
}

TEST_F(DeviceIdTextControllerTest, FormatGroupsTakesTheTextAndPlacesTheCursor) {
    // A 0 typed right after the 4 of "123 456 789".
    const QVariantMap result =
        controller.format(QStringLiteral("123 456 789"), QStringLiteral("123 4056 789"), 6);
    // Six characters, "56 789", were right of the cursor in the edited text. They stay there, so
    // in the 13 characters of the result the cursor is at 13 - 6 = 7.
    EXPECT_EQ(result.value(QStringLiteral("text")).toString(), QStringLiteral("1 234 056 789"));
    EXPECT_EQ(result.value(QStringLiteral("cursor")).toInt(), 7);
    EXPECT_EQ(controller.text(), QStringLiteral("1 234 056 789"));
    EXPECT_EQ(controller.deviceId(), QStringLiteral("1234056789"));
    // The text is stored once, already grouped; the ungrouped edit is never announced as a text of
    // its own.
    EXPECT_EQ(textSpy.count(), 1);
    EXPECT_EQ(deviceIdSpy.count(), 1);
}

TEST_F(DeviceIdTextControllerTest, FormatOfAnEmptiedFieldClearsTheText) {
    controller.setText(QStringLiteral("1 234"));
    textSpy.clear();
    const QVariantMap result = controller.format(QStringLiteral("1 234"), QString(), 0);
    EXPECT_EQ(result.value(QStringLiteral("text")).toString(), QString());
    EXPECT_EQ(result.value(QStringLiteral("cursor")).toInt(), 0);
    EXPECT_TRUE(controller.text().isEmpty());
    EXPECT_TRUE(controller.deviceId().isEmpty());
    EXPECT_EQ(textSpy.count(), 1);
}

// Old and new text are equal, as after a mere cursor move, so position 2 comes back as it was
// given.
TEST_F(DeviceIdTextControllerTest, FormatOfUnchangedTextKeepsTheCursor) {
    const QVariantMap result =
        controller.format(QStringLiteral("123 456"), QStringLiteral("123 456"), 2);
    EXPECT_EQ(result.value(QStringLiteral("text")).toString(), QStringLiteral("123 456"));
    EXPECT_EQ(result.value(QStringLiteral("cursor")).toInt(), 2);
}

}  // namespace
