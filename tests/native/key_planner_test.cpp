// The modifier rules: which keys a sequence of key objects presses and releases, and that nothing
// stays held afterwards.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "native/tminput/src/common/KeyPlanner.h"
#include "native/tminput/src/x11/X11KeyNames.h"

namespace tminput {

// gtest finds this through the namespace of KeyStep, so it must stand in tminput itself and not in
// the unnamed namespace below. It makes a failed comparison list readable steps.
void PrintTo(const KeyStep& step, std::ostream* out) {
    *out << (step.action == KeyStepAction::Press ? "press " : "release ") << "0x" << std::hex
         << step.key;
}

namespace {

constexpr PlatformKey kCtrl = XK_Control_L;
constexpr PlatformKey kRightCtrl = XK_Control_R;
constexpr PlatformKey kShift = XK_Shift_L;
constexpr PlatformKey kRightShift = XK_Shift_R;
constexpr PlatformKey kAlt = XK_Alt_L;
constexpr PlatformKey kSuper = XK_Super_L;

KeyStep press(PlatformKey key) {
    return KeyStep::press(key);
}
KeyStep release(PlatformKey key) {
    return KeyStep::release(key);
}

// Designated initialisers name just the flags that are set; the others stay false.
constexpr ModifierFlags kNone{};
constexpr ModifierFlags kCtrlFlag{.ctrl = true};
constexpr ModifierFlags kShiftFlag{.shift = true};
constexpr ModifierFlags kAltFlag{.alt = true};
constexpr ModifierFlags kCtrlAltFlags{.ctrl = true, .alt = true};
constexpr ModifierFlags kMetaFlag{.meta = true};

// One key object as the controller would send it, with the steps it must produce in exactly this
// order. An empty list means that the command does nothing.
struct Command {
    const char* name;
    KeyDirection direction;
    ModifierFlags flags;
    std::vector<KeyStep> expectedSteps;
};

struct Scenario {
    // Also serves as the gtest case name, so it must be unique and made of letters and digits
    // only.
    const char* title;
    std::vector<Command> commands;
    std::vector<PlatformKey> heldAtEnd;  // modifiers and other keys, in holding order
};

// Without this, gtest would print a failing parameter as raw bytes.
void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.title;
}

// The library's state across commands, as the backend keeps it.
class Keyboard {
public:
    // Goes from name to keysym to PlannedKey, marking the key as a modifier where it is one, and
    // has the planner work out the steps from the flags and the keys held so far.
    std::vector<KeyStep> send(const Command& command) {
        const std::optional<KeySym> keysym = keysymForName(command.name);
        // ASSERT_TRUE cannot be used in a function that returns a value. The check therefore lets
        // the code run on, and value_or(0) below avoids reading an empty optional.
        EXPECT_TRUE(keysym.has_value()) << command.name;
        const PlannedKey key{static_cast<PlatformKey>(keysym.value_or(0)),
                             modifierForKeysym(keysym.value_or(0))};
        KeyPlan plan = planKeyCommand(command.direction, command.flags, key, x11FlagKeys(), held_);
        // Carrying the new state over is what links one command to the next. Without it, the up of
        // "C" after its down would find nothing held and give no steps.
        held_ = plan.held;
        return plan.steps;
    }

