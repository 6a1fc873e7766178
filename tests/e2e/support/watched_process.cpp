/*
 * Runs a child program with standard error, and normally standard output too, sent to a per-run
 * log file, and turns unexpected ends and sanitizer reports into faults. stop(), kill() and
 * waitForExit() record in flags what the test did; judgeEnd() later weighs those flags against the
 * QProcess exit state. Faults pile up in faults_ across runs, and reported_ marks how many have
 * been handed out. A run must be judged before its flags are reset, so start() settles the
 * previous one first.
 */
#include "tests/e2e/support/watched_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

#include <QDeadlineTimer>
#include <QFile>

namespace e2e {

namespace {

// Enough of the output to see the last log lines, or a sanitizer report with its stacks.
constexpr qsizetype kTailBytes = 6000;
constexpr qsizetype kReportBytes = 10000;
constexpr int kKillWaitMs = 5000;

// What AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer start their reports with.
const QByteArray kSanitizerMarkers[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                        "runtime error:"};

QString signalName(int number) {
    // sigabbrev_np gives the name without its prefix, "TERM" for SIGTERM, and null for a number it
    // does not know, which then shows as "signal N".
    const char* abbreviation = sigabbrev_np(number);
    return abbreviation ? QStringLiteral("SIG") + QString::fromLatin1(abbreviation)
                        : QStringLiteral("signal %1").arg(number);
}

// What a fault report shows of the output: a sanitizer report from its first line (which names
// the fault and the place), otherwise the end.
QByteArray excerpt(const QByteArray& text) {
    // Markers are tried in array order, not by their place in the text: with a "runtime error:"
    // line first and an AddressSanitizer report after it, the excerpt begins at the latter.
    for (const QByteArray& marker : kSanitizerMarkers) {
        const qsizetype at = text.indexOf(marker);
        if (at >= 0) {
            // On the first line lastIndexOf finds no newline and gives -1, so adding 1 yields 0,
            // the start of the text; elsewhere it steps past the newline.
            const qsizetype lineStart = text.lastIndexOf('\n', at) + 1;
            const QByteArray report = text.mid(lineStart, kReportBytes);
            return lineStart + report.size() < text.size() ? report + "..." : report;
        }
    }
    return text.size() > kTailBytes ? "..." + text.right(kTailBytes) : text;
}

}  // namespace

WatchedProcess::WatchedProcess(QString name, Ending ending)
    : name_(std::move(name)), ending_(ending) {}

WatchedProcess::~WatchedProcess() {
    refresh();
    if (started_ && process_.state() != QProcess::NotRunning) {
        stop();
    }
    reportFaults();
}

bool WatchedProcess::start(const QString& program, const QStringList& arguments,
                           bool keepStandardOutput) {
    refresh();
    if (started_ && process_.state() != QProcess::NotRunning) {
        stop();
    }
    // Does nothing after stop(), which has judged the run already; it matters for a run that ended
    // on its own or through kill(). It has to precede the lines below, which replace the run
    // number, log and flags the judgement uses.
    if (started_) {
        judgeEnd();
    }
    ++runs_;
    logPath_ = logFolder_.filePath(QStringLiteral("run-%1.log").arg(runs_));
    if (keepStandardOutput) {
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.setStandardErrorFile(logPath_);
    } else {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setStandardOutputFile(logPath_);
    }
    output_.clear();
    logOffset_ = 0;
    started_ = true;
    judged_ = false;
    stopRequested_ = killRequested_ = endAwaited_ = frozen_ = stopTimedOut_ = false;
    sanitizerNoted_ = false;
    pid_ = 0;
    process_.start(program, arguments);
    if (!process_.waitForStarted(10000)) {
        faults_ << QStringLiteral("%1 (%2) did not start: %3")
                       .arg(name_, program, process_.errorString());
        // The failed start is a fault already; marking the run judged keeps judgeEnd() from adding
        // "ended by itself" to it.
        judged_ = true;
        return false;
    }
    pid_ = process_.processId();
    return true;
}

QByteArray WatchedProcess::output() const {
    QFile log(logPath_);
    // Reads just what was appended since the last call: with 500 bytes cached and a log of 620, it
    // seeks to 500 and adds 120. The cache is mutable so that const readers such as faults() can
    // bring it up to date.
    if (!logPath_.isEmpty() && log.open(QIODevice::ReadOnly) && log.size() > logOffset_ &&
        log.seek(logOffset_)) {
        const QByteArray more = log.readAll();
        output_ += more;
        logOffset_ += more.size();
    }
    return output_;
}

bool WatchedProcess::waitForOutput(const QByteArray& text, int timeoutMs, int occurrences) {
    QDeadlineTimer deadline(timeoutMs);
    while (true) {
        if (output().count(text) >= occurrences) {
            return true;
        }
        if (deadline.hasExpired() || !running()) {
            // The program may have printed the text and ended since the count above, so the output
            // is counted once more before giving up.
            return output().count(text) >= occurrences;
        }
        // Returns at once when the program ends; otherwise a short pause between looks.
        process_.waitForFinished(100);
    }
}

bool WatchedProcess::running() {
    refresh();
    return process_.state() != QProcess::NotRunning;
}

void WatchedProcess::refresh() {
    // Without an event loop, QProcess learns of an end only inside one of its waits.
    if (process_.state() == QProcess::Running) {
        process_.waitForFinished(0);
    }
}

bool WatchedProcess::stop(std::optional<int> signal) {
    refresh();
    if (!started_ || process_.state() == QProcess::NotRunning) {
        // The program ended before the request, so it is judged by the flags as they stood;
        // stopRequested_ stays unset and a late stop() does not excuse an early death.
        judgeEnd();
        return false;
    }
    stopRequested_ = true;
    const int asked = signal.value_or(ending_.signal);
    ::kill(pid_t(process_.processId()), asked);
    if (frozen_) {
        // A stopped program takes the signal once it runs again.
        resume();
    }
    if (!process_.waitForFinished(ending_.timeoutMs)) {
        stopTimedOut_ = true;
        process_.kill();
        process_.waitForFinished(kKillWaitMs);
    }
    const int faultsBefore = int(faults_.size());
    judgeEnd();
    return int(faults_.size()) == faultsBefore;
}

void WatchedProcess::kill() {
    refresh();
    if (process_.state() == QProcess::NotRunning) {
        return;
    }
    // Set after the check above, so a program that had already ended gets no excuse from kill().
    // The judgement itself comes later, from start(), takeFaults() or reportFaults().
    killRequested_ = true;
    frozen_ = false;
    process_.kill();
    process_.waitForFinished(kKillWaitMs);
}

void WatchedProcess::freeze() {
    if (running()) {
        ::kill(pid_t(process_.processId()), SIGSTOP);
        frozen_ = true;
    }
}

void WatchedProcess::resume() {
    if (running()) {
        ::kill(pid_t(process_.processId()), SIGCONT);
    }
    frozen_ = false;
}

std::optional<int> WatchedProcess::waitForExit(int timeoutMs) {
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(timeoutMs)) {
        return std::nullopt;
    }
    if (!started_ || killRequested_) {
        return std::nullopt;
    }
    // Also set when the end came before this call, so a quick exit counts as awaited as long as it
    // has not been judged yet. After a death by signal the returned number is the signal's, and
    // judgeEnd() adds the fault.
    endAwaited_ = true;
    return process_.exitCode();
}

