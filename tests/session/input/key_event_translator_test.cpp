// Key objects for keys typed on this keyboard: down for every press (auto-repeats included), one
// up, and the modifiers held at that moment or switched on in the special-keys row.
#include <gtest/gtest.h>

#include <vector>

#include "app/session/input/KeyEventTranslator.h"
#include "app/session/input/SpecialKeysController.h"
#include "app/session/input/XKeysyms.h"

namespace {

using app::Json;
using app::KeyInput;
namespace xk = app::xkeysym;

// Checks how typed keys become the key objects sent to the host. The small builders make KeyInput
// events, the translator's handle() turns them into JSON, and the fixture collects the results in
// sent, where types() and flags() read them back. The modifier flags combine three sources: the
// flags Qt reports, the keys the translator remembers as held, and the modifiers switched on in
// the row. Since the translator keeps state between events, the order of the calls in a test
// matters. The last two tests check the ready-made key combinations without a translator.
KeyInput down(int qtKey, quint32 keysym, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return KeyInput{.pressed = true, .qtKey = qtKey, .keysym = keysym, .modifiers = modifiers};
}

KeyInput up(int qtKey, quint32 keysym, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return KeyInput{.pressed = false, .qtKey = qtKey, .keysym = keysym, .modifiers = modifiers};
}

// Takes a copy, so the same helper marks a press or a release without changing the caller's event.
KeyInput repeated(KeyInput event) {
    event.autoRepeat = true;
    return event;
}

class KeyEventTranslatorTest : public ::testing::Test {
protected:
    std::vector<Json> sent;
    // Writes to the same list as the translator, so a key object sent by the row would show up in
    // the counts and positions the tests check.
    app::SpecialKeysController row{[this](const Json& key) { sent.push_back(key); }};
    // The second callback asks the row for its modifiers when it is called, so a switch made after
    // construction still counts. The row is declared first because the callback uses it.
    app::KeyEventTranslator translator{[this](const Json& key) { sent.push_back(key); },
                                       [this] { return row.stickyModifiers(); }};

    std::vector<std::string> types() const {
        std::vector<std::string> list;
        for (const Json& key : sent) {
            list.push_back(key["Type"].get<std::string>());
        }
        return list;
    }
    // "Ctrl", "Shift", "Alt", "Meta" of the n-th key object as four letters, '-' for off.
    std::string flags(std::size_t n) const {
        // at() throws if fewer key objects were sent, so a missing one fails the test instead of
        // reading past the end. Ctrl and Alt together read "C-A-".
        const Json& key = sent.at(n);
        std::string out;
        out += key["Ctrl"].get<bool>() ? 'C' : '-';
        out += key["Shift"].get<bool>() ? 'S' : '-';
        out += key["Alt"].get<bool>() ? 'A' : '-';
        out += key["Meta"].get<bool>() ? 'M' : '-';
        return out;
    }
};

TEST_F(KeyEventTranslatorTest, PressAndReleaseOfAGiveDownThenUpInTheHostsKeyOrder) {
    translator.handle(down(Qt::Key_A, 'a'));
    translator.handle(up(Qt::Key_A, 'a'));
    ASSERT_EQ(sent.size(), 2u);
    // Comparing the text fixes the order of the members as well as their values, from LogicalKey
    // to Meta.
    EXPECT_EQ(sent[0].dump(),
              R"({"LogicalKey":"A","Type":"down","Ctrl":false,"Shift":false,"Alt":false,)"
              R"("Meta":false})");
    EXPECT_EQ(sent[1].dump(),
              R"({"LogicalKey":"A","Type":"up","Ctrl":false,"Shift":false,"Alt":false,)"
              R"("Meta":false})");
}

TEST_F(KeyEventTranslatorTest, AHeldKeySendsADownPerRepeatAndOneUp) {
    // Qt on X11 reports each repeat as a release and a press, both marked auto-repeated.
    translator.handle(down(Qt::Key_A, 'a'));
    // Each turn adds one down, since the release marked as a repeat is dropped: one first press
    // and three repeats make four downs, then the unmarked release gives the only up.
    for (int i = 0; i < 3; ++i) {
        translator.handle(repeated(up(Qt::Key_A, 'a')));
        translator.handle(repeated(down(Qt::Key_A, 'a')));
    }
    translator.handle(up(Qt::Key_A, 'a'));
    EXPECT_EQ(types(), (std::vector<std::string>{"down", "down", "down", "down", "up"}));
}

TEST_F(KeyEventTranslatorTest, StickyCtrlGoesWithTheDownAndTheUp) {
    // The events below carry no Qt modifier, so the Ctrl flag can only come from the row. The row
    // sends nothing for this press, hence exactly two objects.
    row.onSpecialKeyPressed(app::SpecialKeysController::kCtrl);
    translator.handle(down(Qt::Key_C, 'c'));
    translator.handle(up(Qt::Key_C, 'c'));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["LogicalKey"], "C");
    EXPECT_EQ(flags(0), "C---");
    EXPECT_EQ(flags(1), "C---");
}

