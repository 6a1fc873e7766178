/*
 * Holds in-memory 32-bit test images and the operations that damage or combine them. Scaling and
 * blurring leave the source as it is and return a new picture, so calls can be chained; the other
 * operations edit the pixels in place. The buffer is row after row with no padding, four bytes a
 * pixel, which is why spans and whole rows can go through memcpy. Noise and blocks start a new
 * generator from the seed on each call, so equal arguments give equal changes.
 */
#include "tests/bench/test_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace benchtest {

// The grey level fills all four bytes of a pixel, the unused one too. The width is widened first
// so that the product is not computed in int.
TestPicture::TestPicture(int width, int height, uint8_t grey)
    : width_(width), height_(height), pixels_(size_t(width) * height * 4, grey) {}

TestPicture TestPicture::scaled(double factor, bool bilinear) const {
    TestPicture out(int(std::lround(width_ * factor)), int(std::lround(height_ * factor)));
    for (int y = 0; y < out.height_; ++y) {
        for (int x = 0; x < out.width_; ++x) {
            // The source point under the centre of the destination pixel.
            const double sx = (x + 0.5) / factor - 0.5;
            const double sy = (y + 0.5) / factor - 0.5;
            uint8_t* target = out.pixel(x, y);
            // At factor 0.5, x = 0 gives sx = 0.5: bilinear mixes source columns 0 and 1 equally,
            // while nearest rounds up to column 1.
            if (!bilinear) {
                const int nx = std::clamp(int(std::lround(sx)), 0, width_ - 1);
                const int ny = std::clamp(int(std::lround(sy)), 0, height_ - 1);
                std::memcpy(target, pixel(nx, ny), 4);
                continue;
            }
            const int x0 = std::clamp(int(std::floor(sx)), 0, width_ - 1);
            const int y0 = std::clamp(int(std::floor(sy)), 0, height_ - 1);
            const int x1 = std::min(x0 + 1, width_ - 1), y1 = std::min(y0 + 1, height_ - 1);
            // Enlarging puts border samples outside the source: factor 2 and x = 0 give sx =
            // -0.25, so x0 is clamped to 0 and the weight must be clamped from -0.25 to 0.
            const double fx = std::clamp(sx - x0, 0.0, 1.0), fy = std::clamp(sy - y0, 0.0, 1.0);
            for (int c = 0; c < 4; ++c) {
                const double top = pixel(x0, y0)[c] * (1 - fx) + pixel(x1, y0)[c] * fx;
                const double bottom = pixel(x0, y1)[c] * (1 - fx) + pixel(x1, y1)[c] * fx;
                target[c] = uint8_t(std::lround(top * (1 - fy) + bottom * fy));
            }
        }
    }
    return out;
}

TestPicture TestPicture::blurred() const {
    TestPicture out(width_, height_);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0, count = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        // Neighbours off the picture are left out of the count as well, so borders
                        // do not darken: a corner averages 4 pixels, an inner one 9.
                        if (nx >= 0 && ny >= 0 && nx < width_ && ny < height_) {
                            sum += pixel(nx, ny)[c];
                            ++count;
                        }
                    }
                }
                out.pixel(x, y)[c] = uint8_t(sum / count);
            }
        }
    }
    return out;
}

void TestPicture::addNoise(int amplitude, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-amplitude, amplitude);
    for (uint8_t& byte : pixels_) {
        // The sum is an int, so it can be clamped before the cast; otherwise 250 + 10 would wrap
        // to 4.
        byte = uint8_t(std::clamp(byte + noise(random), 0, 255));
    }
}

void TestPicture::shiftColours(int blue, int green, int red) {
    const int shift[3] = {blue, green, red};
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            pixels_[i + c] = uint8_t(std::clamp(pixels_[i + c] + shift[c], 0, 255));
        }
    }
}

void TestPicture::fillWithBlocks(int blockSize, unsigned seed) {
    std::mt19937 random(seed);
    std::bernoulli_distribution black(0.5);
    for (int by = 0; by < height_; by += blockSize) {
        for (int bx = 0; bx < width_; bx += blockSize) {
            const uint8_t level = black(random) ? 0 : 255;
            for (int y = by; y < std::min(height_, by + blockSize); ++y) {
                // The last block of a row is cut at the right edge. blockSize must be positive, or
                // the loops would not advance.
                std::memset(pixel(bx, y), level, size_t(std::min(blockSize, width_ - bx)) * 4);
            }
        }
    }
}

void TestPicture::copyColumns(const TestPicture& other, int x0, int x1) {
    for (int y = 0; y < height_; ++y) {
        // Nothing is checked here: x0 <= x1 must hold, because a negative width would turn into a
        // huge size_t.
        std::memcpy(pixel(x0, y), other.pixel(x0, y), size_t(x1 - x0) * 4);
    }
}

void TestPicture::copyRows(const TestPicture& other, int y0, int y1) {
    // Rows lie one after another in memory, so a single copy covers them all.
    std::memcpy(pixel(0, y0), other.pixel(0, y0), size_t(y1 - y0) * stride());
}

}  // namespace benchtest
