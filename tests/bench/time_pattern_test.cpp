// The time pattern read back from pictures the way a screen share damages them.
#include "bench/video/time_pattern.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/bench/test_picture.h"

namespace {

using bench::drawTimePattern;
using bench::PatternGeometry;
using bench::readTimePattern;
using benchtest::TestPicture;

constexpr uint64_t kWallClock = 1734400123456ull;  // milliseconds since the epoch, Dec 2024
constexpr uint64_t kValues[] = {
    0ull, 1ull, kWallClock, 0xFFFFFFFFFFFFFFFFull, 0x8000000000000001ull, 0xDEADBEEFCAFEBABEull};

std::optional<uint64_t> read(const TestPicture& picture) {
    return readTimePattern(picture.data(), picture.width(), picture.height(), picture.stride());
}

// A host screen (grey) with the pattern at a point; small enough to keep the picture work quick.
TestPicture screenWith(uint64_t value, PatternGeometry geometry, int width = 1024,
                       int height = 420) {
    TestPicture screen(width, height);
    drawTimePattern(screen.data(), width, height, screen.stride(), value, geometry);
    return screen;
}

TEST(TimePattern, SizeIsTheCellGridTimesTheCell) {
    const bench::PatternSize size = bench::timePatternSize(24);
    EXPECT_EQ(size.width, bench::pattern::kColumns * 24);
    EXPECT_EQ(size.height, bench::pattern::kRows * 24);
    const TestPicture screen = screenWith(kWallClock, {100, 50, 24});
    // The quiet border is white, the area outside the pattern untouched.
    EXPECT_EQ(screen.pixel(100, 50)[1], 255);
    EXPECT_EQ(screen.pixel(100 + size.width - 1, 50 + size.height - 1)[1], 255);
    EXPECT_EQ(screen.pixel(99, 50)[1], 90);
    EXPECT_EQ(screen.pixel(100 + size.width, 50)[1], 90);
    // The left mark's outer ring starts after the quiet border.
    EXPECT_EQ(screen.pixel(100 + 2 * 24, 50 + 2 * 24)[1], 0);
}

TEST(TimePattern, ReadsBackEveryValueAtFullSize) {
    for (const uint64_t value : kValues) {
        EXPECT_EQ(read(screenWith(value, {37, 53, 24})), value) << value;
    }
}

TEST(TimePattern, ReadsAtAnyPlaceOnTheScreen) {
    const bench::PatternSize size = bench::timePatternSize(24);
    const std::pair<int, int> corners[] = {
        {0, 0}, {1920 - size.width, 1080 - size.height}, {517, 301}, {1920 - size.width, 3}};
    for (const auto& [x, y] : corners) {
        EXPECT_EQ(read(screenWith(kWallClock, {x, y, 24}, 1920, 1080)), kWallClock)
            << x << "," << y;
    }
}

TEST(TimePattern, DrawingIsClippedToThePicture) {
    // Half the pattern off the picture: nothing is written outside, nothing is read.
    TestPicture screen(400, 300);
    drawTimePattern(screen.data(), 400, 300, screen.stride(), kWallClock, {-200, 150, 24});
    EXPECT_FALSE(read(screen).has_value());
}

struct Scaling {
    double factor;
    bool bilinear;
};

void PrintTo(const Scaling& scaling, std::ostream* out) {
    *out << scaling.factor << (scaling.bilinear ? " bilinear" : " nearest");
}

class ScaledPattern : public ::testing::TestWithParam<Scaling> {};

TEST_P(ScaledPattern, ReadsTheValue) {
    const auto [factor, bilinear] = GetParam();
    for (const uint64_t value : kValues) {
        // An odd offset: the cell edges fall between the scaled pixels.
        const TestPicture shown = screenWith(value, {213, 97, 24}).scaled(factor, bilinear);
        EXPECT_EQ(read(shown), value) << value;
    }
}

TEST_P(ScaledPattern, ReadsTheValueBlurredAndNoisy) {
    const auto [factor, bilinear] = GetParam();
    for (unsigned seed = 1; seed <= 3; ++seed) {
        TestPicture shown =
            screenWith(kWallClock + seed, {201, 113, 24}).scaled(factor, bilinear).blurred();
        shown.shiftColours(14, -6, -12);
        shown.addNoise(24, seed);
        EXPECT_EQ(read(shown), kWallClock + seed) << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Factors, ScaledPattern,
                         ::testing::Values(Scaling{0.35, false}, Scaling{0.35, true},
                                           Scaling{0.5, false}, Scaling{0.5, true},
                                           Scaling{0.75, false}, Scaling{0.75, true},
                                           Scaling{1.3, false}, Scaling{1.3, true}),
                         [](const auto& info) {
                             return std::to_string(int(info.param.factor * 100)) +
                                    (info.param.bilinear ? "_bilinear" : "_nearest");
                         });

TEST(TimePattern, ReadsOnABusyScreen) {
    // Black and white blocks everywhere else, some the size of the pattern's own cells: marks
    // found by chance must not hide the real one, nor be read as one.
    for (const int block : {8, 24, 40}) {
        TestPicture busy(1920, 1080);
        busy.fillWithBlocks(block, unsigned(block));
        EXPECT_FALSE(read(busy).has_value()) << block;
        TestPicture screen = busy;
        drawTimePattern(screen.data(), 1920, 1080, screen.stride(), kWallClock, {640, 480, 24});
        EXPECT_EQ(read(screen), kWallClock) << block;
        EXPECT_EQ(read(screen.scaled(0.5, true)), kWallClock) << block;
    }
}

TEST(TimePattern, NothingWithoutAPattern) {
    EXPECT_FALSE(read(TestPicture(1920, 1080)).has_value());
    TestPicture noise(1280, 720, 128);
    noise.addNoise(127, 7);
    EXPECT_FALSE(read(noise).has_value());
    EXPECT_FALSE(readTimePattern(nullptr, 0, 0, 0).has_value());
}

TEST(TimePattern, NothingWhenOneMarkIsCovered) {
    TestPicture screen = screenWith(kWallClock, {100, 100, 24});
    const TestPicture cover(1024, 420);
    // The right mark (the last 9 cells of the pattern's 32 columns) under a grey window.
    screen.copyColumns(cover, 100 + 23 * 24, 100 + 32 * 24);
    EXPECT_FALSE(read(screen).has_value());
}

TEST(TimePattern, EveryFlippedDataCellIsRejected) {
    using namespace bench::pattern;
    const PatternGeometry geometry{64, 48, 24};
    for (int row = 0; row < kDataRows; ++row) {
        for (int column = 0; column < kDataColumns; ++column) {
            TestPicture screen = screenWith(kWallClock, geometry, 1024, 400);
            const int x = geometry.x + (kQuiet + kFinderSize + 1 + column) * geometry.cell;
            const int y = geometry.y + (kQuiet + row) * geometry.cell;
            for (int dy = 0; dy < geometry.cell; ++dy) {
                for (int dx = 0; dx < geometry.cell; ++dx) {
                    uint8_t* p = screen.pixel(x + dx, y + dy);
                    p[0] = p[1] = p[2] = uint8_t(255 - p[1]);
                }
            }
            EXPECT_FALSE(read(screen).has_value()) << "cell " << row << "," << column;
        }
    }
}

// A picture grabbed while the pattern was being redrawn: one part shows the old value, the rest
// the new one. It reads as one of the two or not at all, never as a mix.
struct Change {
    uint64_t before;
    uint64_t after;
};

void PrintTo(const Change& change, std::ostream* out) {
    *out << change.before << " -> " << change.after;
}

class HalfUpdatedPattern : public ::testing::TestWithParam<Change> {};

TEST_P(HalfUpdatedPattern, ReadsOneOfTheTwoOrNothing) {
    const auto [before, after] = GetParam();
    const PatternGeometry geometry{40, 30, 24};
    const bench::PatternSize size = bench::timePatternSize(geometry.cell);
    const TestPicture old = screenWith(before, geometry, 900, 340);
    const TestPicture fresh = screenWith(after, geometry, 900, 340);
    auto check = [&](const TestPicture& mixed, const std::string& where) {
        for (const double factor : {1.0, 0.5}) {
            const auto value = read(factor == 1.0 ? mixed : mixed.scaled(factor, true));
            if (value) {
                EXPECT_TRUE(*value == before || *value == after) << where << " read " << *value;
            }
        }
    };
    // Split lines every 6 pixels, so both on and between cell edges; the first and the last
    // line leave the whole pattern new or old.
    const int right = geometry.x + size.width, bottom = geometry.y + size.height;
    for (int split = geometry.x; split <= right; split += 6) {
        TestPicture mixed = old;
        mixed.copyColumns(fresh, split, 900);
        check(mixed, "column " + std::to_string(split));
    }
    for (int split = geometry.y; split <= bottom; split += 6) {
        TestPicture mixed = old;
        mixed.copyRows(fresh, split, 340);
        check(mixed, "row " + std::to_string(split));
    }
    TestPicture allNew = old, allOld = old;
    allNew.copyColumns(fresh, geometry.x, 900);
    allOld.copyColumns(fresh, right, 900);
    EXPECT_EQ(read(allNew), after);
    EXPECT_EQ(read(allOld), before);
    // Left half old, right half new: the change is in the value's low bits and the check, which
    // lie in different halves for most values.
    TestPicture halves = old;
    halves.copyColumns(fresh, geometry.x + size.width / 2, 900);
    const auto value = read(halves);
    if (value) {
        EXPECT_TRUE(*value == before || *value == after) << *value;
    }
}

INSTANTIATE_TEST_SUITE_P(Values, HalfUpdatedPattern,
                         ::testing::Values(Change{kWallClock, kWallClock + 1},
                                           Change{kWallClock, kWallClock + 33},
                                           Change{kWallClock + 255, kWallClock + 256},
                                           Change{0, 0xFFFFFFFFFFFFFFFFull},
                                           Change{0x0123456789ABCDEFull, 0xFEDCBA9876543210ull}));

}  // namespace
