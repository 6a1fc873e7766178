/*
 * Turns SIGTERM and SIGINT into input on a descriptor, which a socket notifier watches to end the
 * Qt event loop.
 */
#include "devserver/StopSignals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace devserver {

namespace {

sigset_t stopSignalSet() {
    sigset_t stopSet;
    sigemptyset(&stopSet);
    sigaddset(&stopSet, SIGTERM);
    sigaddset(&stopSet, SIGINT);
    return stopSet;
}

}  // namespace

StopSignals::StopSignals() {
    const sigset_t stopSet = stopSignalSet();
    // Without the block, the signals' default action would end the process instead of leaving them
    // for the descriptor.
    if (pthread_sigmask(SIG_BLOCK, &stopSet, nullptr) == 0) {
        descriptor_ = signalfd(-1, &stopSet, SFD_CLOEXEC | SFD_NONBLOCK);
    }
}

StopSignals::~StopSignals() {
    if (descriptor_ >= 0) {
        close(descriptor_);
    }
}

void StopSignals::quitEventLoopOnThem() {
    auto* application = QCoreApplication::instance();
    if (descriptor_ < 0 || !application) {
        return;
    }
    auto* notifier = new QSocketNotifier(descriptor_, QSocketNotifier::Read, application);
    QObject::connect(notifier, &QSocketNotifier::activated, application, [fd = descriptor_] {
        signalfd_siginfo info;
        // Reads until the non-blocking descriptor is empty; a signal left unread would keep it
        // readable and fire the notifier again.
        while (read(fd, &info, sizeof info) == sizeof info) {
        }
        QCoreApplication::exit(0);
    });
}

}  // namespace devserver
