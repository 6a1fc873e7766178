// The bare data channel: two peer connections of the media plug-in in this process, one stream
// per window size over a channel of its own, nothing of the app above the channel.
#pragma once

#include <cstdint>
#include <vector>

#include "bench/files/window_transfer.h"

namespace filesbench {

struct RawOptions {
    qint64 bytes = 256LL << 20;
    std::vector<int> windows{10, 64};
    int timeoutSeconds = 600;  // per stream
};

struct RawRow {
    int window = 0;
    TransferResult transfer;
    double cpuPercent = 0;      // the whole process (both ends), 100 = one core
    uint64_t peakMemoryKb = 0;  // the process's peak resident size during the stream
};

// One row per window, in the order given. A stream that could not be set up has its reason in
// transfer.error.
std::vector<RawRow> runRawMode(const RawOptions& options);

}  // namespace filesbench
