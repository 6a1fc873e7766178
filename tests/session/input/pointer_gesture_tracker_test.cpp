// Mouse commands from the remote video view and the mouse pad: which masks each gesture sends,
// in which order, at which host position, and what is dropped.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "app/session/input/AndroidNavigationSender.h"
#include "app/session/input/MouseCommand.h"
#include "app/session/input/PointerGestureTracker.h"
#include "tests/session/input/recorded_commands.h"

namespace {

using app::Json;
using app::PointerGestureTracker;

// Drives PointerGestureTracker with hand-made pointer events and compares the exact list of JSON
// commands it emits. The fixture supplies a recording sink and a clock that moves only when a test
// advances it, so click timing is exact and nothing sleeps. Later tests cover the position
// conversion as a free function, the modes that mute input, and the mouse pad. The last fixture
// checks the Android navigation sender in the same way, with a scheduler that stores tasks until
// the test runs them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class PointerGestureTrackerTest : public ::testing::Test {
protected:
    // Declared before the tracker, as is the clock value, because the tracker's callbacks reach
    // both through this; they are built first and destroyed last.
    std::vector<Json> sent;
    // Milliseconds, as read by the tracker's clock callback. Tests add to it between clicks; it
    // never moves by itself.
    qint64 now = 10'000;
    // The limits are set here and not left to defaults, since the boundary cases below depend on
    // exactly 400 ms and 10 units.
    PointerGestureTracker tracker{
        [this](const Json& command) { sent.push_back(command); }, [this] { return now; },
        PointerGestureTracker::Settings{.doubleClickIntervalMs = 400, .clickSlop = 10.0}};

    std::vector<int> masks() const { return tmtest::masksOf(sent); }
    // Press and release fall on the same spot at the same clock value, so a click made this way
    // can be neither a drag nor slow.
    void click(QPointF at, Qt::MouseButton button = Qt::LeftButton) {
        tracker.press(button, at);
        tracker.release(button, at);
    }
};

using Masks = std::vector<int>;

// At the initial scale of 1 the fractions are cut off, not rounded: (100.4, 40.9) becomes (100,
// 40). All three commands carry that same position.
TEST_F(PointerGestureTrackerTest, AClickSendsPressReleaseAndThePlaceItRestsAt) {
    click({100.4, 40.9});
    ASSERT_EQ(masks(), (Masks{9, 10, 8}));
    EXPECT_EQ(sent[0].dump(), R"({"mask":9,"x":100.0,"y":40.0})");
    EXPECT_EQ(sent[1].dump(), R"({"mask":10,"x":100.0,"y":40.0})");
    EXPECT_EQ(sent[2].dump(), R"({"mask":8,"x":100.0,"y":40.0})");
}

// The second press comes 150 ms later and about 2.2 units away, inside both limits. The 202
// command is sent after the second click's own 9, 10, 8, and its x and y are the integer 0 instead
// of a position, hence "0" and not "0.0" in the text.
TEST_F(PointerGestureTrackerTest, ADoubleClickSendsItsDoubleClickAfterTheSecondRelease) {
    click({50, 50});
    now += 150;
    tracker.press(Qt::LeftButton, {52, 49});
    EXPECT_EQ(masks(), (Masks{9, 10, 8, 9})) << "nothing more before the second release";
    tracker.release(Qt::LeftButton, {52, 49});
    ASSERT_EQ(masks(), (Masks{9, 10, 8, 9, 10, 8, 202}));
    EXPECT_EQ(sent[6].dump(), R"({"mask":202,"x":0,"y":0})");
}

struct SecondClick {
    const char* what;
    // Time added to the clock between the first click, made at (200, 200), and the second.
    qint64 afterMs;
    QPointF at;
    bool doubleClick;
};

void PrintTo(const SecondClick& c, std::ostream* out) {
    *out << c.what;
}

// The base fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class SecondClickTest : public PointerGestureTrackerTest,
                        public ::testing::WithParamInterface<SecondClick> {};