    // Lists modifiers first and then the other keys, each in the order kept by the planner, so
    // heldAtEnd has to be written in that order too.
    std::vector<PlatformKey> held() const {
        std::vector<PlatformKey> keys;
        for (const HeldModifier& modifier : held_.modifiers) {
            keys.push_back(modifier.key);
        }
        keys.insert(keys.end(), held_.keys.begin(), held_.keys.end());
        return keys;
    }

private:
    HeldKeys held_;
};

class KeyPlanning : public ::testing::TestWithParam<Scenario> {};

TEST_P(KeyPlanning, StepsAndHeldKeys) {
    // Each scenario starts with nothing held.
    Keyboard keyboard;
    for (std::size_t i = 0; i < GetParam().commands.size(); ++i) {
        const Command& command = GetParam().commands[i];
        // Adds the position and name of the command to a failure, since a key such as "A" may
        // occur several times in one scenario.
        SCOPED_TRACE("command " + std::to_string(i) + " " + command.name +
                     (command.direction == KeyDirection::Down ? " down" : " up"));
        // A mismatch does not stop the scenario, but later commands build on the state it left, so
        // look at the first failure first.
        EXPECT_EQ(keyboard.send(command), command.expectedSteps);
    }
    EXPECT_EQ(keyboard.held(), GetParam().heldAtEnd);
}

constexpr auto kDown = KeyDirection::Down;
constexpr auto kUp = KeyDirection::Up;

// A down first releases held modifiers whose flag is missing, then presses the flagged ones not
// yet held, then the key, and lastly releases what it pressed for the flags in reverse.
// Ctrl+Alt+delete thus gives Ctrl, Alt, Delete down, then Alt, Ctrl up. An up presses nothing: it
// releases unflagged modifiers and then the key, if held. A modifier sent as a key of its own
// stays down for later commands. A second "SHIFT" down without its flag releases and presses it
// again, leaving one entry held.
INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyPlanning,
    ::testing::Values(
        Scenario{"CtrlC",
                 {{"C", kDown, kCtrlFlag, {press(kCtrl), press(XK_c), release(kCtrl)}},
                  {"C", kUp, kCtrlFlag, {release(XK_c)}}},
                 {}},
        Scenario{"ShiftedLetterKeepsOnlyTheLetterDownUntilItsUp",
                 {{"A", kDown, kShiftFlag, {press(kShift), press(XK_a), release(kShift)}}},
                 {XK_a}},
        Scenario{"CtrlAltDeleteDownAloneLeavesOnlyDeleteHeld",
                 {{"delete",
                   kDown,
                   kCtrlAltFlags,
                   {press(kCtrl), press(kAlt), press(XK_Delete), release(kAlt), release(kCtrl)}}},
                 {XK_Delete}},
        Scenario{"CtrlAltDeleteDownAndUpLeavesNothing",
                 {{"delete",
                   kDown,
                   kCtrlAltFlags,
                   {press(kCtrl), press(kAlt), press(XK_Delete), release(kAlt), release(kCtrl)}},
                  {"delete", kUp, kCtrlAltFlags, {release(XK_Delete)}}},
                 {}},
        Scenario{"HeldControlServesTheKeysAfterIt",
                 {{"CONTROL", kDown, kCtrlFlag, {press(kCtrl)}},
                  {"V", kDown, kCtrlFlag, {press(XK_v)}},
                  {"V", kUp, kCtrlFlag, {release(XK_v)}},
                  {"CONTROL", kUp, kNone, {release(kCtrl)}}},
                 {}},
        Scenario{"LostControlUpIsMadeUpByTheNextKeyWithoutCtrl",
                 {{"CONTROL", kDown, kCtrlFlag, {press(kCtrl)}},
                  {"X", kDown, kNone, {release(kCtrl), press(XK_x)}},
                  {"X", kUp, kNone, {release(XK_x)}}},
                 {}},
        Scenario{"EvenAnUpWithoutTheFlagReleasesTheModifier",
                 {{"MENU", kDown, kAltFlag, {press(kAlt)}},
                  {"TAB", kDown, kAltFlag, {press(XK_Tab)}},
                  {"TAB", kUp, kNone, {release(kAlt), release(XK_Tab)}}},
                 {}},
        Scenario{"RightHandModifierSatisfiesTheFlag",
                 {{"RShift", kDown, kShiftFlag, {press(kRightShift)}},
                  {"A", kDown, kShiftFlag, {press(XK_a)}},
                  {"A", kUp, kShiftFlag, {release(XK_a)}},
                  {"RShift", kUp, kNone, {release(kRightShift)}}},
                 {}},
        Scenario{"ModifiersAreTrackedPerKey",
                 {{"CONTROL", kDown, kCtrlFlag, {press(kCtrl)}},
                  {"RControl", kDown, kCtrlFlag, {press(kRightCtrl)}},
                  {"RControl", kUp, kCtrlFlag, {release(kRightCtrl)}}},
                 {kCtrl}},
        Scenario{"ModifierUpAlreadyReleasedForItsFlagIsNotReleasedTwice",
                 {{"CONTROL", kDown, kCtrlFlag, {press(kCtrl)}},
                  {"CONTROL", kUp, kNone, {release(kCtrl)}}},
                 {}},
        Scenario{"AutoRepeatPressesAgainAndOneUpReleases",
                 {{"A", kDown, kShiftFlag, {press(kShift), press(XK_a), release(kShift)}},
                  {"A", kDown, kShiftFlag, {press(kShift), press(XK_a), release(kShift)}},
                  {"A", kUp, kShiftFlag, {release(XK_a)}},
                  {"A", kUp, kShiftFlag, {}}},
                 {}},
        Scenario{"UpOfAKeyNeverPressedDoesNothing",
                 {{"ENTER", kUp, kNone, {}}, {"SHIFT", kUp, kNone, {}}},
                 {}},
        Scenario{"MetaFlagPressesSuper",
                 {{"l", kDown, kMetaFlag, {press(kSuper), press(XK_l), release(kSuper)}},
                  {"l", kUp, kMetaFlag, {release(XK_l)}}},
                 {}},
        Scenario{"ModifierKeyDownWithoutItsFlagIsStillHeld",
                 {{"SHIFT", kDown, kNone, {press(kShift)}},
                  {"SHIFT", kDown, kNone, {release(kShift), press(kShift)}}},
                 {kShift}}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace tminput
