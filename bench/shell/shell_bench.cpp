// The remote shell between a host and a controller in this process, over the real data channel
// of the media plug-in (loopback): the controller's terminal drawn in a window on an Xvfb
// display of the bench's own.
//   echo    keys typed into the controller's window until their echo is in its terminal
//   burst   `head -c N /dev/urandom | base64` until all of its output is in the terminal, with
//           the longest time the window went without a frame meanwhile
// Exit code 0 when the echo p50 is within 10 ms and the burst arrives whole at 5 MB/s or more.
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

#include "app/session/terminal/TerminalModel.h"
#include "bench/shell/frame_clock.h"
#include "bench/shell/shell_measure.h"
#include "bench/shell/shell_pair.h"
#include "tests/e2e/support/virtual_display.h"

namespace {

constexpr double kEchoTargetMs = 10.0;
constexpr double kOutputTargetMBps = 5.0;
constexpr int kSetupMs = 30000;
// The controller's window as the app opens it; the terminal layer fills it.
constexpr QSize kWindowSize(1280, 740);

int positive(const QCommandLineParser& parser, const QCommandLineOption& option, bool* ok) {
    bool read = false;
    const int value = parser.value(option).toInt(&read);
    *ok = *ok && read && value > 0;
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    // The display and the profile go in before Qt starts: the shell and the app's log files see
    // a home of the bench's own, and the window a display of its own.
    QTemporaryDir home;
    e2e::VirtualDisplay display(QStringLiteral("1280x800x24"));
    if (!display.ok() || !home.isValid()) {
        std::fprintf(stderr, "no display or home: %s\n", qPrintable(display.error()));
        return 2;
    }
    qputenv("DISPLAY", display.display().toUtf8());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());

    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Remote shell: echo delay and output rate"));
    parser.addHelpOption();
    const QCommandLineOption keys(QStringLiteral("keys"), QStringLiteral("Keys to time."),
                                  QStringLiteral("n"), QStringLiteral("200"));
    const QCommandLineOption gap(QStringLiteral("gap-ms"),
                                 QStringLiteral("Pause after each echo, in ms."),
                                 QStringLiteral("ms"), QStringLiteral("20"));
    const QCommandLineOption output(QStringLiteral("output-mb"),
                                    QStringLiteral("Random MB (2^20 bytes) that base64 prints."),
                                    QStringLiteral("MB"), QStringLiteral("20"));
    const QCommandLineOption shell(QStringLiteral("shell"),
                                   QStringLiteral("The host's shell (its SHELL)."),
                                   QStringLiteral("program"), QStringLiteral("bash"));
    parser.addOptions({keys, gap, output, shell});
    parser.process(application);
    bool ok = true;
    shellbench::EchoOptions echoOptions;
    echoOptions.keys = positive(parser, keys, &ok);
    echoOptions.gapMs = positive(parser, gap, &ok);
    shellbench::BurstOptions burstOptions;
    burstOptions.inputBytes = int64_t(positive(parser, output, &ok)) << 20;
    if (!ok) {
        std::fprintf(stderr, "--keys, --gap-ms and --output-mb want positive numbers\n");
        return 2;
    }
    const QString shellPath = QStandardPaths::findExecutable(parser.value(shell));
    if (shellPath.isEmpty()) {
        std::fprintf(stderr, "no shell \"%s\"\n", qPrintable(parser.value(shell)));
        return 2;
    }
    // The host runs the shell that SHELL names.
    qputenv("SHELL", shellPath.toUtf8());
    QDir().mkpath(home.path() + QStringLiteral("/.local/share"));

    shellbench::ShellPair pair(kWindowSize);
    shellbench::FrameClock frames(pair.window());
    if (const QString error = pair.connectAndShow(kSetupMs); !error.isEmpty()) {
        std::fprintf(stderr, "set-up failed: %s\n", qPrintable(error));
        return 1;
    }
    pair.requestShell();
    if (!loopback::runUntil([&] { return pair.outputBytes() > 0; }, kSetupMs) ||
        !shellbench::waitUntilQuiet(pair, 500, kSetupMs)) {
        std::fprintf(stderr, "the shell showed no prompt\n");
        return 1;
    }
    std::printf("shell %s, window %dx%d, terminal %dx%d\n", qPrintable(shellPath),
                kWindowSize.width(), kWindowSize.height(), pair.terminal().columns(),
                pair.terminal().rows());

    const shellbench::EchoResult echo = shellbench::measureEcho(pair, echoOptions);
    std::printf("%-6s %6s %6s %8s %8s %8s %s\n", "echo", "keys", "lost", "p50 ms", "p95 ms",
                "max ms", "note");
    std::printf("%-6s %6d %6d %8.2f %8.2f %8.2f %s\n", "", echo.keys, echo.lost, echo.delays.p50Ms,
                echo.delays.p95Ms, echo.delays.maxMs,
                echo.error.isEmpty() ? "" : qPrintable(echo.error));

    const shellbench::BurstResult burst = shellbench::measureBurst(pair, frames, burstOptions);
    std::printf("%-6s %8s %8s %8s %7s %12s %7s %s\n", "burst", "MB", "s", "MB/s", "frames",
                "max gap ms", "CPU %", "check");
    std::printf("%-6s %8.1f %8.2f %8.2f %7d %12.1f %7.0f %s\n", "",
                double(burst.bytes) / (1024.0 * 1024.0), burst.seconds, burst.megabytesPerSecond,
                burst.frames, burst.longestFrameGapMs, burst.cpuPercent,
                burst.error.isEmpty() ? "whole" : qPrintable(burst.error));

    const bool echoMet = echo.error.isEmpty() && echo.lost == 0 && echo.keys > 0 &&
                         echo.delays.p50Ms <= kEchoTargetMs;
    const bool outputMet = burst.error.isEmpty() && burst.megabytesPerSecond >= kOutputTargetMBps;
    std::printf("echo p50 <= %.0f ms: %s; output >= %.0f MB/s: %s\n", kEchoTargetMs,
                echoMet ? "met" : "missed", kOutputTargetMBps, outputMet ? "met" : "missed");
    return echoMet && outputMet ? 0 : 1;
}
