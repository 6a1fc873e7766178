// A 32-bit picture (B, G, R, unused) for the pattern tests, and the damage a screen share does to
// it on the way: scaling, blur, noise, colour shifts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace benchtest {

class TestPicture {
public:
    TestPicture(int width, int height, uint8_t grey = 90);

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return width_ * 4; }
    uint8_t* data() { return pixels_.data(); }
    const uint8_t* data() const { return pixels_.data(); }
    uint8_t* pixel(int x, int y) { return &pixels_[(size_t(y) * width_ + x) * 4]; }
    const uint8_t* pixel(int x, int y) const { return &pixels_[(size_t(y) * width_ + x) * 4]; }

    // The picture resized by a factor, by nearest neighbour or by bilinear interpolation.
    TestPicture scaled(double factor, bool bilinear) const;
    // A 3 × 3 box blur.
    TestPicture blurred() const;
    // Adds uniform noise of ±amplitude to every colour byte (a fixed seed: the same each run).
    void addNoise(int amplitude, unsigned seed);
    // Adds an offset to each colour channel, clamped: the colour cast of a video encoder.
    void shiftColours(int blue, int green, int red);
    // Random black and white blocks: a busy screen around the pattern.
    void fillWithBlocks(int blockSize, unsigned seed);
    // Copies the columns [x0, x1) or the rows [y0, y1) of another picture of the same size.
    void copyColumns(const TestPicture& other, int x0, int x1);
    void copyRows(const TestPicture& other, int y0, int y1);

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
};

}  // namespace benchtest
