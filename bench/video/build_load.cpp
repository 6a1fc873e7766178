#include "bench/video/build_load.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

namespace {

// $1 source, $2 scratch folder, $3 jobs, $4 the starting program's process ID. The watcher ends
// the group (kill 0) once the starting program is gone, even when it died without stopping it.
const char* const kScript = R"(
( while kill -0 "$4" 2>/dev/null; do sleep 1; done; kill -TERM 0 ) &
cmake -S "$1" -B "$2/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$2/build.log" 2>&1 || exit 1
touch "$2/configured"
while :; do
    cmake --build "$2/build" -j "$3" >>"$2/build.log" 2>&1 || sleep 1
    cmake --build "$2/build" --target clean >>"$2/build.log" 2>&1
done
)";

}  // namespace

std::unique_ptr<BuildLoad> BuildLoad::start(const QString& sourceDir, int jobs, QString* error) {
    std::unique_ptr<BuildLoad> load(new BuildLoad);
    if (!load->scratch_.isValid()) {
        *error = QStringLiteral("no scratch folder for the build: ") + load->scratch_.errorString();
        return nullptr;
    }
    const std::string source = sourceDir.toStdString();
    const std::string scratch = load->scratch_.path().toStdString();
    const std::string jobCount = std::to_string(jobs);
    const std::string parent = std::to_string(getpid());
    std::vector<char*> arguments{const_cast<char*>("sh"),
                                 const_cast<char*>("-c"),
                                 const_cast<char*>(kScript),
                                 const_cast<char*>("build-load"),
                                 const_cast<char*>(source.c_str()),
                                 const_cast<char*>(scratch.c_str()),
                                 const_cast<char*>(jobCount.c_str()),
                                 const_cast<char*>(parent.c_str()),
                                 nullptr};
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        if (std::string_view(*variable).rfind("CCACHE_DISABLE=", 0) != 0) {
            environment.emplace_back(*variable);
        }
    }
    environment.emplace_back("CCACHE_DISABLE=1");
    std::vector<char*> environmentPointers;
    for (std::string& variable : environment) {
        environmentPointers.push_back(variable.data());
    }
    environmentPointers.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, "/bin/sh", nullptr, &attributes, arguments.data(),
                                   environmentPointers.data());
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        *error = QStringLiteral("the build could not be started: ") +
                 QString::fromLocal8Bit(strerror(failed));
        return nullptr;
    }
    load->shell_ = pid;
    return load;
}

BuildLoad::~BuildLoad() {
    stop();
}

QString BuildLoad::logPath() const {
    return scratch_.filePath(QStringLiteral("build.log"));
}

bool BuildLoad::shellRunning() {
    if (shell_ <= 0) {
        return false;
    }
    // Not waited for (WNOWAIT): until stop() reaps it, the shell's ID, which is the group's,
    // cannot be given to another process, so ending the group never reaches anyone else's.
    siginfo_t info{};
    return waitid(P_PID, id_t(shell_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

bool BuildLoad::waitUntilCompiling(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    const QString marker = scratch_.filePath(QStringLiteral("configured"));
    while (!deadline.hasExpired()) {
        if (!shellRunning()) {
            return false;
        }
        if (QFile::exists(marker)) {
            return true;
        }
        QThread::msleep(200);
    }
    return false;
}

void BuildLoad::stop() {
    if (shell_ <= 0) {
        return;
    }
    // The shell's children (the watcher, cmake, ninja, the compilers) may outlive it: the whole
    // group is ended, whether the shell still runs or not.
    kill(-shell_, SIGTERM);
    const QDeadlineTimer deadline(5000);
    while (shellRunning() && !deadline.hasExpired()) {
        QThread::msleep(50);
    }
    // Whatever ignored the request (or was started in its midst) ends now.
    kill(-shell_, SIGKILL);
    int status = 0;
    waitpid(shell_, &status, 0);
    shell_ = 0;
}

}  // namespace bench