void WatchedProcess::judgeEnd() {
    if (!started_ || judged_ || process_.state() != QProcess::NotRunning) {
        return;
    }
    judged_ = true;
    const bool bySignal = process_.exitStatus() == QProcess::CrashExit;
    const int code = process_.exitCode();  // the signal's number after a death by signal
    QStringList wrong;
    // The first flag that applies decides: a program both asked to stop and waited for must meet
    // the stop rule. With no flag set, even exit status 0 is a fault.
    if (stopTimedOut_) {
        wrong << QStringLiteral("did not end within %1 ms of being asked to, and was killed")
                     .arg(ending_.timeoutMs);
    } else if (stopRequested_) {
        const bool clean =
            ending_.diesOfSignal ? bySignal && code == ending_.signal : !bySignal && code == 0;
        if (!clean) {
            wrong << QStringLiteral("did not end cleanly when asked to");
        }
    } else if (endAwaited_) {
        if (bySignal) {
            wrong << QStringLiteral("died while the test waited for its end");
        }
    } else if (!killRequested_) {
        wrong << QStringLiteral("ended by itself while the test still needed it");
    }
    if (!sanitizerNoted_) {
        if (const auto report = sanitizerReport()) {
            wrong << *report;
            sanitizerNoted_ = true;
        }
    }
    if (!wrong.isEmpty()) {
        faults_ << describe(wrong.join(QStringLiteral("; ")));
    }
}

void WatchedProcess::noteSanitizerReport() {
    if (sanitizerNoted_) {
        return;
    }
    if (const auto report = sanitizerReport()) {
        faults_ << describe(*report);
        sanitizerNoted_ = true;
    }
}

QStringList WatchedProcess::faults() const {
    QStringList all = faults_;
    // A const method cannot set sanitizerNoted_, so the report goes into the returned copy alone
    // and is still there for reportFaults() or takeFaults() to record.
    if (started_ && !sanitizerNoted_) {
        if (const auto report = sanitizerReport()) {
            all << describe(*report);
        }
    }
    return all;
}

void WatchedProcess::reportFaults() {
    refresh();
    judgeEnd();
    if (started_) {
        noteSanitizerReport();  // a program still running may have printed one too
    }
    // With 3 faults and reported_ at 1, the second and third fail the test, and a repeated call
    // adds nothing. takeFaults() moves the same index, so what it hands out is skipped here.
    for (qsizetype i = reported_; i < faults_.size(); ++i) {
        ADD_FAILURE() << faults_[i].toStdString();
    }
    reported_ = int(faults_.size());
}

QStringList WatchedProcess::takeFaults() {
    refresh();
    judgeEnd();
    if (started_) {
        noteSanitizerReport();
    }
    const QStringList fresh = faults_.mid(reported_);
    reported_ = int(faults_.size());
    return fresh;
}

std::optional<QString> WatchedProcess::sanitizerReport() const {
    const QByteArray text = output();
    for (const QByteArray& marker : kSanitizerMarkers) {
        if (text.contains(marker)) {
            return QStringLiteral("printed a sanitizer report (\"%1\")")
                .arg(QString::fromLatin1(marker));
        }
    }
    return std::nullopt;
}

QString WatchedProcess::howItEnded() const {
    if (process_.state() != QProcess::NotRunning) {
        return QStringLiteral("still running");
    }
    return process_.exitStatus() == QProcess::CrashExit
               ? QStringLiteral("killed by %1").arg(signalName(process_.exitCode()))
               : QStringLiteral("exit status %1").arg(process_.exitCode());
}

QString WatchedProcess::describe(const QString& what) const {
    // This form of arg() fills the six places in one pass, so a "%1" inside the program's output
    // stays as printed.
    return QStringLiteral("%1 (pid %2, %3, run %4) %5\n--- its output ---\n%6")
        .arg(name_, QString::number(pid_), howItEnded(), QString::number(runs_), what,
             QString::fromUtf8(excerpt(output())));
}

}  // namespace e2e
