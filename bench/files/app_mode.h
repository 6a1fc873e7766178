// Disk to disk between two installations: a controller and a host in a real session on displays
// of their own, a large file copied through the file manager each way, the bytes hashed at the
// end.
#pragma once

#include <QString>
#include <vector>

#include "bench/video/pair_usage.h"

namespace filesbench {

struct AppOptions {
    qint64 bytes = 256LL << 20;
    int timeoutSeconds = 600;  // per direction
};

struct AppRow {
    QString direction;  // "controller -> host" or "host -> controller"
    qint64 bytes = 0;
    double seconds = 0;
    bool hashesMatch = false;
    bench::PairUsage usage;
    // How far the receiving program's resident memory rose above where it stood at the paste.
    double receiverRssGrowthMb = 0;
    // The longest time the controller's window showed no new picture while the file crossed
    // (its status card spins meanwhile); -1 when the screen could not be read.
    double longestStillMs = -1;
    QString error;
};

// One row per direction; a direction that could not run has its reason in error.
std::vector<AppRow> runAppMode(const AppOptions& options);

}  // namespace filesbench
