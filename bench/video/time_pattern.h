// A 64-bit value (the wall clock in milliseconds, or any test value) drawn as a block of big black
// and white cells, and read back from a picture of a screen that shows it scaled, blurred and
// with video-compression artefacts, anywhere on the screen.
//
// Layout in cells ("modules"), 32 × 11 including a white quiet border 2 cells wide:
//
//     F F F F F F F . d d d d d d d d d d d d . F F F F F F F
//     ...                 7 rows                          ...
//
//   F: a finder mark, 7 × 7 cells: a black ring, a white ring and a 3 × 3 black centre, so that
//      every line through its centre crosses black and white runs in the ratio 1:1:3:1:1 at
//      any scale;
//   .: a white gap column;  d: the 12 × 7 data cells.
//
// The two finder marks, left and right of the data, give position and scale in both directions.
// The 84 data cells hold the value (64 bits), a CRC-16 of it and four fixed cells: a picture
// caught while the pattern was being redrawn (part old value, part new) fails the check and is
// rejected instead of being read as a third value.
//
// Pixels are 32 bits, 4 bytes each, as XGetImage returns them from a 24-bit X screen on a
// little-endian machine (B, G, R, unused). The pattern is black and white only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace bench {

namespace pattern {
inline constexpr int kQuiet = 2;         // white cells around everything
inline constexpr int kFinderSize = 7;    // a finder mark is 7 × 7 cells
inline constexpr int kDataColumns = 12;  // data cells between the two finder marks
inline constexpr int kDataRows = kFinderSize;
// Columns of the marked area (finder, gap, data, gap, finder) and of the whole pattern.
inline constexpr int kMarkedColumns = kFinderSize + 1 + kDataColumns + 1 + kFinderSize;
inline constexpr int kColumns = kMarkedColumns + 2 * kQuiet;
inline constexpr int kRows = kFinderSize + 2 * kQuiet;
// Distance between the centres of the two finder marks, in cells.
inline constexpr int kFinderDistance = kMarkedColumns - kFinderSize;
inline constexpr int kDataBits = kDataColumns * kDataRows;
inline constexpr int kDefaultCell = 24;
}  // namespace pattern

// Where the pattern goes: its top-left corner (quiet border included) and the cell size in pixels.
struct PatternGeometry {
    int x = 0;
    int y = 0;
    int cell = pattern::kDefaultCell;
};

struct PatternSize {
    int width = 0;
    int height = 0;
};

// Width and height in pixels of the whole pattern (quiet border included) at a cell size.
PatternSize timePatternSize(int cell);

// The pattern as cells, row by row (kColumns × kRows, quiet border included): true = black.
using PatternCells = std::array<bool, pattern::kColumns * pattern::kRows>;
PatternCells timePatternCells(uint64_t value);

// Draws the pattern into a 32-bit picture; the parts outside the picture are left out.
void drawTimePattern(uint8_t* bgrx, int width, int height, int stride, uint64_t value,
                     PatternGeometry geometry);

// Finds the pattern in a 32-bit picture (B, G, R, unused) and reads its value; nothing when
// there is no readable pattern, or when the one found fails its check.
std::optional<uint64_t> readTimePattern(const uint8_t* bgrx, int width, int height, int stride);

}  // namespace bench
