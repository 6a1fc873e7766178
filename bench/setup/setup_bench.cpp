// tm_setup_bench: how long a session takes to set up, directly and through a TURN relay.
//
//   tm_setup_bench [--rounds N]
//
// For each route, N times (default 3): a host and a controller start on displays of their own,
// the controller connects from its connect tab, and the set-up time is read off the two programs'
// logs, from the controller's request ("connectPeer", once its connection is made and the
// password proof sent) to the later of the two sides' "connected". "relayed" runs both
// installations with the relay-only ICE policy against a coturn on loopback. Prints one row per
// route (p50 and max); exit code 0 when the relayed p50 is within 3 s.
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <optional>
#include <vector>

#include "bench/video/latency_log.h"
#include "tests/e2e/support/coturn_process.h"
#include "tests/e2e/support/session_pair.h"
#include "tests/e2e/support/setup_time.h"

namespace {

constexpr double kRelayedP50TargetMs = 3000.0;

// One session's set-up time in ms, or nothing after printing why.
std::optional<double> measureOnce(bool relayed) {
    std::optional<e2e::CoturnProcess> coturn;
    QStringList serverArguments;
    if (relayed) {
        coturn.emplace();
        if (!coturn->ok()) {
            std::fprintf(stderr, "coturn did not start: %s\n", coturn->output().constData());
            return std::nullopt;
        }
        serverArguments = coturn->devServerArguments();
    }
    e2e::SessionPair pair(QStringLiteral("1280x740x24"), serverArguments);
    if (relayed) {
        for (e2e::AppInstance* app : {&pair.host(), &pair.controller()}) {
            app->setEnvironment(QStringLiteral("TELMORA_ICE_TRANSPORT_POLICY"),
                                QStringLiteral("relay"));
        }
    }
    pair.setHostPreference(QStringLiteral("device_permission"),
                           QStringLiteral(R"({"serviceIsOpen":true})"));
    if (!pair.start() || !pair.connect()) {
        std::fprintf(stderr, "%s\n", qPrintable(pair.lastError()));
        return std::nullopt;
    }
    const std::optional<qint64> setUp =
        e2e::sessionSetupMs(pair.controller().output(), pair.host().output());
    if (!setUp) {
        std::fprintf(stderr, "the logs do not show the set-up\n");
        return std::nullopt;
    }
    return double(*setUp);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    int rounds = 3;
    const QStringList arguments = application.arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        bool ok = true;
        if (arguments[i] == QStringLiteral("--rounds") && i + 1 < arguments.size()) {
            rounds = arguments[++i].toInt(&ok);
        } else {
            ok = false;
        }
        if (!ok || rounds <= 0) {
            std::fprintf(stderr, "usage: tm_setup_bench [--rounds N]\n");
            return 2;
        }
    }

    bool metTarget = true;
    std::printf("%-8s %6s %8s %8s  %s\n", "route", "rounds", "p50 ms", "max ms", "result");
    for (const bool relayed : {false, true}) {
        std::vector<double> times;
        for (int round = 0; round < rounds; ++round) {
            if (const std::optional<double> time = measureOnce(relayed)) {
                times.push_back(*time);
            }
        }
        const char* route = relayed ? "relayed" : "direct";
        if (int(times.size()) < rounds) {
            std::printf("%-8s %6d  (%d of %d measured, see above)\n", route, rounds,
                        int(times.size()), rounds);
            metTarget = false;
            continue;
        }
        const bench::DelayRanks ranks = bench::rankDelays(times);
        const bool ok = !relayed || ranks.p50Ms <= kRelayedP50TargetMs;
        metTarget = metTarget && ok;
        std::printf("%-8s %6d %8.0f %8.0f  %s\n", route, rounds, ranks.p50Ms, ranks.maxMs,
                    relayed ? (ok ? "ok" : "over 3 s") : "-");
    }
    return metTarget ? 0 : 1;
}