TEST_F(KeyEventTranslatorTest, HeldRightControlSetsCtrlUntilItIsReleased) {
    // Qt's flags on a modifier's own event differ by platform; here they lag behind the key.
    translator.handle(down(Qt::Key_Control, xk::kControlR));
    translator.handle(down(Qt::Key_A, 'a', Qt::ControlModifier));
    translator.handle(up(Qt::Key_A, 'a', Qt::ControlModifier));
    // Qt still reports Control here although this event releases it; the translator has to take
    // the key itself out of the flags.
    translator.handle(up(Qt::Key_Control, xk::kControlR, Qt::ControlModifier));
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0]["LogicalKey"], "RControl");
    EXPECT_EQ(flags(0), "C---");
    EXPECT_EQ(flags(1), "C---");
    EXPECT_EQ(flags(2), "C---");
    EXPECT_EQ(sent[3]["LogicalKey"], "RControl");
    EXPECT_EQ(sent[3]["Type"], "up");
    EXPECT_EQ(flags(3), "----");
}

TEST_F(KeyEventTranslatorTest, ReleasingOneControlKeepsTheOtherHeld) {
    translator.handle(down(Qt::Key_Control, xk::kControlL));
    translator.handle(down(Qt::Key_Control, xk::kControlR, Qt::ControlModifier));
    translator.handle(up(Qt::Key_Control, xk::kControlL, Qt::ControlModifier));
    // Both keys have the same Qt code, so they must be told apart by keysym. Tracking by Qt code
    // would clear Ctrl when the left one goes up, while the right one is still down.
    EXPECT_EQ(flags(2), "C---");
}

TEST_F(KeyEventTranslatorTest, QtsModifierFlagsWinWhenAPressOrAReleaseWentElsewhere) {
    translator.handle(down(Qt::Key_Shift, xk::kShiftL));
    // The Shift release went to another window: the next key reports no Shift.
    translator.handle(down(Qt::Key_B, 'b'));
    // Ctrl went down before the keyboard came here.
    translator.handle(down(Qt::Key_B, 'b', Qt::ControlModifier));
    EXPECT_EQ(flags(0), "-S--");
    // The remembered Shift gives way because Qt's event no longer reports it. Without that, one
    // missed release would leave Shift on for later keys.
    EXPECT_EQ(flags(1), "----");
    // The opposite case: Ctrl counts though no press of it was seen here.
    EXPECT_EQ(flags(2), "C---");
}

TEST_F(KeyEventTranslatorTest, AltGrCountsAsAltThoughQtReportsNoAltFlag) {
    translator.handle(down(Qt::Key_AltGr, xk::kIsoLevel3Shift));
    // Qt's flags are empty here, but unlike the Shift case above this must not clear the held key:
    // AltGr stays on until its release arrives.
    translator.handle(down(Qt::Key_Q, 'q'));
    translator.handle(up(Qt::Key_AltGr, xk::kIsoLevel3Shift));
    translator.handle(down(Qt::Key_Q, 'q'));
    EXPECT_EQ(sent[0]["LogicalKey"], "RAlt");
    EXPECT_EQ(flags(1), "--A-");
    EXPECT_EQ(flags(3), "----");
}

