/*
 * Measures the resource usage of a session's host and controller over one shared span: start()
 * finds both process IDs and begins sampling, finish() ends it and gives a result only when both
 * processes could be read.
 */
#include "bench/video/pair_usage.h"

#include "tests/e2e/support/session_pair.h"

namespace bench {

std::optional<PairUsageSampler> PairUsageSampler::start(e2e::SessionPair& pair, QString* error) {
    const qint64 hostPid = pair.host().processId();
    const qint64 controllerPid = pair.controller().processId();
    if (hostPid <= 0 || controllerPid <= 0) {
        *error = QStringLiteral("the programs' process IDs were not found");
        return std::nullopt;
    }
    PairUsageSampler sampler{static_cast<pid_t>(hostPid), static_cast<pid_t>(controllerPid)};
    sampler.host_.begin();
    sampler.controller_.begin();
    return sampler;
}

std::optional<PairUsage> PairUsageSampler::finish() {
    // Both are ended before the check, keeping their spans alike.
    const auto host = host_.end();
    const auto controller = controller_.end();
    if (!host || !controller) {
        return std::nullopt;
    }
    return PairUsage{*host, *controller};
}

}  // namespace bench
