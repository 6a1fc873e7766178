// One installation of the app: its own home folder (HOME, XDG_*), started from the bundle in
// a working directory elsewhere, with its console output collected for the test to wait on. The
// program is watched: a crash, an end the test did not ask for, an unclean end when asked or a
// sanitizer report fails the test.
//
// Asked to end (SIGTERM or SIGINT), the app ends a live session with "bye" and exits with 0.
// It gets 30 s for it: under AddressSanitizer on a loaded machine, closing the peer connection
// and tearing down take a few seconds.
#pragma once

#include <QMap>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "tests/e2e/support/watched_process.h"

namespace e2e {

class AppInstance {
public:
    // name: how reports call this installation ("host", "controller").
    explicit AppInstance(QString display, QString name = QStringLiteral("app"));

    // An environment variable for the next start (TELMORA_REST_HOST, ...).
    void setEnvironment(const QString& name, const QString& value) { extraEnv_[name] = value; }
    // A variable of the test's own environment that the next start goes without (as a program
    // started from a desktop's menu has no TERM).
    void removeEnvironment(const QString& name) { removedEnv_ << name; }
    // Writes the preferences file before a start: key -> stored text.
    bool writePreferences(const QMap<QString, QString>& values);
    bool start(const QStringList& arguments = {});
    // Waits until the console output holds the text; false when time is up or the app ended.
    bool waitForOutput(const QString& text, int timeoutMs = 20000, int occurrences = 1);
    // Waits for an end the test expects (the app quits by itself); its exit code, or nothing
    // when it is still running.
    std::optional<int> waitForExit(int timeoutMs = 10000);
    // Asks the app to end (SIGTERM unless another signal is given) and waits; whether it ended
    // cleanly (exit code 0). An unclean end fails the test.
    bool stop(std::optional<int> signal = {});
    // Ends the process at once (SIGKILL), as a crash or a power cut would.
    void kill();
    // SIGSTOP and SIGCONT: the app hangs as on a frozen machine, and goes on.
    void freeze() { process_.freeze(); }
    void resume() { process_.resume(); }
    bool running() { return process_.running(); }
    // Whatever went wrong with the program so far (see WatchedProcess).
    QStringList faults() const { return process_.faults(); }

    QString output() const;
    QString homePath() const { return home_.path(); }
    // The running program's process ID (0 when it does not run).
    qint64 processId() const { return process_.processId(); }
    QString preferencesPath() const;
    // The X window id of the main window, once it is mapped.
    std::optional<QString> waitForWindow(int timeoutMs = 20000);
    // Focuses the main window and types the key (xdotool key names: "Return", "Escape").
    bool pressKey(const QString& key);
    // Types the key until the output holds the text once more than before, or the app ends: a
    // key typed in the moment the window appears can be lost before the window has taken the
    // focus.
    bool pressKeyUntil(const QString& key, const QString& text, int attempts = 10);
    // A click at a point of the main window (window coordinates); button 1 is the left one,
    // 3 the right one.
    bool click(int x, int y, int button = 1);
    // Clicks until the output holds the text once more than before (a click in the moment the
    // window appears can be lost, like a key).
    bool clickUntil(int x, int y, const QString& text, int attempts = 10, int waitMs = 1000);
    // Presses the left button at a window point, holds it for holdMs and releases it.
    bool longPress(int x, int y, int holdMs = 900);
    // Presses the left button at one window point, moves to the other in steps and releases it
    // there.
    bool drag(int fromX, int fromY, int toX, int toY);
    // Turns the mouse wheel at a window point: notches > 0 towards the user (the content moves
    // up), < 0 away.
    bool scroll(int x, int y, int notches);
    // Where the main window lies on its screen, once it is mapped.
    std::optional<QRect> windowGeometry();
    // Types the text into the focused field.
    bool type(const QString& text);
    // Types the text, then the key, into another top-level window of this app (a dialog) found by
    // its title; false when no such window shows up in time.
    bool typeInWindow(const QString& title, const QString& text, const QString& thenKey = {});
    // The stored preferences file as JSON (empty object when there is none).
    QByteArray preferences() const;

private:
    // Does the action until the output holds the text once more than before, waiting waitMs
    // after each, or until the app ends.
    bool repeatUntil(const std::function<void()>& action, const QString& text, int attempts,
                     int waitMs);
    QString display_;
    QTemporaryDir home_;
    QTemporaryDir workDir_;
    QMap<QString, QString> extraEnv_;
    QStringList removedEnv_;
    WatchedProcess process_;
};

}  // namespace e2e