TEST_P(SecondClickTest, MakesADoubleClickOnlyWhenSoonAndNearEnough) {
    const SecondClick& c = GetParam();
    click({200, 200});
    now += c.afterMs;
    click(c.at);
    // Both clicks send their 9, 10, 8 in either case; a double click only adds the closing 202.
    const Masks expected =
        c.doubleClick ? Masks{9, 10, 8, 9, 10, 8, 202} : Masks{9, 10, 8, 9, 10, 8};
    EXPECT_EQ(masks(), expected);
}

// Both limits are inclusive. 400 ms still counts and 401 does not; an offset of (6, 8) is exactly
// 10 away and counts, while 11 to the side does not.
INSTANTIATE_TEST_SUITE_P(Cases, SecondClickTest,
                         ::testing::Values(SecondClick{"quick, same place", 120, {200, 200}, true},
                                           SecondClick{
                                               "at the end of the interval", 400, {200, 200}, true},
                                           SecondClick{"too slow", 401, {200, 200}, false},
                                           SecondClick{"within the slop", 100, {206, 208}, true},
                                           SecondClick{"too far away", 100, {211, 200}, false}));

// A completed double click uses up both of its clicks, so four clicks 100 ms apart make two pairs.
// Were the second click kept as a possible first one, the third would already send another 202.
TEST_F(PointerGestureTrackerTest, AThirdQuickClickStartsANewDoubleClick) {
    for (int i = 0; i < 4; ++i) {
        click({10, 10});
        now += 100;
    }
    EXPECT_EQ(masks(), (Masks{9, 10, 8, 9, 10, 8, 202, 9, 10, 8, 9, 10, 8, 202}));
}

// Travelling 30 units passes the slop of 10, and coming back does not undo that. The release still
// sends 10 and 8, but the click that follows 100 ms later at the same place gets no 202.
TEST_F(PointerGestureTrackerTest, ADragIsNoClickAndBeginsNoDoubleClick) {
    tracker.press(Qt::LeftButton, {10, 10});
    tracker.move({40, 10});
    tracker.move({10, 10});  // back where it began: it still travelled
    tracker.release(Qt::LeftButton, {10, 10});
    now += 100;
    click({10, 10});
    EXPECT_EQ(masks(), (Masks{9, 8, 8, 10, 8, 9, 10, 8}));
}

// The secondary button never sends 9 or 10: the press places the pointer with 8, and the right
// click itself is the single command 203 with integer zeros for its position.
TEST_F(PointerGestureTrackerTest, ARightClickSendsItsPlaceAndARightClickWithoutThePrimaryPress) {
    click({30, 30}, Qt::RightButton);
    ASSERT_EQ(masks(), (Masks{8, 203}));
    EXPECT_EQ(sent[0].dump(), R"({"mask":8,"x":30.0,"y":30.0})");
    EXPECT_EQ(sent[1].dump(), R"({"mask":203,"x":0,"y":0})");
}

// The 50 unit move turns the right press into a drag, so its release sends nothing. The third 8 is
// the middle click, which has no click command of its own.
TEST_F(PointerGestureTrackerTest, ARightDragAndAMiddleClickOnlyMoveThePointer) {
    tracker.press(Qt::RightButton, {30, 30});
    tracker.move({80, 30});
    tracker.release(Qt::RightButton, {80, 30});
    click({30, 30}, Qt::MiddleButton);
    EXPECT_EQ(masks(), (Masks{8, 8, 8}));
}

// The two left clicks are 100 ms apart on one spot and would pair up on their own; the right click
// between them makes the tracker forget the first.
TEST_F(PointerGestureTrackerTest, RightClicksDoNotCountTowardsADoubleClick) {
    click({30, 30});
    now += 50;
    click({30, 30}, Qt::RightButton);
    now += 50;
    click({30, 30});
    EXPECT_EQ(masks(), (Masks{9, 10, 8, 8, 203, 9, 10, 8}));
}

