/*
 * Computes two figures from plain numbers, with no terminal or window: the longest wait between
 * frames and the size of base64 output.
 */
#include "bench/shell/shell_rules.h"

#include <algorithm>

namespace shellbench {

namespace {

constexpr int64_t kBase64LineLength = 76;
constexpr int64_t kTerminalNewlineBytes = 2;

}  // namespace

double longestGapMs(std::vector<int64_t> frameNs, int64_t fromNs, int64_t toNs) {
    if (toNs <= fromNs) {
        return 0;
    }
    std::sort(frameNs.begin(), frameNs.end());
    int64_t previous = fromNs;
    int64_t longest = 0;
    for (const int64_t frame : frameNs) {
        if (frame <= fromNs) {
            continue;
        }
        if (frame >= toNs) {
            break;
        }
        longest = std::max(longest, frame - previous);
        previous = frame;
    }
    // The stretch after the last frame counts too: frames at 10 and 40 ms in a span of 0 to 100 ms
    // give 60.
    longest = std::max(longest, toNs - previous);
    return double(longest) / 1e6;
}

int64_t base64TerminalBytes(int64_t inputBytes) {
    if (inputBytes <= 0) {
        return 0;
    }
    // Both divisions round up: 77 bytes make 104 characters on 2 lines, so 108 bytes.
    const int64_t characters = (inputBytes + 2) / 3 * 4;
    const int64_t lines = (characters + kBase64LineLength - 1) / kBase64LineLength;
    return characters + lines * kTerminalNewlineBytes;
}

}  // namespace shellbench
