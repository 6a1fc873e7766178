// File transfer throughput. Modes:
//   raw   the bare data channel of the media plug-in over loopback in this process: a stream of
//         random bytes in 16000-byte chunk messages, acknowledged one by one, with a window of
//         unacknowledged chunks; one row per window.
//   app   disk to disk between two installations in a real session: a file copied through the
//         controller's file manager to the host and back, CPU and peak memory of both
//         programs, and how long the controller's window went without drawing meanwhile.
// Exit code 0 when every stream arrived whole (hash checked), else 1.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "bench/files/app_mode.h"
#include "bench/files/raw_mode.h"

namespace {

using filesbench::RawOptions;
using filesbench::RawRow;

// Sizes are counted in units of 2^20 bytes, in the tables as on the command line.
constexpr double kMiB = 1024.0 * 1024.0;

// Prints one line per window and tells whether every stream arrived whole, which decides the exit
// code.
bool printRawRows(const std::vector<RawRow>& rows) {
    std::printf("%-6s %7s %8s %8s %11s %11s %7s %8s %s\n", "window", "MB", "s", "MB/s",
                "ack p50 ms", "ack p95 ms", "CPU %", "peak MB", "check");
    bool allWhole = true;
    for (const RawRow& row : rows) {
        const auto& t = row.transfer;
        // All three are needed: a stream can end without an error and still differ in its hash.
        const bool whole = t.complete && t.hashesMatch && t.error.isEmpty();
        allWhole = allWhole && whole;
        const double megabytes = double(t.bytes) / kMiB;
        // 256 MB in 2 s prints as 128.0 MB/s; a stream that took no measured time prints 0 instead
        // of dividing by it. The text behind qPrintable lives until the end of the whole call, so
        // it may be passed on directly.
        std::printf("%-6d %7.0f %8.2f %8.1f %11.2f %11.2f %7.0f %8.0f %s\n", row.window, megabytes,
                    t.seconds, t.seconds > 0 ? megabytes / t.seconds : 0.0, t.ackMedianMs,
                    t.ackP95Ms, row.cpuPercent, double(row.peakMemoryKb) / 1024.0,
                    whole
                        ? "hash ok"
                        : qPrintable(t.error.isEmpty() ? QStringLiteral("hash differs") : t.error));
    }
    return allWhole;
}

// Like the raw table, with each speed also given as a share of the bare channel's.
bool printAppRows(const std::vector<filesbench::AppRow>& rows, double rawMegabytesPerSecond) {
    std::printf("%-20s %7s %8s %8s %8s %10s %10s %9s %9s %9s %10s %s\n", "direction", "MB", "s",
                "MB/s", "of raw", "host CPU", "ctrl CPU", "host MB", "ctrl MB", "recv +MB",
                "still ms", "check");
    // No rows at all means that nothing was copied, which must not pass as success.
    bool allWhole = !rows.empty();
    for (const filesbench::AppRow& row : rows) {
        // A row for a failed set-up has an error and no hash match, so it fails the run and shows
        // its reason in the last column.
        const bool whole = row.hashesMatch && row.error.isEmpty();
        allWhole = allWhole && whole;
        const double megabytes = double(row.bytes) / kMiB;
        const double speed = row.seconds > 0 ? megabytes / row.seconds : 0.0;
        // 60 MB/s against a raw speed of 240 prints as 25%. A raw run without a speed gives 0%
        // rather than a division by zero.
        std::printf(
            "%-20s %7.0f %8.2f %8.1f %7.0f%% %10.0f %10.0f %9.0f %9.0f %9.0f %10.0f %s\n",
            qPrintable(row.direction), megabytes, row.seconds, speed,
            rawMegabytesPerSecond > 0 ? 100.0 * speed / rawMegabytesPerSecond : 0.0,
            row.usage.host.cpuPercent, row.usage.controller.cpuPercent,
            double(row.usage.host.peakMemoryKb) / 1024.0,
            double(row.usage.controller.peakMemoryKb) / 1024.0, row.receiverRssGrowthMb,
            row.longestStillMs,
            whole ? "hash ok"
                  : qPrintable(row.error.isEmpty() ? QStringLiteral("hash differs") : row.error));
    }
    return allWhole;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("File transfer throughput"));
    parser.addHelpOption();
    const QCommandLineOption mode(QStringLiteral("mode"), QStringLiteral("raw or app"),
                                  QStringLiteral("mode"), QStringLiteral("raw"));
    const QCommandLineOption size(QStringLiteral("size-mb"),
                                  QStringLiteral("Bytes per stream, in MB (2^20 bytes)."),
                                  QStringLiteral("MB"), QStringLiteral("256"));
    const QCommandLineOption windows(QStringLiteral("windows"),
                                     QStringLiteral("Unacknowledged chunks allowed, one stream "
                                                    "per value (comma-separated)."),
                                     QStringLiteral("list"), QStringLiteral("10,64"));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     QStringLiteral("Seconds a stream may take."),
                                     QStringLiteral("s"), QStringLiteral("600"));
    parser.addOptions({mode, size, windows, timeout});
    parser.process(application);

    const QString modeName = parser.value(mode);
    // Wrong arguments end with exit code 2, apart from the 1 of a stream that did not arrive
    // whole.
    if (modeName != QLatin1String("raw") && modeName != QLatin1String("app")) {
        std::fprintf(stderr, "unknown mode \"%s\" (known: raw, app)\n", qPrintable(modeName));
        return 2;
    }
    RawOptions options;
    bool ok = false;
    const qint64 megabytes = parser.value(size).toLongLong(&ok);
    // The flag catches text that is no number, for which the conversion returns 0.
    if (!ok || megabytes <= 0) {
        std::fprintf(stderr, "--size-mb wants a positive number\n");
        return 2;
    }
    // 256 becomes 268435456 bytes.
    options.bytes = megabytes << 20;
    // Only the windows of the command line count, so whatever the options held before goes.
    options.windows.clear();
    // Splitting gives at least one part even for an empty value, and an empty part is refused
    // below. The list therefore holds one window or more after the loop.
    for (const QString& value : parser.value(windows).split(QLatin1Char(','))) {
        // Trimming lets "10, 64" pass with its space.
        const int window = value.trimmed().toInt(&ok);
        if (!ok || window <= 0) {
            std::fprintf(stderr, "--windows wants positive numbers\n");
            return 2;
        }
        options.windows.push_back(window);
    }
    options.timeoutSeconds = parser.value(timeout).toInt(&ok);
    if (!ok || options.timeoutSeconds <= 0) {
        std::fprintf(stderr, "--timeout wants a positive number\n");
        return 2;
    }

    // The --windows value was checked above in this mode too, but is replaced here by the single
    // window of the comparison run.
    if (modeName == QLatin1String("app")) {
        filesbench::AppOptions appOptions;
        appOptions.bytes = options.bytes;
        appOptions.timeoutSeconds = options.timeoutSeconds;
        // The bare channel with the app's window first, for the ratio.
        options.windows = {10};
        std::printf("raw data channel, loopback in one process, %lld MB, window 10\n",
                    static_cast<long long>(megabytes));
        const std::vector<RawRow> raw = filesbench::runRawMode(options);
        const bool rawWhole = printRawRows(raw);
        // There is one row per window and exactly one window, so the first row exists even when
        // the stream failed.
        const auto& rawTransfer = raw.front().transfer;
        const double rawSpeed =
            rawTransfer.seconds > 0 ? double(rawTransfer.bytes) / kMiB / rawTransfer.seconds : 0.0;
        std::printf("\ntwo installations, file manager paste, %lld MB each way\n",
                    static_cast<long long>(megabytes));
        // The copies run even after a failed raw stream, so that both tables are printed; the exit
        // code then reports the failure.
        const bool appWhole = printAppRows(filesbench::runAppMode(appOptions), rawSpeed);
        return rawWhole && appWhole ? 0 : 1;
    }
    std::printf(
        "raw data channel, loopback in one process, %lld MB per stream, 16000-byte "
        "chunks\n",
        static_cast<long long>(megabytes));
    // In this mode each window gets a stream of the full size, so two windows move twice the
    // bytes.
    const bool whole = printRawRows(filesbench::runRawMode(options));
    return whole ? 0 : 1;
}