// The (3, 1) move is about 3.2 units, so the press still counts as still, though the move is sent
// as 8. The button stays down on the host after 203, which is why the release must still send 10
// and 8.
TEST_F(PointerGestureTrackerTest, ALongPressSendsARightClickWhileHeldAndOnlyTheReleaseAfter) {
    tracker.press(Qt::LeftButton, {60, 60});
    tracker.move({63, 61});  // a tremble within the slop
    tracker.longPressElapsed();
    EXPECT_EQ(masks(), (Masks{9, 8, 203}));
    tracker.longPressElapsed();  // the timer's second word changes nothing
    tracker.release(Qt::LeftButton, {63, 61});
    EXPECT_EQ(masks(), (Masks{9, 8, 203, 10, 8}));
    now += 100;
    click({63, 61});
    EXPECT_EQ(masks(), (Masks{9, 8, 203, 10, 8, 9, 10, 8}))
        << "a long press begins no double click";
}

// Three cases that must not yield a long press: a left button that moved 30 units, a held right
// button, and no button at all. The one 203 comes from the right button's ordinary release.
TEST_F(PointerGestureTrackerTest, ALongPressNeedsTheStillPrimaryButton) {
    tracker.press(Qt::LeftButton, {60, 60});
    tracker.move({90, 60});
    tracker.longPressElapsed();
    tracker.release(Qt::LeftButton, {90, 60});
    tracker.press(Qt::RightButton, {60, 60});
    tracker.longPressElapsed();
    tracker.release(Qt::RightButton, {60, 60});
    tracker.longPressElapsed();  // nothing held
    EXPECT_EQ(masks(), (Masks{9, 8, 10, 8, 8, 203}));
}

// The left press during a held right button cancels the right click, so the final right release
// adds no 203.
TEST_F(PointerGestureTrackerTest, AChordSendsThePrimaryPressAndReleaseButNoClickGesture) {
    tracker.press(Qt::RightButton, {5, 5});
    tracker.press(Qt::LeftButton, {5, 5});
    tracker.release(Qt::LeftButton, {5, 5});
    tracker.release(Qt::RightButton, {5, 5});
    EXPECT_EQ(masks(), (Masks{8, 9, 10, 8}));
}

TEST_F(PointerGestureTrackerTest, HoverMovesThePointer) {
    tracker.setVideoScale(0.5);
    tracker.hover({100.7, 40.2});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].dump(), R"({"mask":8,"x":200.0,"y":80.0})");
}

// Positions are divided by the scale but wheel amounts are not: 120 stays 120 at scale 0.5 and
// -240 stays -240 at scale 2.
TEST_F(PointerGestureTrackerTest, TheWheelSendsItsRawAmountsWhateverTheScale) {
    tracker.setVideoScale(0.5);
    tracker.wheel(0, 120);
    tracker.setVideoScale(2.0);
    tracker.wheel(-240, 0);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].dump(), R"({"mask":301,"x":0.0,"y":120.0})");
    EXPECT_EQ(sent[1].dump(), R"({"mask":301,"x":-240.0,"y":0.0})");
}

// One bad axis drops the whole event, even when the other axis holds a valid amount.
TEST_F(PointerGestureTrackerTest, WheelEventsWithoutAnAmountOrANumberAreDropped) {
    tracker.wheel(0, 0);
    tracker.wheel(kNaN, 120);
    tracker.wheel(0, kInf);
    EXPECT_TRUE(sent.empty());
}

struct Conversion {
    QPointF local;
    double scale;
    QPointF host;
};

void PrintTo(const Conversion& c, std::ostream* out) {
    *out << "(" << c.local.x() << ", " << c.local.y() << ") at " << c.scale;
}

class HostPositionTest : public ::testing::TestWithParam<Conversion> {};

// The result is an optional, so it is asserted before it is dereferenced.
TEST_P(HostPositionTest, TruncatesThenDividesByTheScale) {
    const Conversion& c = GetParam();
    const auto host = app::hostPosition(c.local, c.scale);
    ASSERT_TRUE(host.has_value());
    EXPECT_DOUBLE_EQ(host->x(), c.host.x());
    EXPECT_DOUBLE_EQ(host->y(), c.host.y());
}

