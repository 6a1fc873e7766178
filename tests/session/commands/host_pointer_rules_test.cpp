// The host's reading of a peer's pointer commands: what reaches the input library for each
// sequence of masks, from this app's controller and from a peer that sends the protocol's masks
// as they are.
#include <gtest/gtest.h>

#include <QTimer>
#include <ostream>
#include <vector>

#include "app/session/host/HostPointerReader.h"
#include "app/session/host/HostPointerRules.h"
#include "tests/support/qt_wait.h"

namespace app {

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of
// MouseArgs. Elsewhere it would be silently ignored and failures would print raw bytes.
void PrintTo(const MouseArgs& a, std::ostream* out) {
    *out << "(" << a.mask << " " << a.x << "," << a.y << ")";
}

}  // namespace app

namespace {

using app::HostPointerState;
using app::HostPointerStep;
using app::MouseArgs;

// Not masks: the settle time passes, or the session ends.
constexpr int kSettle = -1;
// Both markers are negative so that they cannot collide with a mask used in the tables. The test
// loop handles them itself and never passes them to readPointerCommand.
constexpr int kEnd = -2;

MouseArgs at(int mask, int x, int y) {
    return {mask, x, y};
}
// A gesture carries no place of its own, so its coordinates are zero. Where it lands depends on
// the move sent to the library before it.
MouseArgs gesture(int mask) {
    return {mask, 0, 0};
}
const MouseArgs settle{kSettle};
const MouseArgs end{kEnd};

struct Reading {
    const char* what;
    std::vector<MouseArgs> commands;
    std::vector<MouseArgs> library;  // the calls, in order
    // Compared with settleLater of the last step only, so a click that waited earlier in the
    // sequence and has since gone out leaves this false.
    bool waiting = false;            // a click still waits for the settle time
};

void PrintTo(const Reading& r, std::ostream* out) {
    *out << r.what;
}

class HostPointerRulesTest : public ::testing::TestWithParam<Reading> {};

TEST_P(HostPointerRulesTest, GivesTheLibraryWhatTheUserDid) {
    const Reading& r = GetParam();
    // The default step holds the starting state. Each iteration feeds step.state back in, so every
    // row starts afresh and no state passes between rows.
    HostPointerStep step;
    std::vector<MouseArgs> calls;
    for (const MouseArgs& command : r.commands) {
        if (command.mask == kSettle) {
            step = app::settlePointer(step.state);
        } else if (command.mask == kEnd) {
            step = app::endPointer(step.state);
        } else {
            step = app::readPointerCommand(step.state, command);
        }
        // Calls are joined across all commands, so a row fixes their total order but not which
        // command produced which call.
        calls.insert(calls.end(), step.calls.begin(), step.calls.end());
    }
    EXPECT_EQ(calls, r.library);
    EXPECT_EQ(step.settleLater, r.waiting);
}

// A spot, a spot nearby (within the radius) and one far away.
constexpr int X = 100, Y = 50, NX = 108, NY = 58, FX = 300, FY = 200;

// Here 9 presses, 10 releases and 8 moves. A press at (100,50) sends only the move and holds the 9
// back; the release is held too, and the following 8 lets out 9 and 10 before itself. In a drag,
// the move to (108,58) is within the radius and sends nothing, while the one to (300,200) first
// sends the held 9 at (100,50). A 203 drops the held press, so the later release becomes a plain
// move to (108,58).
INSTANTIATE_TEST_SUITE_P(
    ThisController, HostPointerRulesTest,
    ::testing::Values(
        Reading{"a click goes out when the pointer's place follows the release",
                {at(9, X, Y), at(10, X, Y), at(8, X, Y)},
                {at(8, X, Y), at(9, X, Y), at(10, X, Y), at(8, X, Y)}},
        Reading{"a double click is its two clicks, the name adds nothing",
                {at(9, X, Y), at(10, X, Y), at(8, X, Y), at(9, NX, NY), at(10, NX, NY),
                 at(8, NX, NY), gesture(202)},
                {at(8, X, Y), at(9, X, Y), at(10, X, Y), at(8, X, Y), at(8, NX, NY), at(9, NX, NY),
                 at(10, NX, NY), at(8, NX, NY)}},
        Reading{"a right click has no primary click",
                {at(8, X, Y), gesture(203)},
                {at(8, X, Y), gesture(203)}},
        Reading{"a drag presses where it began, moves, releases where it ended",
                {at(9, X, Y), at(8, NX, NY), at(8, FX, FY), at(10, FX, FY), at(8, FX, FY)},
                {at(8, X, Y), at(9, X, Y), at(8, FX, FY), at(10, FX, FY), at(8, FX, FY)}},
        Reading{"a long press is a right click alone",
                {at(9, X, Y), at(8, NX, NY), gesture(203), at(10, NX, NY), at(8, NX, NY)},
                {at(8, X, Y), gesture(203), at(8, NX, NY), at(8, NX, NY)}},
        Reading{"a click, then a right click at the same spot",
                {at(9, X, Y), at(10, X, Y), at(8, X, Y), at(8, X, Y), gesture(203)},
                {at(8, X, Y), at(9, X, Y), at(10, X, Y), at(8, X, Y), at(8, X, Y), gesture(203)}}));

// These sequences lack the move after the release, so something else must decide a waiting click.
// The settle time sends it, a second press sends it ahead of its own move, and a 203 replaces it.
// Once settled, the click is already out and a 203 adds to it. A release at (300,200) after a
// press at (100,50) is too far for a click, so 9 and 10 go out without waiting.
INSTANTIATE_TEST_SUITE_P(
    ProtocolPeer, HostPointerRulesTest,
    ::testing::Values(
        Reading{
            "a click waits for the settle time", {at(9, X, Y), at(10, X, Y)}, {at(8, X, Y)}, true},
        Reading{"and then goes out",
                {at(9, X, Y), at(10, X, Y), settle},
                {at(8, X, Y), at(9, X, Y), at(10, X, Y)}},
        Reading{"a right click sent as press, release and its name",
                {at(9, X, Y), at(10, X, Y), gesture(203)},
                {at(8, X, Y), gesture(203)}},
        Reading{"a double click sent as two pairs and its name",
                {at(9, X, Y), at(10, X, Y), at(9, X, Y), at(10, X, Y), gesture(202)},
                {at(8, X, Y), at(9, X, Y), at(10, X, Y), at(8, X, Y), at(9, X, Y), at(10, X, Y)}},
        Reading{"the same, the first click settled before the second came",
                {at(9, X, Y), at(10, X, Y), settle, at(9, X, Y), at(10, X, Y), gesture(202)},
                {at(8, X, Y), at(9, X, Y), at(10, X, Y), at(8, X, Y), at(9, X, Y), at(10, X, Y)}},
        Reading{"a long press sent as press, name, release",
                {at(9, X, Y), gesture(203), at(10, X, Y)},
                {at(8, X, Y), gesture(203), at(8, X, Y)}},
        Reading{"a right click that comes after the settle time is a right click of its own",
                {at(9, X, Y), at(10, X, Y), settle, gesture(203)},
                {at(8, X, Y), at(9, X, Y), at(10, X, Y), gesture(203)}},
        Reading{"a release far from its press, with no moves between, is a drag",
                {at(9, X, Y), at(10, FX, FY)},
                {at(8, X, Y), at(9, X, Y), at(10, FX, FY)}}));

// A 202 is topped up from the clicks already counted at that spot: none gives 202 itself, one
// gives a single 201, and two give nothing more. Clicks at (100,50) and then (300,200) count as
// one, because the distance restarts the count. The wheel resets it to none, so the full 202 goes
// out even after two clicks.
INSTANTIATE_TEST_SUITE_P(
    DoubleClickName, HostPointerRulesTest,
    ::testing::Values(Reading{"alone it is a double click", {gesture(202)}, {gesture(202)}},
                      Reading{"after one click it adds the one that is missing",
                              {at(9, X, Y), at(10, X, Y), at(8, X, Y), gesture(202)},
                              {at(8, X, Y), at(9, X, Y), at(10, X, Y), at(8, X, Y), gesture(201)}},
                      Reading{"after two clicks far apart only the second counts",
                              {at(9, X, Y), at(10, X, Y), at(8, X, Y), at(9, FX, FY),
                               at(10, FX, FY), at(8, FX, FY), gesture(202)},
                              {at(8, X, Y), at(9, X, Y), at(10, X, Y), at(8, X, Y), at(8, FX, FY),
                               at(9, FX, FY), at(10, FX, FY), at(8, FX, FY), gesture(201)}},
                      Reading{"anything but a move between the clicks and the name starts afresh",
                              {at(9, X, Y), at(10, X, Y), at(8, X, Y), at(9, X, Y), at(10, X, Y),
                               at(8, X, Y), at(301, 0, 120), gesture(202)},
                              {at(8, X, Y), at(9, X, Y), at(10, X, Y), at(8, X, Y), at(8, X, Y),
                               at(9, X, Y), at(10, X, Y), at(8, X, Y), at(301, 0, 120),
                               gesture(202)}}));

// A held press must reach the library before the wheel does, or the scroll would happen without
// the button down. At the end, what is sent depends on how far the press got: a drag already sent
// gets its 10 at the last place, (300,200), a waiting click gets both 9 and 10, and a press still
// held back gets neither. In no case is a button left down.
INSTANTIATE_TEST_SUITE_P(
    Others, HostPointerRulesTest,
    ::testing::Values(
        Reading{"the wheel while pressed makes the press real",
                {at(9, X, Y), at(301, 0, -120), at(10, X, Y)},
                {at(8, X, Y), at(9, X, Y), at(301, 0, -120), at(10, X, Y)}},
        Reading{"a release with nothing pressed only moves", {at(10, X, Y)}, {at(8, X, Y)}},
        Reading{"the pad's clicks, the wheel and Android masks pass as they are",
                {gesture(201), gesture(203), at(301, 0, 5), gesture(18), gesture(33)},
                {gesture(201), gesture(203), at(301, 0, 5), gesture(18), gesture(33)}},
        Reading{"the end releases a drag where the pointer is",
                {at(9, X, Y), at(8, FX, FY), end},
                {at(8, X, Y), at(9, X, Y), at(8, FX, FY), at(10, FX, FY)}},
        Reading{"the end delivers a waiting click",
                {at(9, X, Y), at(10, X, Y), end},
                {at(8, X, Y), at(9, X, Y), at(10, X, Y)}},
        Reading{
            "the end presses nothing that was only held back", {at(9, X, Y), end}, {at(8, X, Y)}}));

TEST(HostPointerReaderTest, AWaitingClickGoesOutAfterTheSettleTimeAndNothingIsLeftWaiting) {
    std::vector<MouseArgs> calls;
    // The callback refers to calls, which is declared first and so outlives the reader. The short
    // settle time of 20 keeps the test quick.
    app::HostPointerReader reader([&](const MouseArgs& call) { calls.push_back(call); }, 20);
    reader.read(at(9, X, Y));
    reader.read(at(10, X, Y));
    // Checked straight after the reads, before the event loop has had a chance to run, so only the
    // move can be there.
    EXPECT_EQ(calls, (std::vector<MouseArgs>{at(8, X, Y)}));
    // Waiting for the third call, not for a fixed time, keeps a slow machine from failing the
    // test.
    ASSERT_TRUE(tmtest::waitUntil([&] { return calls.size() == 3; }, 2000));
    EXPECT_EQ(calls, (std::vector<MouseArgs>{at(8, X, Y), at(9, X, Y), at(10, X, Y)}));

    // A click named a right click before the time is up never goes out.
    calls.clear();
    // The same reader is used again, so this also shows that a settled click does not disturb the
    // next press.
    reader.read(at(9, X, Y));
    reader.read(at(10, X, Y));
    reader.read(gesture(203));
    bool waited = false;
    // A call that must not come cannot be waited for, so a fixed 100 ms passes instead, well
    // beyond the settle time of 20. A click that was still pending would show up in calls by then.
    QTimer::singleShot(100, [&] { waited = true; });
    ASSERT_TRUE(tmtest::waitUntil([&] { return waited; }, 2000));
    EXPECT_EQ(calls, (std::vector<MouseArgs>{at(8, X, Y), gesture(203)}));
}

}  // namespace
