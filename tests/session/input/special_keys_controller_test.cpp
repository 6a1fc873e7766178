// The special-keys row: four sticky modifiers and eight keys sent as a down and an up.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <vector>

#include "app/session/input/SpecialKeysController.h"

namespace {

using app::Json;
using app::SpecialKeysController;

// Presses the row's buttons by index and checks three outcomes: the list of flags, the combined
// modifiers and the JSON keys handed to the callback. Indexes 0 to 3 switch a modifier and send
// nothing, while 4 to 11 send a key twice and leave their flag off. GoogleTest builds a new
// fixture for each test, so no press carries over. The callback writes into sent, which is
// declared before row so that it exists first and is destroyed last.
class SpecialKeysControllerTest : public ::testing::Test {
protected:
    std::vector<Json> sent;
    SpecialKeysController row{[this](const Json& key) { sent.push_back(key); }};

    // Converts the QVariant list to plain bools, so one comparison covers the values and the
    // length of the row.
    std::vector<bool> flags() const {
        std::vector<bool> list;
        for (const QVariant& flag : row.flags()) {
            list.push_back(flag.toBool());
        }
        return list;
    }
};

TEST_F(SpecialKeysControllerTest, StartsWithTwelveFlagsOff) {
    EXPECT_EQ(flags(), std::vector<bool>(12, false));
    EXPECT_EQ(row.stickyModifiers(), app::KeyModifiers{});
}

TEST_F(SpecialKeysControllerTest, TheFirstFourButtonsSwitchTheirStickyModifier) {
    QSignalSpy changed(&row, &SpecialKeysController::flagsChanged);
    row.onSpecialKeyPressed(1);  // Alt
    row.onSpecialKeyPressed(3);  // Meta
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(row.flag(1));
    EXPECT_TRUE(row.flag(3));
    EXPECT_FALSE(row.flag(0));
    EXPECT_EQ(row.stickyModifiers(), (app::KeyModifiers{.alt = true, .meta = true}));
    row.onSpecialKeyPressed(1);
    EXPECT_FALSE(row.flag(1));
    EXPECT_EQ(row.stickyModifiers(), (app::KeyModifiers{.meta = true}));
    EXPECT_TRUE(sent.empty()) << "switching a modifier sends no key";
}

TEST_F(SpecialKeysControllerTest, EachKeyButtonSendsItsNameDownThenUp) {
    const std::vector<std::string> names = {"esc", "insert", "delete",   "home",
                                            "end", "pageUp", "pageDown", "tab"};
    // Key buttons follow the four modifiers, so index 4 pairs with names[0] and index 11 with
    // names[7].
    for (int index = 4; index < 12; ++index) {
        sent.clear();
        row.onSpecialKeyPressed(index);
        ASSERT_EQ(sent.size(), 2u) << index;
        EXPECT_EQ(sent[0]["LogicalKey"], names[index - 4]);
        EXPECT_EQ(sent[0]["Type"], "down");
        EXPECT_EQ(sent[1]["LogicalKey"], names[index - 4]);
        EXPECT_EQ(sent[1]["Type"], "up");
    }
    EXPECT_EQ(flags(), std::vector<bool>(12, false)) << "key buttons do not stay on";
}

TEST_F(SpecialKeysControllerTest, EscCarriesTheStickyModifiersOnBothHalves) {
    row.onSpecialKeyPressed(SpecialKeysController::kCtrl);
    row.onSpecialKeyPressed(SpecialKeysController::kShift);
    row.onSpecialKeyPressed(4);
    ASSERT_EQ(sent.size(), 2u);
    // Comparing the dumped text also pins the order of the fields and shows that modifiers that
    // are off are written as false, not left out.
    EXPECT_EQ(sent[0].dump(),
              R"({"LogicalKey":"esc","Type":"down","Ctrl":true,"Shift":true,"Alt":false,)"
              R"("Meta":false})");
    EXPECT_EQ(sent[1].dump(),
              R"({"LogicalKey":"esc","Type":"up","Ctrl":true,"Shift":true,"Alt":false,)"
              R"("Meta":false})");
}

TEST_F(SpecialKeysControllerTest, ObserverModeSendsNoRowKeysButModifiersStillSwitch) {
    row.setObserverMode(true);
    row.onSpecialKeyPressed(0);
    row.onSpecialKeyPressed(11);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(row.flag(0));
}

TEST_F(SpecialKeysControllerTest, ClearSwitchesEveryModifierOff) {
    row.onSpecialKeyPressed(0);
    row.onSpecialKeyPressed(2);
    // Made after the two presses, so the count of 1 belongs to clear() alone: two modifiers go off
    // with one signal.
    QSignalSpy changed(&row, &SpecialKeysController::flagsChanged);
    row.clear();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(flags(), std::vector<bool>(12, false));
}

TEST_F(SpecialKeysControllerTest, IndexesOutsideTheRowAreIgnored) {
    // -1 and 12 are the nearest indexes on either side of the valid range.
    row.onSpecialKeyPressed(-1);
    row.onSpecialKeyPressed(12);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(flags(), std::vector<bool>(12, false));
    EXPECT_FALSE(row.flag(12));
}

}  // namespace
