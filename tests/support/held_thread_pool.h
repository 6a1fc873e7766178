// A thread pool of one thread that the test holds busy until it lets go: work started on it is
// known to wait until then.
#pragma once

#include <QSemaphore>
#include <QThreadPool>

namespace tmtest {

class HeldThreadPool {
public:
    HeldThreadPool() {
        pool_.setMaxThreadCount(1);
        pool_.start([this] { gate_.acquire(); });
    }
    ~HeldThreadPool() { release(); }
    HeldThreadPool(const HeldThreadPool&) = delete;
    HeldThreadPool& operator=(const HeldThreadPool&) = delete;

    QThreadPool* pool() { return &pool_; }
    // Lets the pool run what waits; afterwards it runs work as it comes.
    void release() {
        if (!released_) {
            released_ = true;
            gate_.release();
        }
    }
    // Releases the pool and waits until all its work has run.
    void drain() {
        release();
        pool_.waitForDone();
    }

private:
    QSemaphore gate_;
    bool released_ = false;
    QThreadPool pool_;  // last: its destructor waits for the work, which needs the gate
};

}  // namespace tmtest
