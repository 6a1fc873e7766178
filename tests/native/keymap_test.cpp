// The keymap bookkeeping: which keycode types a keysym, and lending empty keycodes to keysyms the
// keymap lacks.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "native/tminput/src/x11/CoreKeymap.h"
#include "native/tminput/src/x11/SpareKeycodePool.h"

namespace tminput {
namespace {

// Keycodes 8..12, two levels each.
CoreKeymap smallKeymap() {
    // Each row holds the unshifted and then the shifted keysym of one keycode, so keycode 11 owns
    // entries 6 and 7 of the list.
    return CoreKeymap(8, 2,
                      {
                          XK_a, XK_A,             // 8
                          XK_KP_Insert, XK_KP_0,  // 9: the digit needs Num Lock
                          NoSymbol, NoSymbol,     // 10
                          XK_a, XK_A,             // 11: a second a key
                          NoSymbol, NoSymbol,     // 12
                      });
}

// The predicate returns true for a keycode that must not be chosen.
const auto kSkipNone = [](CoreKeymap::Keycode) { return false; };

// A keysym counts as typeable only from the first entry of a keycode's row. XK_KP_0 and XK_A are
// in the map, but only as second entries, so both lookups come back empty.
TEST(CoreKeymap, OnlyTheUnshiftedLevelTypesAKeysym) {
    const CoreKeymap keymap = smallKeymap();
    EXPECT_EQ(keymap.keycodeTyping(XK_a, kSkipNone), 8);
    EXPECT_EQ(keymap.keycodeTyping(XK_KP_Insert, kSkipNone), 9);
    EXPECT_EQ(keymap.keycodeTyping(XK_KP_0, kSkipNone), std::nullopt);
    EXPECT_EQ(keymap.keycodeTyping(XK_A, kSkipNone), std::nullopt);
    EXPECT_EQ(keymap.keycodeTyping(XK_Execute, kSkipNone), std::nullopt);
    // Keycodes 10 and 12 are filled with NoSymbol, yet a lookup for it must not return them as if
    // they typed something.
    EXPECT_EQ(keymap.keycodeTyping(NoSymbol, kSkipNone), std::nullopt);
}

TEST(CoreKeymap, SkippedKeycodesAreLeftOut) {
    const CoreKeymap keymap = smallKeymap();
    // Both 8 and 11 type XK_a. With nothing skipped the lower one is returned, and ruling out 8
    // moves the answer on to 11.
    EXPECT_EQ(keymap.keycodeTyping(XK_a, [](CoreKeymap::Keycode k) { return k == 8; }), 11);
}

TEST(CoreKeymap, EmptyKeycodesAndRecordedChanges) {
    CoreKeymap keymap = smallKeymap();
    EXPECT_EQ(keymap.emptyKeycodes(), (std::vector<CoreKeymap::Keycode>{10, 12}));
    // One keysym for each of the two levels, so the keycode means Execute whatever the state of
    // Shift.
    const std::array<KeySym, 2> execute = {XK_Execute, XK_Execute};
    keymap.setKeysyms(12, execute);
    EXPECT_EQ(keymap.keycodeTyping(XK_Execute, kSkipNone), 12);
    EXPECT_EQ(keymap.baseKeysym(12), static_cast<KeySym>(XK_Execute));
    EXPECT_EQ(keymap.emptyKeycodes(), (std::vector<CoreKeymap::Keycode>{10}));
    // Outside the mapping: nothing to read, nothing changed.
    keymap.setKeysyms(7, execute);
    // 7 and 13 are the direct neighbours of the range 8..12, where an off-by-one in the bounds
    // check would show.
    keymap.setKeysyms(13, execute);
    EXPECT_EQ(keymap.baseKeysym(7), static_cast<KeySym>(NoSymbol));
    EXPECT_EQ(keymap.baseKeysym(13), static_cast<KeySym>(NoSymbol));
}

class SparePool : public ::testing::Test {
protected:
    std::optional<SpareKeycodePool::Keycode> assign(SpareKeycodePool::Keysym keysym) {
        // The lambda reads held_ at the time of the call, so a test changes which keys count as
        // held by assigning held_ between two calls.
        return pool_.assign(keysym, [&](SpareKeycodePool::Keysym k) { return held_.count(k); });
    }

    // With two keycodes, the third distinct keysym already forces the pool to take one back.
    SpareKeycodePool pool_{{200, 201}};
    std::set<SpareKeycodePool::Keysym> held_;
};

TEST_F(SparePool, AKeysymKeepsItsKeycode) {
    EXPECT_EQ(assign(XK_Execute), 200);
    EXPECT_EQ(assign(XK_Select), 201);
    EXPECT_EQ(assign(XK_Execute), 200);
    EXPECT_EQ(assign(XK_Select), 201);
    EXPECT_TRUE(pool_.isSpare(200));
    EXPECT_TRUE(pool_.isSpare(201));
    EXPECT_FALSE(pool_.isSpare(38));
}

TEST_F(SparePool, WhenAllAreLentTheOneUsedLongestAgoIsLentAgain) {
    ASSERT_EQ(assign(XK_Execute), 200);
    ASSERT_EQ(assign(XK_Select), 201);
    ASSERT_EQ(assign(XK_Execute), 200);  // Select is now the one used longest ago
    EXPECT_EQ(assign(XK_Clear), 201);
    // Clear has just taken 201, which leaves Execute on 200 as the oldest use.
    EXPECT_EQ(assign(XK_Kanji), 200);
}

TEST_F(SparePool, AHeldKeyKeepsItsKeycode) {
    ASSERT_EQ(assign(XK_Execute), 200);
    ASSERT_EQ(assign(XK_Select), 201);
    held_ = {XK_Execute};
    EXPECT_EQ(assign(XK_Clear), 201);  // not 200, although Execute was used longest ago
    held_ = {XK_Execute, XK_Clear};
    // Both keycodes now belong to held keysyms, so a new keysym gets nothing rather than a keycode
    // whose key is still down.
    EXPECT_EQ(assign(XK_Kanji), std::nullopt);
    // A held keysym that already has a keycode still gets it back, even while nothing can be lent.
    EXPECT_EQ(assign(XK_Execute), 200);
}

TEST(SparePoolWithoutKeycodes, LendsNothing) {
    SpareKeycodePool pool({});
    EXPECT_EQ(pool.assign(XK_Execute, [](SpareKeycodePool::Keysym) { return false; }),
              std::nullopt);
}

}  // namespace
}  // namespace tminput