TEST_F(KeyEventTranslatorTest, KeysHeldWhenTheFocusLeftAreForgotten) {
    translator.handle(down(Qt::Key_AltGr, xk::kIsoLevel3Shift));
    // Qt's flags never show AltGr, so a release that went to another window could not be noticed
    // from later events. Without this call the next key would still carry Alt.
    translator.forgetHeldKeys();
    translator.handle(down(Qt::Key_Q, 'q'));
    EXPECT_EQ(flags(1), "----");
}

TEST_F(KeyEventTranslatorTest, TheWindowsKeyIsNamedMetaAndSetsMeta) {
    translator.handle(down(Qt::Key_Super_L, xk::kSuperL));
    translator.handle(down(Qt::Key_E, 'e', Qt::MetaModifier));
    ASSERT_EQ(sent.size(), 2u);
    // The name Meta is used for the key as well as for the flag, and the key's own press already
    // has the flag set.
    EXPECT_EQ(sent[0]["LogicalKey"], "Meta");
    EXPECT_EQ(flags(0), "---M");
    EXPECT_EQ(sent[1]["LogicalKey"], "E");
    EXPECT_EQ(flags(1), "---M");
}

TEST_F(KeyEventTranslatorTest, AShiftedCharacterIsSentAsItsKeyWithShift) {
    translator.handle(down(Qt::Key_Shift, xk::kShiftL));
    translator.handle(down(Qt::Key_Exclam, '!', Qt::ShiftModifier));
    // The character '!' goes out as the key "1", and the Shift flag carries the rest.
    EXPECT_EQ(sent[1]["LogicalKey"], "1");
    EXPECT_EQ(flags(1), "-S--");
}

TEST_F(KeyEventTranslatorTest, AKeyWithoutANameIsStillSent) {
    translator.handle(down(Qt::Key_QuoteLeft, '`'));
    ASSERT_EQ(sent.size(), 1u);
    // The object is sent with a null name; the key is not dropped.
    EXPECT_TRUE(sent[0]["LogicalKey"].is_null());
}

TEST_F(KeyEventTranslatorTest, ObserverModeSendsNothingButStillFollowsHeldKeys) {
    // The mode stops the sending, not the tracking. AltGr pressed now must still be known when
    // control mode returns, or the host would get later keys without Alt.
    translator.setObserverMode(true);
    translator.handle(down(Qt::Key_AltGr, xk::kIsoLevel3Shift));
    translator.handle(down(Qt::Key_A, 'a'));
    EXPECT_TRUE(sent.empty());
    translator.setObserverMode(false);
    translator.handle(down(Qt::Key_Shift, xk::kShiftR));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["LogicalKey"], "RShift");
    // S comes from the right Shift just pressed, A from the AltGr pressed while observing.
    EXPECT_EQ(flags(0), "-SA-");
}

TEST(KeyCombinationsTest, LockScreenIsCtrlLDownAndUp) {
    // Ctrl is only a flag on the two objects; it has no key object of its own. The name is a
    // lower-case "l", while typed letters are sent in upper case.
    const auto keys = app::lockScreenKeys();
    EXPECT_EQ(keys[0].dump(),
              R"({"LogicalKey":"l","Type":"down","Ctrl":true,"Shift":false,"Alt":false,)"
              R"("Meta":false})");
    EXPECT_EQ(keys[1].dump(),
              R"({"LogicalKey":"l","Type":"up","Ctrl":true,"Shift":false,"Alt":false,)"
              R"("Meta":false})");
}

TEST(KeyCombinationsTest, CtrlAltDelIsDeleteWithCtrlAndAltDownAndUp) {
    const auto keys = app::ctrlAltDelKeys();
    // Ctrl and Alt are set on the down and on the up, so neither object depends on modifier keys
    // sent before it.
    EXPECT_EQ(keys[0].dump(),
              R"({"LogicalKey":"delete","Type":"down","Ctrl":true,"Shift":false,"Alt":true,)"
              R"("Meta":false})");
    EXPECT_EQ(keys[1].dump(),
              R"({"LogicalKey":"delete","Type":"up","Ctrl":true,"Shift":false,"Alt":true,)"
              R"("Meta":false})");
}

}  // namespace
