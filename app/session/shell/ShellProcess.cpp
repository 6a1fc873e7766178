#include "app/session/shell/ShellProcess.h"

#include <errno.h>
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "app/session/shell/ShellRules.h"

namespace app {

namespace {

// How long a shell may take to end on its hang-up signal before it is killed.
constexpr auto kHangupGrace = std::chrono::milliseconds(200);
constexpr auto kHangupPoll = std::chrono::milliseconds(5);

QString executablePath(const QString& program) {
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo file(program);
        return file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

// Between fork and exec only async-signal-safe calls: the app has other threads whose locks
// the child inherits.
[[noreturn]] void execInChild(const char* path, char* const* environment, int errorPipe) {
    struct sigaction dflt {};
    dflt.sa_handler = SIG_DFL;
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGCHLD}) {
        sigaction(sig, &dflt, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // The app's own sockets and files are none of the shell's business.
    if (errorPipe > 3) {
        close_range(3, unsigned(errorPipe - 1), 0);
    }
    close_range(unsigned(errorPipe + 1), ~0U, 0);
    char* const argv[] = {const_cast<char*>(path), nullptr};
    execve(path, argv, environment);
    const int failure = errno;
    [[maybe_unused]] const ssize_t n = ::write(errorPipe, &failure, sizeof failure);
    _exit(127);
}

bool reaped(pid_t pid) {
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    return r == pid || (r < 0 && errno == ECHILD);
}

void reapBlocking(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

ShellProcess::ShellProcess(qsizetype chunkBytes, QObject* parent)
    : QObject(parent), chunkBytes_(chunkBytes > 0 ? chunkBytes : kShellChunkBytes) {}

ShellProcess::~ShellProcess() {
    stop();
}

bool ShellProcess::start(const QString& program, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error) {
            *error = why;
        }
        return false;
    };
    stop();
    const QString path = executablePath(program);
    if (path.isEmpty()) {
        return fail(QStringLiteral("no such program"));
    }
    const QByteArray pathBytes = QFile::encodeName(path);
    // Made before the fork: the child may only call async-signal-safe functions.
    QList<QByteArray> appEnvironment;
    for (char** entry = environ; *entry; ++entry) {
        appEnvironment << QByteArray(*entry);
    }
    const QList<QByteArray> environment = shellEnvironment(appEnvironment);
    std::vector<char*> environmentPointers;
    for (const QByteArray& entry : environment) {
        environmentPointers.push_back(const_cast<char*>(entry.constData()));
    }
    environmentPointers.push_back(nullptr);
    // Tells the parent whether exec failed: it closes on a successful exec.
    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0) {
        return fail(QString::fromLocal8Bit(strerror(errno)));
    }
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) {
        const int failure = errno;
        close(errorPipe[0]);
        close(errorPipe[1]);
        return fail(QString::fromLocal8Bit(strerror(failure)));
    }
    if (pid == 0) {
        close(errorPipe[0]);
        execInChild(pathBytes.constData(), environmentPointers.data(), errorPipe[1]);
    }
    close(errorPipe[1]);
    int execError = 0;
    ssize_t n;
    do {
        n = read(errorPipe[0], &execError, sizeof execError);
    } while (n < 0 && errno == EINTR);
    close(errorPipe[0]);
    if (n > 0) {
        close(master);
        reapBlocking(pid);
        return fail(QString::fromLocal8Bit(strerror(execError)));
    }
    fcntl(master, F_SETFD, fcntl(master, F_GETFD) | FD_CLOEXEC);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    pid_ = pid;
    master_ = master;
    decoder_ = Utf8StreamDecoder();
    pendingInput_.clear();
    // Called on the reader's thread; the event goes with this object if it is gone first.
    const auto ready = [this] {
        QMetaObject::invokeMethod(this, &ShellProcess::takeOutput, Qt::QueuedConnection);
    };
    QString readerError;
    if (!reader_.start(master_, kShellReadAheadBytes, kShellChunkBytes, ready, &readerError)) {
        stop();
        return fail(readerError);
    }
    writeNotifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Write);
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_.get(), &QSocketNotifier::activated, this, [this] { writeSome(); });
    return true;
}

void ShellProcess::write(const QByteArray& bytes) {
    if (master_ < 0 || bytes.isEmpty()) {
        return;
    }
    pendingInput_.append(bytes);
    writeSome();
}

void ShellProcess::writeSome() {
    while (master_ >= 0 && !pendingInput_.isEmpty()) {
        const ssize_t n = ::write(master_, pendingInput_.constData(), size_t(pendingInput_.size()));
        if (n > 0) {
            pendingInput_.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;  // the rest goes when the terminal can take it
        }
        pendingInput_.clear();  // the terminal is gone: its reader ends the shell
        break;
    }
    if (writeNotifier_) {
        writeNotifier_->setEnabled(!pendingInput_.isEmpty());
    }
}

void ShellProcess::takeOutput() {
    if (master_ < 0) {
        return;  // stopped since the reader called
    }
    const ShellOutputReader::Batch batch = reader_.take();
    const QPointer<ShellProcess> alive(this);
    for (qsizetype offset = 0; offset < batch.bytes.size(); offset += chunkBytes_) {
        const QByteArrayView piece =
            QByteArrayView(batch.bytes)
                .sliced(offset, std::min(chunkBytes_, batch.bytes.size() - offset));
        const QString text = decoder_.decode(piece);
        if (!text.isEmpty()) {
            emit output(text);
            // What listens may have ended the shell.
            if (!alive || master_ < 0) {
                return;
            }
        }
    }
    if (batch.ended) {
        stop();
        emit finished();
    }
}

void ShellProcess::closeTerminal() {
    // The reader lets go of the terminal before it is closed: its number may be reused at once.
    reader_.stop();
    writeNotifier_.reset();
    if (master_ >= 0) {
        close(master_);
        master_ = -1;
    }
    pendingInput_.clear();
}

void ShellProcess::stop() {
    // Closing the terminal hangs it up: the shell and its foreground jobs get SIGHUP.
    closeTerminal();
    if (pid_ <= 0) {
        return;
    }
    const pid_t pid = pid_;
    pid_ = 0;
    kill(pid, SIGHUP);
    const auto deadline = std::chrono::steady_clock::now() + kHangupGrace;
    while (std::chrono::steady_clock::now() < deadline) {
        if (reaped(pid)) {
            return;
        }
        std::this_thread::sleep_for(kHangupPoll);
    }
    // A shell that ignores its hang-up is killed, with what it runs in its own group.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    reapBlocking(pid);
}

}  // namespace app
