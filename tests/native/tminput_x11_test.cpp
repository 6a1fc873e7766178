// The built tminput.so against a real X server (Xvfb): what a window sees of the injected pointer
// and key input, and that no key stays held afterwards.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "tests/native/x11_event_window.h"
#include "tests/native/xvfb_environment.h"

namespace tminput_test {
namespace {

using Lines = std::vector<std::string>;

// Every flag defaults to false, so a test names only the modifiers it needs, as in {.ctrl = true}.
struct Flags {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;
};

class TminputOnX11 : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use library_ and
    // window_ without checking them.
    void SetUp() override {
        XvfbEnvironment* environment = XvfbEnvironment::current();
        ASSERT_NE(environment, nullptr);
        ASSERT_EQ(environment->problem(), "");
        library_ = &environment->library();
        // Covers the whole screen: every pointer position is inside it.
        window_ = std::make_unique<X11EventWindow>(0, 0, XvfbEnvironment::kWidth,
                                                   XvfbEnvironment::kHeight);
        ASSERT_TRUE(window_->ready());
    }

    void TearDown() override {
        // TearDown also runs after a failed SetUp, when window_ may be null or not ready.
        if (window_ && window_->ready()) {
            EXPECT_EQ(window_->heldKeys(), Lines{}) << "a key stayed held";
        }
    }

    void mouse(int mask, int x, int y) { library_->mouseInput(mask, x, y); }

    // The name is a JSON value rather than a string so that a test can also send null. The type is
    // passed on unchecked, which allows values other than "down" and "up".
    void key(const nlohmann::json& name, const char* type, Flags flags = {}) {
        const nlohmann::json object = {{"LogicalKey", name}, {"Type", type},
                                       {"Ctrl", flags.ctrl}, {"Shift", flags.shift},
                                       {"Alt", flags.alt},   {"Meta", flags.meta}};
        sendKeyText(object.dump());
    }

    void tap(const char* name, Flags flags = {}) {
        key(name, "down", flags);
        key(name, "up", flags);
    }

    // Takes raw text so that malformed JSON can be sent as well.
    void sendKeyText(const std::string& text) { library_->keyInput(text.c_str()); }

    // Moves the pointer and forgets the events of the move.
    void startAt(int x, int y) {
        mouse(8, x, y);
        ASSERT_EQ(window_->pointer(), std::make_pair(x, y));
        window_->takeEvents();
    }

