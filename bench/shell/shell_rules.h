// Reading the shell benchmark's figures: how long the window went without a frame, and how many
// bytes the burst's command puts on the terminal.
#pragma once

#include <cstdint>
#include <vector>

namespace shellbench {

// The longest stretch in [fromNs, toNs] without a drawn frame, in milliseconds: the frames
// inside the span split it, its two ends count as frames, frames outside it are ignored.
// The frame times may come in any order (one clock for all, nanoseconds).
double longestGapMs(std::vector<int64_t> frameNs, int64_t fromNs, int64_t toNs);

// What `base64` prints for inputBytes bytes, as a terminal receives it: four characters for
// every three bytes (the last group padded), a line feed after every 76 characters and after
// the last line, each line feed sent as carriage return + line feed by the pseudo-terminal.
int64_t base64TerminalBytes(int64_t inputBytes);

}  // namespace shellbench