// The order matters: 100.7 at scale 0.5 is cut to 100 and gives 200, whereas dividing first would
// give 201.4. The quotient is not rounded afterwards, as 100 / 0.7 shows, and -3.7 becomes -3
// because the cut goes towards zero, not down.
INSTANTIATE_TEST_SUITE_P(Cases, HostPositionTest,
                         ::testing::Values(Conversion{{100.7, 40.2}, 0.5, {200.0, 80.0}},
                                           Conversion{{100, 100}, 0.7, {100 / 0.7, 100 / 0.7}},
                                           Conversion{{99.99, 0.5}, 1.0, {99.0, 0.0}},
                                           Conversion{{640, 360}, 2.0, {320.0, 180.0}},
                                           Conversion{{-3.7, 12.9}, 1.0, {-3.0, 12.0}}));

// A scale has to be finite and above zero; anything else gives an empty result instead of an
// infinite or mirrored position.
TEST(HostPositionDropTest, NonFinitePositionsAndScalesGiveNoPosition) {
    EXPECT_FALSE(app::hostPosition({kNaN, 1}, 1.0));
    EXPECT_FALSE(app::hostPosition({1, kInf}, 1.0));
    EXPECT_FALSE(app::hostPosition({1, 1}, 0.0));
    EXPECT_FALSE(app::hostPosition({1, 1}, -0.5));
    EXPECT_FALSE(app::hostPosition({1, 1}, kNaN));
    EXPECT_FALSE(app::hostPosition({1, 1}, kInf));
}

TEST_F(PointerGestureTrackerTest, EventsAtNoRealPositionSendNothing) {
    tracker.hover({kNaN, 10});
    tracker.press(Qt::LeftButton, {10, kInf});
    tracker.move({kNaN, kNaN});
    // From here on the positions are fine and the scale alone makes them unusable.
    tracker.setVideoScale(0.0);
    tracker.hover({10, 10});
    tracker.press(Qt::LeftButton, {10, 10});
    EXPECT_TRUE(sent.empty());
}

// The pad is a local widget, so dragging it still works and returns true; it goes from (200, 200)
// to (215, 180) without a command for the host.
TEST_F(PointerGestureTrackerTest, ObserverModeSendsNothingFromAnyHandlerButThePadStillMoves) {
    tracker.setObserverMode(true);
    click({10, 10});
    now += 100;
    click({10, 10});
    click({10, 10}, Qt::RightButton);
    tracker.press(Qt::LeftButton, {10, 10});
    tracker.longPressElapsed();
    tracker.release(Qt::LeftButton, {10, 10});
    tracker.hover({5, 5});
    tracker.wheel(0, 120);
    tracker.padLeftButton();
    tracker.padRightButton();
    tracker.padUpperMiddleButton();
    tracker.padLowerMiddleButton();
    EXPECT_TRUE(tracker.dragMousePad(15, -20));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(tracker.mousePadPosition(), QPointF(215, 180));
}

// The block covers the press, move, wheel and long-press handlers. Hover still gets through even
// though the last left press was never released.
TEST_F(PointerGestureTrackerTest, TheKeyboardRowSilencesTheVideoViewButNotHoverOrThePad) {
    tracker.setKeyboardRowBlocksPointer(true);
    click({10, 10});
    click({10, 10}, Qt::RightButton);
    tracker.wheel(0, 120);
    tracker.press(Qt::LeftButton, {10, 10});
    tracker.move({40, 40});
    tracker.longPressElapsed();
    EXPECT_TRUE(sent.empty());
    tracker.hover({10, 10});
    tracker.padLeftButton();
    EXPECT_EQ(masks(), (Masks{8, 201}));
}

