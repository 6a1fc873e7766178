/*
 * Types into a real DeviceIdField through key events and checks the grouped text, the cursor and
 * the plain device id after each edit. SetUp loads the scene and gives the field keyboard focus,
 * which the typing in every test relies on.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "tests/core/ui/QmlComponentFixture.h"

namespace {

constexpr char kScene[] = R"(
import QtQuick
import Telmora

Window {
    width: 600
    height: 200
    DeviceIdField {
        objectName: "field"
        width: 500
    }
}
)";

class DeviceIdFieldTest : public tmtest::QmlComponentFixture {
protected:
    void SetUp() override {
        // The base class adds the import path that the scene's Telmora import needs, so it has to
        // run before load.
        QmlComponentFixture::SetUp();
        ASSERT_NE(load(kScene), nullptr);
        field = item("field");
        ASSERT_NE(field, nullptr);
        // Key events go to the window and on to its focus item, so the window must be active and
        // the field focused before anything is typed.
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        field->forceActiveFocus();
        ASSERT_TRUE(field->hasActiveFocus());
    }
    // QTest types strings into widgets only; a window gets its characters one by one.
    void type(const char* characters) {
        for (const char* c = characters; *c; ++c) {
            QTest::keyClick(window.get(), *c);
        }
    }
    QString text() const { return field->property("text").toString(); }
    int cursor() const { return field->property("cursorPosition").toInt(); }
    QString deviceId() const { return field->property("deviceId").toString(); }

    QQuickItem* field = nullptr;
};

TEST_F(DeviceIdFieldTest, TypedDigitsAreGroupedAsTheyComeIn) {
    type("1234");
    EXPECT_EQ(text(), QStringLiteral("1 234"));
    type("567");
    EXPECT_EQ(text(), QStringLiteral("1 234 567"));
    // The end of the text: "1 234 567" has nine characters, blanks included.
    EXPECT_EQ(cursor(), 9);
    EXPECT_EQ(deviceId(), QStringLiteral("1234567"));
}

TEST_F(DeviceIdFieldTest, EditingInsideKeepsTheCursorBeforeTheSameCharacters) {
    type("123456789");
    ASSERT_EQ(text(), QStringLiteral("123 456 789"));
    field->setProperty("cursorPosition", 5);  // right after the 4
    QTest::keyClick(window.get(), Qt::Key_0);
    EXPECT_EQ(text(), QStringLiteral("1 234 056 789"));
    // The six characters "56 789" stay right of the cursor. The new text has 13 characters, so the
    // cursor lands at 13 - 6 = 7.
    EXPECT_EQ(cursor(), 7);

    QTest::keyClick(window.get(), Qt::Key_Backspace);  // takes the 0 back out
    EXPECT_EQ(text(), QStringLiteral("123 456 789"));
    // The same six characters are still on the right: 11 - 6 = 5, where the cursor was before the
    // 0 was typed.
    EXPECT_EQ(cursor(), 5);
    EXPECT_EQ(deviceId(), QStringLiteral("123456789"));
}

// No key is pressed here, so the device id has to follow the text property itself and not only the
// typing path.
TEST_F(DeviceIdFieldTest, TextSetFromOutsideUpdatesTheDeviceId) {
    field->setProperty("text", QStringLiteral("12 345"));
    EXPECT_EQ(deviceId(), QStringLiteral("12345"));
}

}  // namespace
