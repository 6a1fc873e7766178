#include "bench/video/time_pattern.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstring>
#include <vector>

namespace bench {

namespace {

using namespace pattern;

constexpr int kValueBits = 64;
constexpr int kCheckBits = 16;
// The four corner cells of the data area are fixed (black, white / white, black): a grid laid
// one cell off shows them wrong before the check is even computed.
constexpr int kFixedCells = 4;
static_assert(kValueBits + kCheckBits + kFixedCells == kDataBits);

constexpr int kDataLeft = kQuiet + kFinderSize + 1;  // first data column, quiet border included
constexpr int kDataTop = kQuiet;

// Scan lines looked at while searching the finder marks: every 4th row finds a mark whose 3-cell
// centre is at least 4 pixels high, i.e. cells down to 2 pixels; the ratio test needs about 3.
constexpr int kScanStep = 4;
constexpr int kMinRun = 2;
// Luminance threshold while searching; the cells themselves are read against the black and white
// levels measured in the marks found.
constexpr int kSearchThreshold = 128;
// A data cell must be this far (as a part of the black-to-white range) from the middle level:
// a cell caught mid-change, or smeared by the encoder, rejects the picture.
constexpr double kCellMargin = 0.2;
constexpr int kMinContrast = 64;

uint16_t crc16(uint64_t value) {
    // CRC-16/CCITT-FALSE over the value's bytes, most significant first.
    uint16_t crc = 0xFFFF;
    for (int shift = 56; shift >= 0; shift -= 8) {
        crc ^= uint16_t((value >> shift) & 0xFF) << 8;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
        }
    }
    return crc;
}

bool isFixedCell(int row, int column, bool* black) {
    const bool top = row == 0, bottom = row == kDataRows - 1;
    const bool left = column == 0, right = column == kDataColumns - 1;
    if ((top || bottom) && (left || right)) {
        *black = (top && left) || (bottom && right);
        return true;
    }
    return false;
}

// The data cells in reading order (row by row, fixed corners included) as black = true.
std::bitset<kDataBits> dataCells(uint64_t value) {
    std::bitset<kValueBits + kCheckBits> bits;
    for (int i = 0; i < kValueBits; ++i) {
        bits[i] = (value >> (kValueBits - 1 - i)) & 1;
    }
    const uint16_t check = crc16(value);
    for (int i = 0; i < kCheckBits; ++i) {
        bits[kValueBits + i] = (check >> (kCheckBits - 1 - i)) & 1;
    }
    std::bitset<kDataBits> cells;
    int next = 0;
    for (int row = 0; row < kDataRows; ++row) {
        for (int column = 0; column < kDataColumns; ++column) {
            bool black = false;
            const int index = row * kDataColumns + column;
            cells[index] = isFixedCell(row, column, &black) ? black : bool(bits[next++]);
        }
    }
    return cells;
}

bool finderCell(int row, int column) {
    // Row and column inside a 7 × 7 mark: black ring, white ring, black 3 × 3 centre.
    const int ring = std::min({row, column, kFinderSize - 1 - row, kFinderSize - 1 - column});
    return ring != 1;
}

// ---- reading ----

struct Picture {
    const uint8_t* pixels;
    int width;
    int height;
    int stride;