// These act at the host's current pointer, so they carry no position. The wheel steps are a fixed
// 5 and -5, untouched by the 0.5 scale.
TEST_F(PointerGestureTrackerTest, ThePadButtonsClickAndTurnTheWheelWhereThePointerIs) {
    tracker.setVideoScale(0.5);
    tracker.padLeftButton();
    tracker.padRightButton();
    tracker.padUpperMiddleButton();
    tracker.padLowerMiddleButton();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].dump(), R"({"mask":201,"x":0,"y":0})");
    EXPECT_EQ(sent[1].dump(), R"({"mask":203,"x":0,"y":0})");
    EXPECT_EQ(sent[2].dump(), R"({"mask":301,"x":0,"y":5})");
    EXPECT_EQ(sent[3].dump(), R"({"mask":301,"x":0,"y":-5})");
}

// The pad keeps its fractions between drags: 200 + 10.9 + 0.2 gives 211.1. Less the box origin
// that is (171.1, 145.5), cut to (171, 145) and divided by 0.5 for the second command's (342,
// 290).
TEST_F(PointerGestureTrackerTest, DraggingThePadPutsTheHostPointerUnderItsCornerInTheVideoBox) {
    tracker.setVideoScale(0.5);
    tracker.setVideoBoxOrigin({40, 60});
    EXPECT_EQ(tracker.mousePadPosition(), QPointF(200, 200));
    EXPECT_TRUE(tracker.dragMousePad(10.9, 5));
    EXPECT_TRUE(tracker.dragMousePad(0.2, 0.5));
    EXPECT_EQ(tracker.mousePadPosition(), QPointF(211.1, 205.5));
    ASSERT_EQ(sent.size(), 2u);
    // (210.9 - 40, 205 - 60) = (170.9, 145) -> (170, 145) / 0.5
    EXPECT_EQ(sent[0].dump(), R"({"mask":8,"x":340.0,"y":290.0})");
    EXPECT_EQ(sent[1].dump(), R"({"mask":8,"x":342.0,"y":290.0})");
}

// A step with one bad axis is refused whole and returns false, so the valid 3 on the other axis is
// not applied either.
TEST_F(PointerGestureTrackerTest, ANonFiniteDragStepLeavesThePadWhereItIs) {
    EXPECT_FALSE(tracker.dragMousePad(kNaN, 3));
    EXPECT_FALSE(tracker.dragMousePad(3, kInf));
    EXPECT_EQ(tracker.mousePadPosition(), QPointF(200, 200));
    EXPECT_TRUE(sent.empty());
    tracker.dragMousePad(5, 5);
    tracker.resetMousePad();
    EXPECT_EQ(tracker.mousePadPosition(), QPointF(200, 200));
}

class AndroidNavigationSenderTest : public ::testing::Test {
protected:
    // A task the sender asked to run later, kept with its delay so that a test can check the wait
    // and then run it by hand.
    struct Pending {
        int delayMs;
        std::function<void()> task;
    };
    std::vector<Json> sent;
    std::vector<Pending> pending;
    app::AndroidNavigationSender sender{[this](const Json& command) { sent.push_back(command); },
                                        [this](int delayMs, std::function<void()> task) {
                                            pending.push_back({delayMs, std::move(task)});
                                        }};

    std::vector<int> masks() const { return tmtest::masksOf(sent); }
};

// Home is a pair of commands, 33 and 34, sent back to back without using the scheduler.
TEST_F(AndroidNavigationSenderTest, BackAndHomeGoOutAtOnce) {
    sender.sendBack();
    sender.sendHome();
    EXPECT_EQ(masks(), (Masks{18, 33, 34}));
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(sent[0].dump(), R"({"mask":18,"x":0,"y":0})");
}

// Recents uses the same 33 and 34 as Home; only the 500 ms between them tells the two apart.
TEST_F(AndroidNavigationSenderTest, RecentsSendsItsSecondHalfAfterTheWait) {
    sender.sendRecents();
    EXPECT_EQ(masks(), (Masks{33}));
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].delayMs, 500);
    sender.sendBack();  // other commands may run during the wait
    pending[0].task();
    EXPECT_EQ(masks(), (Masks{33, 18, 34}));
    EXPECT_EQ(sent[2].dump(), R"({"mask":34,"x":0,"y":0})");
}

}  // namespace
