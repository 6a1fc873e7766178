// A program that a whole-program test starts (the app, the devserver, coturn, Xvfb, a helper on a
// display), watched from its start to its end. A crash must fail the test even when the test
// never looks at the program again, so every end is judged:
//   - the program must run until the test ends it: an end the test neither asked for (stop, kill)
//     nor waited for (waitForExit) is a fault;
//   - asked to end, it must end cleanly: in time, and as its Ending says (exit status 0 unless
//     the program is known to end otherwise); a test waiting for an end judges the exit code
//     itself, but a death by a signal is a fault;
//   - its output must hold no sanitizer report (AddressSanitizer turns a crash into a report and
//     exit status 1, so the status alone does not tell).
// Faults are reported as failures of the running test, with the program's name, how it ended and
// the end of its output (standard error included: that is where the reports go), at the latest
// when the watch goes.
//
// The output goes to a file, not a pipe: a program whose pipe nobody drains (a test busy
// elsewhere for minutes) would block in its next write.
#pragma once

#include <signal.h>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

namespace e2e {

class WatchedProcess {
public:
    // How the program is asked to end, and what a clean end is.
    struct Ending {
        int signal = SIGTERM;
        // Dying of that signal is this program's clean end (it has no handler for it); otherwise
        // only exit status 0 is clean.
        bool diesOfSignal = false;
        // Longer than this after the request, it is killed, and that is a fault.
        int timeoutMs = 10000;
    };

    explicit WatchedProcess(QString name, Ending ending);
    explicit WatchedProcess(QString name) : WatchedProcess(std::move(name), Ending{}) {}
    // Asks a program that still runs to end, then reports what has not been reported.
    ~WatchedProcess();
    WatchedProcess(const WatchedProcess&) = delete;
    WatchedProcess& operator=(const WatchedProcess&) = delete;

    const QString& name() const { return name_; }
    // For what must be set before start: environment, working directory, child set-up.
    QProcess& process() { return process_; }

    // Starts a run: standard output and error go to the run's log. keepStandardOutput leaves
    // standard output a pipe, for a program that answers on it (Xvfb's display number); only
    // standard error goes to the log then. A previous run is judged first.
    bool start(const QString& program, const QStringList& arguments,
               bool keepStandardOutput = false);
    // What this run has printed so far.
    QByteArray output() const;
    // Waits until this run's output holds the text `occurrences` times; false when time is up or
    // the program has ended.
    bool waitForOutput(const QByteArray& text, int timeoutMs, int occurrences = 1);
    // Whether the program runs (a frozen program runs).
    bool running();
    qint64 processId() const { return process_.processId(); }

    // Asks the program to end (with its Ending's signal unless another is given) and waits;
    // whether it ended cleanly. An unclean end is a fault.
    bool stop(std::optional<int> signal = {});
    // Ends the program at once (SIGKILL), as a crash or a power cut would: the test's choice,
    // no fault.
    void kill();
    // SIGSTOP: the program hangs, as a machine that froze. resume() sends SIGCONT.
    void freeze();
    void resume();
    // Waits for an end the test expects; the exit code, or nothing when the program still runs
    // (or was killed). The test judges the code.
    std::optional<int> waitForExit(int timeoutMs);

    // The faults found so far, this run's sanitizer reports included.
    QStringList faults() const;
    // Fails the running test with each fault not reported yet.
    void reportFaults();
    // The faults not reported yet (the current run judged if it has ended), handed to a test
    // that judges them itself: they will not be reported.
    QStringList takeFaults();

private:
    // Notices an end that happened since the last look.
    void refresh();
    // Judges the run that has ended (once).
    void judgeEnd();
    // A fault of this run, with how it ended and the end of its output.
    QString describe(const QString& what) const;
    QString howItEnded() const;
    std::optional<QString> sanitizerReport() const;
    // Adds this run's sanitizer report to the faults, once.
    void noteSanitizerReport();

    QString name_;
    Ending ending_;
    QProcess process_;
    QTemporaryDir logFolder_;
    QString logPath_;
    mutable QByteArray output_;
    mutable qint64 logOffset_ = 0;
    int runs_ = 0;
    // What the test did about the current run.
    bool started_ = false;
    bool judged_ = false;
    bool stopRequested_ = false;
    bool killRequested_ = false;
    bool endAwaited_ = false;
    bool frozen_ = false;
    bool stopTimedOut_ = false;
    bool sanitizerNoted_ = false;
    qint64 pid_ = 0;  // of the current run, kept after its end for the reports
    QStringList faults_;
    int reported_ = 0;
};

}  // namespace e2e
