// One shell running on a pseudo-terminal: started with forkpty, its output read whenever the
// terminal has some (never blocking the event loop) and decoded as UTF-8, its input written in
// the order it came. Ending it (or destroying this object) kills the shell and reaps it.
#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

#include "app/session/shell/Utf8StreamDecoder.h"

class QSocketNotifier;

namespace app {

// The most bytes one read takes from the terminal, so the most one output chunk holds: a program
// that prints a lot yields many chunks, never one huge text.
inline constexpr qsizetype kShellReadBytes = 4096;

class ShellProcess : public QObject {
    Q_OBJECT

public:
    explicit ShellProcess(qsizetype readBytes = kShellReadBytes, QObject* parent = nullptr);
    ~ShellProcess() override;

    // Starts program (a path, or a name looked up on PATH) with no arguments. False, with the
    // reason in *error, when there is no such program or it could not be run.
    bool start(const QString& program, QString* error = nullptr);
    bool running() const { return pid_ > 0; }
    // The shell's process (0 when none runs).
    pid_t pid() const { return pid_; }

    // Queues the bytes for the terminal; those it cannot take at once follow when it can.
    void write(const QByteArray& bytes);

    // Kills the shell and reaps it: a shell gets a moment to end on its hang-up signal, then it
    // and its process group are killed. Nothing is emitted. Does nothing when none runs.
    void stop();

signals:
    // One decoded piece of output, at most readBytes bytes of it.
    void output(const QString& chunk);
    // The shell ended by itself (its terminal closed); it has been reaped.
    void finished();

private:
    void readSome();
    void writeSome();
    // Closes the terminal and forgets the notifiers; the process is left to the caller.
    void closeTerminal();

    qsizetype readBytes_;
    pid_t pid_ = 0;
    int master_ = -1;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    QByteArray pendingInput_;
    Utf8StreamDecoder decoder_;
};

}  // namespace app