    int luminance(int x, int y) const {
        const uint8_t* p = pixels + size_t(y) * stride + size_t(x) * 4;
        return (p[0] + 2 * p[1] + p[2]) >> 2;
    }
    bool dark(int x, int y) const { return luminance(x, y) < kSearchThreshold; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // Mean luminance of a square around a point, clipped to the picture.
    double meanAround(double cx, double cy, int radius) const {
        const int x0 = int(std::floor(cx)), y0 = int(std::floor(cy));
        int sum = 0, count = 0;
        for (int y = std::max(0, y0 - radius); y <= std::min(height - 1, y0 + radius); ++y) {
            for (int x = std::max(0, x0 - radius); x <= std::min(width - 1, x0 + radius); ++x) {
                sum += luminance(x, y);
                ++count;
            }
        }
        return count ? double(sum) / count : -1.0;
    }
};

// Five runs black, white, black, white, black in the ratio 1:1:3:1:1.
bool finderRatio(const int runs[5]) {
    int total = 0;
    for (int i = 0; i < 5; ++i) {
        if (runs[i] < 1) {
            return false;
        }
        total += runs[i];
    }
    if (total < 7 * kMinRun) {
        return false;
    }
    const double unit = total / 7.0;
    const double variance = unit / 2.0;
    return std::abs(unit - runs[0]) < variance && std::abs(unit - runs[1]) < variance &&
           std::abs(3 * unit - runs[2]) < 3 * variance && std::abs(unit - runs[3]) < variance &&
           std::abs(unit - runs[4]) < variance;
}

struct Span {
    double centre;  // middle of the whole mark along the line
    int length;     // outer edge to outer edge
};

// Measures a finder mark along a line (horizontal or vertical) through a point of its dark
// centre: walks out both ways over the centre, the white ring and the black ring, and needs white
// (not the picture's edge) past the black ring.
std::optional<Span> measureAcross(const Picture& picture, int x, int y, bool horizontal,
                                  int maxRun) {
    const int dx = horizontal ? 1 : 0, dy = horizontal ? 0 : 1;
    if (!picture.inside(x, y) || !picture.dark(x, y)) {
        return std::nullopt;
    }
    // Walks from a point in one direction while the pixels have the given darkness; the number
    // of steps taken, or -1 when the run is longer than maxRun or reaches the edge.
    auto walk = [&](int& px, int& py, int sign, bool darkRun) {
        int steps = 0;
        while (true) {
            const int nx = px + sign * dx, ny = py + sign * dy;
            if (!picture.inside(nx, ny)) {
                return -1;
            }
            if (picture.dark(nx, ny) != darkRun) {
                return steps;
            }
            px = nx;
            py = ny;
            if (++steps > maxRun) {
                return -1;
            }
        }
    };
    int runs[5];
    int ax = x, ay = y, bx = x, by = y;
    const int backCentre = walk(ax, ay, -1, true);
    const int foreCentre = walk(bx, by, +1, true);
    if (backCentre < 0 || foreCentre < 0) {
        return std::nullopt;
    }
    runs[2] = backCentre + foreCentre + 1;
    const int backWhite = walk(ax, ay, -1, false);
    const int backBlack = backWhite < 0 ? -1 : walk(ax, ay, -1, true);
    const int foreWhite = walk(bx, by, +1, false);
    const int foreBlack = foreWhite < 0 ? -1 : walk(bx, by, +1, true);
    if (backBlack < 0 || foreBlack < 0) {
        return std::nullopt;
    }
    runs[0] = backBlack;
    runs[1] = backWhite;
    runs[3] = foreWhite;
    runs[4] = foreBlack;
    if (!finderRatio(runs)) {
        return std::nullopt;
    }
    // ax/ay and bx/by now sit on the outermost dark pixels.
    const int start = horizontal ? ax : ay;
    const int end = (horizontal ? bx : by) + 1;
    return Span{(start + end) / 2.0, end - start};
}

struct Finder {
    double x;
    double y;
    double moduleX;  // cell size in pixels, across and down
    double moduleY;
};

// Confirms a candidate found on a scan line (its centre column and the line) and measures it.
std::optional<Finder> confirmFinder(const Picture& picture, double candidateX, int row,
                                    int runLength) {
    const int maxRun = runLength * 2 + 4;
    const auto down = measureAcross(picture, int(candidateX), row, false, maxRun);
    if (!down) {
        return std::nullopt;
    }
    const auto across = measureAcross(picture, int(candidateX), int(down->centre), true, maxRun);
    if (!across) {
        return std::nullopt;
    }
    // Down again through the better centre column, for a better centre row.
    const auto downAgain =
        measureAcross(picture, int(across->centre), int(down->centre), false, maxRun);
    const Span vertical = downAgain.value_or(*down);
    Finder finder{across->centre, vertical.centre, across->length / 7.0, vertical.length / 7.0};
    const double aspect = finder.moduleX / finder.moduleY;
    if (aspect < 0.5 || aspect > 2.0) {
        return std::nullopt;
    }
    return finder;
}

bool alreadyFound(const std::vector<Finder>& finders, double x, int y) {
    return std::any_of(finders.begin(), finders.end(), [&](const Finder& f) {
        return std::abs(f.x - x) < 3.5 * f.moduleX && std::abs(f.y - y) < 3.5 * f.moduleY;
    });
}

std::vector<Finder> findFinders(const Picture& picture) {
    std::vector<Finder> finders;
    std::vector<int> runs;
    runs.reserve(256);
    for (int y = kScanStep / 2; y < picture.height; y += kScanStep) {
        // Runs of this line; even indices are dark when the line starts dark.
        runs.clear();
        const uint8_t* row = picture.pixels + size_t(y) * picture.stride;
        bool dark = ((row[0] + 2 * row[1] + row[2]) >> 2) < kSearchThreshold;
        const bool firstDark = dark;
        int length = 0;
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = row + size_t(x) * 4;
            const bool d = ((p[0] + 2 * p[1] + p[2]) >> 2) < kSearchThreshold;
            if (d != dark) {
                runs.push_back(length);
                length = 0;
                dark = d;
            }
            ++length;
        }
        runs.push_back(length);
        int start = 0;  // pixel where run i begins
        for (size_t i = 0; i + 4 < runs.size(); start += runs[i], ++i) {
            const bool runDark = (i % 2 == 0) == firstDark;
            if (!runDark || !finderRatio(&runs[i])) {
                continue;
            }
            const double centre = start + runs[i] + runs[i + 1] + runs[i + 2] / 2.0;
            if (alreadyFound(finders, centre, y)) {
                continue;
            }
            const int total = runs[i] + runs[i + 1] + runs[i + 2] + runs[i + 3] + runs[i + 4];
            if (auto finder = confirmFinder(picture, centre, y, total)) {
                if (!alreadyFound(finders, finder->x, int(finder->y))) {
                    finders.push_back(*finder);
                }
            }
        }
    }
    return finders;
}

// Reads the data cells between a left and a right finder mark; nothing when the two marks do not
// belong together, a cell is unclear or the check fails.
std::optional<uint64_t> readBetween(const Picture& picture, const Finder& left,
                                    const Finder& right) {
    const double dx = right.x - left.x;
    const double unitX = dx / kFinderDistance;
    const double unitY = (left.moduleY + right.moduleY) / 2.0;
    // Pixels down per cell across: the marks of one pattern lie on one line, give or take the
    // error of measuring their centres.
    const double slope = (right.y - left.y) / kFinderDistance;
    auto near = [](double measured, double expected) {
        return std::abs(measured - expected) <= 0.3 * expected;
    };
    if (unitX < kMinRun || !near(left.moduleX, unitX) || !near(right.moduleX, unitX) ||
        !near(left.moduleY, unitY) || !near(right.moduleY, unitY) ||
        std::abs(right.y - left.y) > 0.5 * unitY) {
        return std::nullopt;
    }
    // A cell's position relative to the left mark's centre (cell units) → pixels.
    auto point = [&](double column, double row, double* x, double* y) {
        *x = left.x + column * unitX;
        *y = left.y + row * unitY + column * slope;
    };
    const int radius = std::max(0, int(std::min(unitX, unitY) * 0.2));
    // Black level from the marks' centres, white from their white rings.
    double black = 0, white = 0;
    const double half = kFinderSize / 2.0;
    for (const double base : {0.0, double(kFinderDistance)}) {
        double x, y;
        point(base, 0, &x, &y);
        black += picture.meanAround(x, y, radius);
        for (const auto& [u, v] : {std::pair{-2.0, 0.0}, {2.0, 0.0}, {0.0, -2.0}, {0.0, 2.0}}) {
            point(base + u, v, &x, &y);
            white += picture.meanAround(x, y, std::max(0, radius / 2)) / 4.0;
        }
    }
    black /= 2.0;
    white /= 2.0;
    if (white - black < kMinContrast) {
        return std::nullopt;
    }
    const double middle = (white + black) / 2.0;
    const double margin = kCellMargin * (white - black);
    std::bitset<kDataBits> cells;
    for (int row = 0; row < kDataRows; ++row) {
        for (int column = 0; column < kDataColumns; ++column) {
            double x, y;
            // The data area starts one gap column right of the left mark, whose centre lies
            // half a mark in from its right edge.
            point(half + 1 + column + 0.5, row + 0.5 - half, &x, &y);
            const double level = picture.meanAround(x, y, radius);
            if (level < 0 || std::abs(level - middle) < margin) {
                return std::nullopt;
            }
            cells[row * kDataColumns + column] = level < middle;
        }
    }
    uint64_t value = 0;
    uint16_t check = 0;
    int next = 0;
    for (int row = 0; row < kDataRows; ++row) {
        for (int column = 0; column < kDataColumns; ++column) {
            const bool cell = cells[row * kDataColumns + column];
            bool fixedBlack = false;
            if (isFixedCell(row, column, &fixedBlack)) {
                if (cell != fixedBlack) {
                    return std::nullopt;
                }
                continue;
            }
            if (next < kValueBits) {
                value = (value << 1) | uint64_t(cell);
            } else {
                check = uint16_t((check << 1) | uint16_t(cell));
            }
            ++next;
        }
    }
    if (crc16(value) != check) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

PatternSize timePatternSize(int cell) {
    return {kColumns * cell, kRows * cell};
}

PatternCells timePatternCells(uint64_t value) {
    PatternCells cells{};
    const std::bitset<kDataBits> data = dataCells(value);
    for (int row = 0; row < kFinderSize; ++row) {
        for (int column = 0; column < kFinderSize; ++column) {
            const bool black = finderCell(row, column);
            cells[(kQuiet + row) * kColumns + kQuiet + column] = black;
            cells[(kQuiet + row) * kColumns + kColumns - kQuiet - kFinderSize + column] = black;
        }
    }
    for (int row = 0; row < kDataRows; ++row) {
        for (int column = 0; column < kDataColumns; ++column) {
            cells[(kDataTop + row) * kColumns + kDataLeft + column] =
                data[row * kDataColumns + column];
        }
    }
    return cells;
}

void drawTimePattern(uint8_t* bgrx, int width, int height, int stride, uint64_t value,
                     PatternGeometry geometry) {
    const PatternCells cells = timePatternCells(value);
    const int cell = geometry.cell;
    const int top = std::max(0, geometry.y);
    const int bottom = std::min(height, geometry.y + kRows * cell);
    for (int y = top; y < bottom; ++y) {
        const int row = (y - geometry.y) / cell;
        uint8_t* line = bgrx + size_t(y) * stride;
        for (int column = 0; column < kColumns; ++column) {
            const int x0 = std::max(0, geometry.x + column * cell);
            const int x1 = std::min(width, geometry.x + (column + 1) * cell);
            if (x1 > x0) {
                std::memset(line + size_t(x0) * 4, cells[row * kColumns + column] ? 0x00 : 0xFF,
                            size_t(x1 - x0) * 4);
            }
        }
    }
}

std::optional<uint64_t> readTimePattern(const uint8_t* bgrx, int width, int height, int stride) {
    if (bgrx == nullptr || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    const Picture picture{bgrx, width, height, stride};
    const std::vector<Finder> finders = findFinders(picture);
    for (const Finder& left : finders) {
        for (const Finder& right : finders) {
            if (right.x <= left.x) {
                continue;
            }
            if (auto value = readBetween(picture, left, right)) {
                return value;
            }
        }
    }
    return std::nullopt;
}

}  // namespace bench
