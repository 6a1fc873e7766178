#include "bench/shell/shell_measure.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <QTest>

#include "app/session/terminal/TerminalModel.h"
#include "bench/shell/frame_clock.h"
#include "bench/shell/shell_pair.h"
#include "bench/shell/shell_rules.h"
#include "bench/shell/terminal_probe.h"
#include "bench/video/process_stats.h"

namespace shellbench {

namespace {

using loopback::runUntil;

// Printed by the burst's command when base64 is done; the command line itself shows the
// arithmetic, not its result, so only the shell's output matches.
const QString kDoneMarker = QStringLiteral("DONE42");
const QString kDoneCommand = QStringLiteral("echo DONE$((6*7))");

constexpr double kMiB = 1024.0 * 1024.0;

// Runs the event loop for about ms milliseconds.
void pause(int ms) {
    QElapsedTimer elapsed;
    elapsed.start();
    runUntil([&] { return elapsed.elapsed() >= ms; }, ms + 1000);
}

}  // namespace

bool waitUntilQuiet(ShellPair& pair, int quietMs, int timeoutMs) {
    QElapsedTimer sinceChange;
    sinceChange.start();
    const QMetaObject::Connection watch = QObject::connect(
        &pair.terminal(), &app::TerminalModel::contentChanged, [&] { sinceChange.restart(); });
    const bool quiet = runUntil([&] { return sinceChange.elapsed() >= quietMs; }, timeoutMs);
    QObject::disconnect(watch);
    return quiet;
}

EchoResult measureEcho(ShellPair& pair, const EchoOptions& options) {
    EchoResult result;
    app::TerminalModel& terminal = pair.terminal();
    std::vector<double> delays;
    QElapsedTimer clock;
    clock.start();
    QPoint cursorBefore;
    char32_t expected = 0;
    qint64 typedAtNs = 0;
    qint64 echoedAtNs = -1;
    // Checked as each piece of output is written, so the time is the moment the echo is there.
    const QMetaObject::Connection watch =
        QObject::connect(&terminal, &app::TerminalModel::contentChanged, [&] {
            if (echoedAtNs < 0 && expected != 0 && echoShown(terminal, cursorBefore, expected)) {
                echoedAtNs = clock.nsecsElapsed();
            }
        });
    QPoint lineStart = terminal.cursor();
    for (int index = 0; index < options.keys; ++index) {
        if (index > 0 && index % options.lineLength == 0) {
            // The line is cleared, not measured: readline redraws it.
            expected = 0;
            QTest::keyClick(&pair.window(), Qt::Key_U, Qt::ControlModifier);
            if (!runUntil([&] { return terminal.cursor() == lineStart; }, options.timeoutMs)) {
                result.error = QStringLiteral("the line was not cleared");
                break;
            }
            pause(options.gapMs);
        }
        const char letter = char('a' + index % 26);
        cursorBefore = terminal.cursor();
        expected = char32_t(letter);
        echoedAtNs = -1;
        typedAtNs = clock.nsecsElapsed();
        QTest::keyClick(&pair.window(), letter);
        if (runUntil([&] { return echoedAtNs >= 0; }, options.timeoutMs)) {
            ++result.keys;
            delays.push_back(double(echoedAtNs - typedAtNs) / 1e6);
        } else {
            ++result.lost;
            // What the shell shows now is unknown: start a new line from a quiet prompt.
            expected = 0;
            QTest::keyClick(&pair.window(), Qt::Key_U, Qt::ControlModifier);
            waitUntilQuiet(pair, 300, 3000);
            lineStart = terminal.cursor();
        }
        pause(options.gapMs);
    }
    QObject::disconnect(watch);
    expected = 0;
    QTest::keyClick(&pair.window(), Qt::Key_U, Qt::ControlModifier);
    waitUntilQuiet(pair, 300, 3000);
    result.delays = bench::rankDelays(std::move(delays));
    return result;
}

BurstResult measureBurst(ShellPair& pair, const FrameClock& frames, const BurstOptions& options) {
    BurstResult result;
    app::TerminalModel& terminal = pair.terminal();
    result.expectedBytes =
        base64TerminalBytes(options.inputBytes) + kDoneMarker.size() + qsizetype(2);
    // Pasted, so that only Enter is left to start it; its echo is not part of the burst.
    terminal.paste(QStringLiteral("head -c %1 /dev/urandom | base64; %2")
                       .arg(options.inputBytes)
                       .arg(kDoneCommand));
    if (!waitUntilQuiet(pair, 300, 5000)) {
        result.error = QStringLiteral("the command line was not echoed");
        return result;
    }
    int64_t doneAtNs = -1;
    const QMetaObject::Connection watch =
        QObject::connect(&terminal, &app::TerminalModel::contentChanged, [&] {
            if (doneAtNs < 0 && markerNearCursor(terminal, kDoneMarker)) {
                doneAtNs = frameClockNow();
            }
        });
    const qint64 bytesBefore = pair.outputBytes();
    bench::ProcessSampler sampler(getpid());
    sampler.begin();
    const int64_t startNs = frameClockNow();
    QTest::keyClick(&pair.window(), Qt::Key_Return);
    const bool done = runUntil([&] { return doneAtNs >= 0; }, options.timeoutSeconds * 1000);
    const std::optional<bench::ProcessUsage> usage = sampler.end();
    QObject::disconnect(watch);
    const int64_t endNs = done ? doneAtNs : frameClockNow();
    result.bytes = pair.outputBytes() - bytesBefore;
    result.seconds = double(endNs - startNs) / 1e9;
    result.megabytesPerSecond =
        result.seconds > 0 ? double(result.bytes) / kMiB / result.seconds : 0;
    const std::vector<int64_t> drawn = frames.frames();
    result.longestFrameGapMs = longestGapMs(drawn, startNs, endNs);
    result.frames = int(std::count_if(drawn.begin(), drawn.end(), [&](int64_t frame) {
        return frame > startNs && frame < endNs;
    }));
    result.cpuPercent = usage ? usage->cpuPercent : 0;
    if (!done) {
        result.error = QStringLiteral("not done within %1 s").arg(options.timeoutSeconds);
    } else if (result.bytes < result.expectedBytes) {
        // Enter's echo and the next prompt come on top; less than the command's output is a loss.
        result.error = QStringLiteral("output lost: %1 of %2 bytes")
                           .arg(result.bytes)
                           .arg(result.expectedBytes);
    }
    // The prompt after the burst, so that a later measure starts from a quiet shell.
    waitUntilQuiet(pair, 300, 5000);
    return result;
}

}  // namespace shellbench