    const TminputLibrary* library_ = nullptr;
    std::unique_ptr<X11EventWindow> window_;
};

TEST_F(TminputOnX11, ScreenSizeIsTheDefaultScreens) {
    EXPECT_STREQ(library_->getScreenSize(), "1024x768");
}

TEST_F(TminputOnX11, MoveGoesToThePoint) {
    // Starting at a different point makes the next call a real change of position, which is what
    // produces a motion event.
    startAt(10, 10);
    mouse(8, 300, 200);
    EXPECT_EQ(window_->pointer(), std::make_pair(300, 200));
    EXPECT_EQ(window_->takeEvents(), Lines{"motion 300 200"});
}

TEST_F(TminputOnX11, PointsOffTheScreenAreClampedToItsEdges) {
    struct Case {
        int mask;
        int x;
        int y;
        std::pair<int, int> expected;
    };
    // The case with mask 9 presses the button and the one after it, with mask 10, releases it.
    // Keep them in this order, so that no button is left down for the next test.
    for (const Case& c : {Case{8, 5000, -20, {1023, 0}}, Case{8, -1, 99999, {0, 767}},
                          Case{8, 1024, 768, {1023, 767}}, Case{9, -300, 400, {0, 400}},
                          Case{10, 2000, 2000, {1023, 767}}}) {
        mouse(c.mask, c.x, c.y);
        EXPECT_EQ(window_->pointer(), c.expected) << "mask " << c.mask << " " << c.x << "," << c.y;
    }
}

struct ButtonCase {
    const char* title;
    std::vector<std::array<int, 3>> calls;  // {mask, x, y}, made with the pointer at 40,50
    Lines buttonEvents;
};

void PrintTo(const ButtonCase& c, std::ostream* out) {
    *out << c.title;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one from TminputOnX11.
class TminputButtons : public TminputOnX11, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(TminputButtons, WindowReceivesTheButtons) {
    startAt(40, 50);
    for (const auto& [mask, x, y] : GetParam().calls) {
        mouse(mask, x, y);
    }
    // Masks 9 and 10 also move the pointer; only the button lines are compared, so those motions
    // do not matter here.
    EXPECT_EQ(window_->takeButtonEvents(), GetParam().buttonEvents);
}

// The click cases send 0,0 but expect 40,50, which shows that their coordinates are ignored and
// the pointer stays where startAt put it.
INSTANTIATE_TEST_SUITE_P(
    Masks, TminputButtons,
    ::testing::Values(
        ButtonCase{"PressAndReleaseWhereTheyAreSent",
                   {{9, 300, 200}, {10, 310, 210}},
                   {"press 1 300 200", "release 1 310 210"}},
        ButtonCase{
            "ClickAtTheCurrentPosition", {{201, 0, 0}}, {"press 1 40 50", "release 1 40 50"}},
        ButtonCase{"DoubleClick",
                   {{202, 0, 0}},
                   {"press 1 40 50", "release 1 40 50", "press 1 40 50", "release 1 40 50"}},
        ButtonCase{"RightClick", {{203, 0, 0}}, {"press 3 40 50", "release 3 40 50"}},
        ButtonCase{"WheelUp", {{301, 0, 120}}, {"press 4 40 50", "release 4 40 50"}},
        ButtonCase{"WheelDownTwoNotches",
                   {{301, 0, -240}},
                   {"press 5 40 50", "release 5 40 50", "press 5 40 50", "release 5 40 50"}},
        ButtonCase{"WheelSmallAmountLeft", {{301, 5, 0}}, {"press 6 40 50", "release 6 40 50"}},
        ButtonCase{"WheelRight", {{301, -120, 0}}, {"press 7 40 50", "release 7 40 50"}}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.title); });

TEST_F(TminputOnX11, AndroidNavigationAndUnknownMasksDoNothing) {
    startAt(40, 50);
    for (const int mask : {18, 33, 34, 0, 7, 11, 204, 300, 302}) {
        // 500,500 differs from the starting point, so a mask wrongly handled as a move would show
        // in both checks below.
        mouse(mask, 500, 500);
    }
    EXPECT_EQ(window_->takeEvents(), Lines{});
    EXPECT_EQ(window_->pointer(), std::make_pair(40, 50));
}

TEST_F(TminputOnX11, ShiftedLetterTypesTheCapital) {
    // The modifier is pressed and released within the "down" call. By the time the "up" call
    // arrives Shift is no longer active, so the release of the same key reads as a lower-case a.
    tap("A", {.shift = true});
    EXPECT_EQ(window_->takeEvents(),
              (Lines{"key Shift_L", "key A shift", "keyup Shift_L", "keyup a"}));
    EXPECT_EQ(window_->typedText(), "A");
}

TEST_F(TminputOnX11, CtrlCArrivesWithControlInTheState) {
    tap("C", {.ctrl = true});
    EXPECT_EQ(window_->takeEvents(),
              (Lines{"key Control_L", "key c control", "keyup Control_L", "keyup c"}));
}

TEST_F(TminputOnX11, ShiftedQuoteTypesADoubleQuote) {
    tap("QUOTE", {.shift = true});
    tap("QUOTE");
    tap("num.");
    tap("PLUS", {.shift = true});
    // The typed text grows only while events are being read, so this call has to come before
    // typedText() even though its result is not used.
    window_->takeEvents();
    EXPECT_EQ(window_->typedText(), "\"'.+");
}

// The modifiers go up again before the "down" call returns, leaving Delete alone. The six events
// are three presses and three releases; the third one is Delete, which must arrive with both
// modifiers in its state.
TEST_F(TminputOnX11, CtrlAltDeleteDownLeavesOnlyDeleteHeld) {
    key("DELETE", "down", {.ctrl = true, .alt = true});
    EXPECT_EQ(window_->heldKeys(), Lines{"Delete"});
    key("DELETE", "up", {.ctrl = true, .alt = true});
    EXPECT_EQ(window_->heldKeys(), Lines{});
    const Lines events = window_->takeEvents();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[2], "key Delete control mod1");
}

TEST_F(TminputOnX11, HeldControlIsReleasedByAKeyWithoutTheCtrlFlag) {
    key("CONTROL", "down", {.ctrl = true});
    EXPECT_EQ(window_->heldKeys(), Lines{"Control_L"});
    // X is sent without the Ctrl flag while Control is still held. Control has to go up first, or
    // the window would receive Ctrl+X instead of a plain x.
    tap("X");
    EXPECT_EQ(window_->takeEvents(),
              (Lines{"key Control_L", "keyup Control_L", "key x", "keyup x"}));
}

TEST_F(TminputOnX11, KeysTheKeymapLacksAreTypedThroughASpareKeycode) {
    // Xvfb's keymap has no Execute key, and has the keypad digits only behind Num Lock.
    tap("EXECUTE");
    tap("NUM5");
    // Execute is typed again after another borrowed key, to show that both presses and releases
    // still carry the right keysym.
    tap("EXECUTE");
    EXPECT_EQ(window_->takeEvents(), (Lines{"key Execute", "keyup Execute", "key KP_5",
                                            "keyup KP_5", "key Execute", "keyup Execute"}));
    EXPECT_EQ(window_->typedText(), "5");
}

TEST_F(TminputOnX11, IgnoredKeyObjectsInjectNothing) {
    // The held Control acts as a witness: a key object that is accepted without the Ctrl flag
    // would release it, so even a partly handled object would leave a trace.
    key("CONTROL", "down", {.ctrl = true});
    window_->takeEvents();
    // The six inputs are a null name, the ignored name GRAVE, a type that is neither "down" nor
    // "up", cut-off JSON, empty text and an object without the modifier flags.
    key(nullptr, "down");
    key("GRAVE", "down");
    key("A", "press");
    sendKeyText("{");
    sendKeyText("");
    sendKeyText(R"({"LogicalKey":"A","Type":"down"})");
    // Nothing happened, not even the release of the held Control.
    EXPECT_EQ(window_->takeEvents(), Lines{});
    EXPECT_EQ(window_->heldKeys(), Lines{"Control_L"});
    // Releases the witness, since TearDown fails the test if any key is still held.
    key("CONTROL", "up");
}

}  // namespace
}  // namespace tminput_test
