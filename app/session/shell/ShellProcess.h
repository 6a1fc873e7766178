// One shell running on a pseudo-terminal: started with forkpty, its output read on a thread of
// its own (ShellOutputReader) and handed to the UI thread in batches, decoded as UTF-8 and sent
// on in chunks of bounded size; its input written in the order it came. Ending it (or
// destroying this object) kills the shell and reaps it.
#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

#include "app/session/shell/ShellOutputReader.h"
#include "app/session/shell/Utf8StreamDecoder.h"

class QSocketNotifier;

namespace app {

// The most bytes of output one chunk holds: a program that prints a lot yields many chunks,
// never one huge text. A chunk goes out as one message of at most 64 KiB; JSON writes a control
// character as six, so 8 KiB of the worst output still fits.
inline constexpr qsizetype kShellChunkBytes = 8192;
// The most output read ahead of the UI thread; beyond it the shell waits.
inline constexpr qsizetype kShellReadAheadBytes = 64 * 1024;

class ShellProcess : public QObject {
    Q_OBJECT

public:
    explicit ShellProcess(qsizetype chunkBytes = kShellChunkBytes, QObject* parent = nullptr);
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
    // One decoded piece of output, at most chunkBytes bytes of it (plus the start of a character
    // cut off at the end of the piece before).
    void output(const QString& chunk);
    // The shell ended by itself (its terminal closed); it has been reaped.
    void finished();

private:
    // Takes what the reader has and sends it on; ends the shell once the terminal has no more.
    void takeOutput();
    void writeSome();
    // Ends the reader, then closes the terminal; the process is left to the caller.
    void closeTerminal();

    qsizetype chunkBytes_;
    pid_t pid_ = 0;
    int master_ = -1;
    ShellOutputReader reader_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    QByteArray pendingInput_;
    Utf8StreamDecoder decoder_;
};

}  // namespace app
