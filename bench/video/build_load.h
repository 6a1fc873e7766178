// A build of the project beside a measurement, so that the figures show what a busy machine
// gives: the source tree configured in a scratch folder and built over and over (cleaned in
// between), with the compiler cache off so that every round really compiles. Everything it starts
// runs in one process group of its own, ended as a whole; the group also ends by itself when the
// program that started it is gone.
#pragma once

#include <sys/types.h>

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace bench {

class BuildLoad {
public:
    // Starts the build of sourceDir with `jobs` compile jobs; nothing, with the reason in *error,
    // when it could not be started.
    static std::unique_ptr<BuildLoad> start(const QString& sourceDir, int jobs, QString* error);
    // Ends the whole group.
    ~BuildLoad();
    BuildLoad(const BuildLoad&) = delete;
    BuildLoad& operator=(const BuildLoad&) = delete;

    // Waits until the scratch folder is configured and the compiling has begun; false when time
    // is up or the configuring failed (see logPath()).
    bool waitUntilCompiling(int timeoutMs);
    // Ends every process of the build and waits for its shell.
    void stop();
    QString logPath() const;

private:
    BuildLoad() = default;
    bool shellRunning();

    QTemporaryDir scratch_;
    pid_t shell_ = 0;  // also the group's ID
};

}  // namespace bench
