/*
 * Checks how much of a screen counts as changed, and when waiting for such a change ends.
 * PaddedScreen lends its pixels as a frame, which is either copied as the state before or compared
 * with that copy. ScriptedGrabber feeds a list of these screens to the wait, one for each grab, so
 * the number of grabs tells which screen ended it.
 */
#include "bench/startup/first_paint.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A 4 × 2 screen stored with two words of padding per row, as X hands out rows.
struct PaddedScreen {
    // A row takes six words but shows four, so words 4, 5, 10 and 11 of the twelve are never
    // visible.
    static constexpr int kWidth = 4, kHeight = 2, kStrideWords = 6;
    std::vector<uint32_t> words = std::vector<uint32_t>(kStrideWords * kHeight, 0xff000000u);

    void set(int x, int y, uint32_t pixel) { words[y * kStrideWords + x] = pixel; }
    // Lends a pointer into words, so the screen must outlive the frame. The stride is in bytes: 6
    // words make 24.
    bench::ScreenFrame frame() const {
        return {reinterpret_cast<const uint8_t*>(words.data()), kWidth, kHeight,
                int(kStrideWords * sizeof(uint32_t))};
    }
};

// Of the eight visible pixels one is a share of 1/8 and a row of four is 0.5. The top byte of a
// pixel carries no colour, so clearing it changes nothing.
TEST(FirstPaint, TheChangedShareCountsColourOnlyAndIgnoresRowPadding) {
    PaddedScreen screen;
    const bench::ScreenCopy before = bench::copyScreen(screen.frame());
    ASSERT_EQ(before.pixels.size(), 8u);

    struct Case {
        const char* what;
        std::function<void(PaddedScreen&)> change;
        double share;
    };
    const std::vector<Case> cases = {
        {"nothing", [](PaddedScreen&) {}, 0.0},
        {"the padding byte of a pixel", [](PaddedScreen& s) { s.set(1, 0, 0x00000000u); }, 0.0},
        {"the padding words of a row",
         [](PaddedScreen& s) { s.words[4] = s.words[5] = s.words[10] = 0x00ffffffu; }, 0.0},
        {"one pixel's blue", [](PaddedScreen& s) { s.set(3, 1, 0xff000001u); }, 1.0 / 8},
        {"a whole row",
         [](PaddedScreen& s) {
             for (int x = 0; x < PaddedScreen::kWidth; ++x) {
                 s.set(x, 1, 0xff3478f6u);
             }
         },
         0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaddedScreen changed;
        c.change(changed);
        EXPECT_DOUBLE_EQ(bench::changedShare(before, changed.frame()), c.share);
    }

    // A frame of another size cannot be compared pixel by pixel and counts as wholly changed.
    bench::ScreenFrame other = screen.frame();
    other.width = 2;
    EXPECT_DOUBLE_EQ(bench::changedShare(before, other), 1.0);
}

// Hands out prepared screens, then the last one again.
class ScriptedGrabber : public bench::ScreenGrabber {
public:
    // Must hold at least one screen before the first grab, since front() of an empty deque is
    // undefined.
    std::deque<PaddedScreen> screens;
    int grabs = 0;
    std::optional<bench::ScreenFrame> grab() override {
        ++grabs;
        if (screens.size() > 1) {
            shown_ = screens.front();
            screens.pop_front();
        } else {
            shown_ = screens.front();
        }
        return shown_.frame();
    }

private:
    // The frame handed out points into this copy, so it stays valid after the queue drops its own,
    // until the next grab.
    PaddedScreen shown_;
};

TEST(FirstPaint, WaitsForTheFirstGrabThatChangedEnoughAndGivesUpAtTheTimeout) {
    const PaddedScreen quiet;
    PaddedScreen speck = quiet;  // one pixel of eight: below a share of 0.5
    speck.set(0, 0, 0xffffffffu);
    PaddedScreen window = quiet;  // six of eight
    for (int x = 0; x < 3; ++x) {
        window.set(x, 0, 0xff3478f6u);
        window.set(x, 1, 0xff3478f6u);
    }

    ScriptedGrabber grabber;
    // The shares are 0, 1/8, 0 and 6/8, so the fourth grab is the first to reach 0.5.
    grabber.screens = {quiet, speck, quiet, window};
    const auto paint = bench::waitForFirstPaint(grabber, bench::copyScreen(quiet.frame()),
                                                std::chrono::steady_clock::now(), 5s, 0.5);
    EXPECT_TRUE(paint.has_value());
    EXPECT_EQ(grabber.grabs, 4);

    ScriptedGrabber still;
    // The speck repeats at 1/8 until the 50 ms run out; more than two grabs show that the wait
    // went on past the script.
    still.screens = {quiet, speck};
    EXPECT_FALSE(bench::waitForFirstPaint(still, bench::copyScreen(quiet.frame()),
                                          std::chrono::steady_clock::now(), 50ms, 0.5)
                     .has_value());
    EXPECT_GT(still.grabs, 2);
}

}  // namespace
