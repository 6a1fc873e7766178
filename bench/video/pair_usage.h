// CPU and peak memory of both installations of a session while something is measured.
#pragma once

#include <QString>
#include <optional>

#include "bench/video/process_stats.h"

namespace e2e {
class SessionPair;
}

namespace bench {

struct PairUsage {
    ProcessUsage host;
    ProcessUsage controller;
};

class PairUsageSampler {
public:
    // Starts sampling both programs; nothing, with the reason in *error, when one is not found.
    static std::optional<PairUsageSampler> start(e2e::SessionPair& pair, QString* error);
    // Nothing when a program ended meanwhile.
    std::optional<PairUsage> finish();

private:
    PairUsageSampler(pid_t host, pid_t controller) : host_(host), controller_(controller) {}

    ProcessSampler host_;
    ProcessSampler controller_;
};

}  // namespace bench
