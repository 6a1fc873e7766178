// One installation of the app: its own home folder (HOME, XDG_*), started from the bundle in
// a working directory elsewhere, with its console output collected for the test to wait on.
#pragma once

#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>

namespace e2e {

class AppInstance {
public:
    explicit AppInstance(QString display);
    ~AppInstance();

    // An environment variable for the next start (TELMORA_REST_HOST, ...).
    void setEnvironment(const QString& name, const QString& value) { extraEnv_[name] = value; }
    // Writes the preferences file before a start: key -> stored text.
    bool writePreferences(const QMap<QString, QString>& values);
    bool start(const QStringList& arguments = {});
    // Waits until the console output holds the text; false when time is up or the app ended.
    bool waitForOutput(const QString& text, int timeoutMs = 20000, int occurrences = 1);
    // Waits for the process to end; its exit code, or nothing when it is still running.
    std::optional<int> waitForExit(int timeoutMs = 10000);
    void stop();
    // Ends the process at once (SIGKILL), as a crash or a power cut would.
    void kill();

    QString output() const;
    QString homePath() const { return home_.path(); }
    // The running program's process ID (0 when it does not run).
    qint64 processId() const { return process_.processId(); }
    QString preferencesPath() const;
    // The X window id of the main window, once it is mapped.
    std::optional<QString> waitForWindow(int timeoutMs = 20000);
    // Focuses the main window and types the key (xdotool key names: "Return", "Escape").
    bool pressKey(const QString& key);
    // Types the key until the output holds the text or the app ends: a key typed in the moment
    // the window appears can be lost before the window has taken the focus.
    bool pressKeyUntil(const QString& key, const QString& text, int attempts = 10);
    // A left click at a point of the main window (window coordinates).
    bool click(int x, int y);
    // Clicks until the output holds the text (a click in the moment the window appears can be
    // lost, like a key).
    bool clickUntil(int x, int y, const QString& text, int attempts = 10);
    // Types the text into the focused field.
    bool type(const QString& text);
    // The stored preferences file as JSON (empty object when there is none).
    QByteArray preferences() const;

private:
    void collect();

    QString display_;
    QTemporaryDir home_;
    QTemporaryDir workDir_;
    QProcess process_;
    QByteArray output_;
    QMap<QString, QString> extraEnv_;
};

}  // namespace e2e
