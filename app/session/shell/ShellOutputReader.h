// Reads a pseudo-terminal's output on a thread of its own into a bounded buffer. A shell that
// prints a lot waits on the terminal whenever nobody reads it: read here, it goes on writing
// while the UI thread is busy, and the UI thread takes what came in large batches instead of
// waking once for every few kilobytes. Once the buffer is full the reader stops reading until
// the batch is taken, so a shell that prints faster than the session sends waits as it would
// on a terminal, and memory stays bounded.
//
// The terminal belongs to the caller: stop() (or destruction) ends and joins the thread, and
// only then may the caller close the terminal.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <mutex>
#include <thread>

namespace app {

class ShellOutputReader {
public:
    struct Batch {
        QByteArray bytes;
        // The terminal has no more to give (the shell and all it started let go of it, or it
        // could not be read): nothing comes after these bytes.
        bool ended = false;
    };

    // Starts reading terminal (a non-blocking descriptor) at most readBytes at a time; once
    // capacity bytes wait to be taken, reading pauses. ready is called on the reader's thread
    // when bytes or the end are there to take, once until the next take(). False, with the
    // reason in *error, when the thread could not be started; nothing runs then.
    bool start(int terminal, qsizetype capacity, qsizetype readBytes, std::function<void()> ready,
               QString* error = nullptr);
    ~ShellOutputReader();

    // Everything read so far; reading goes on if it had paused for room.
    Batch take();
    // Ends the thread and waits for it; the terminal is no longer touched afterwards. Does
    // nothing when it runs no thread.
    void stop();

private:
    void run(int terminal);
    // Wakes the thread from its wait on the terminal.
    void wake();

    qsizetype capacity_ = 0;
    qsizetype readBytes_ = 0;
    std::function<void()> ready_;
    int wakeFd_ = -1;
    std::thread thread_;

    std::mutex mutex_;
    QByteArray buffer_;
    bool ended_ = false;
    bool stopping_ = false;
    bool paused_ = false;
    // ready was called and nothing was taken since.
    bool announced_ = false;
};

}  // namespace app
