/*
 * Runs work in the thread of a target object and drops it after close(). post() queues a closure
 * only while the bridge is open, and the closure asks again when its turn comes, so close() also
 * stops work already in the queue.
 */
#include "plugins/media/thread_bridge.h"

#include <QMetaObject>

namespace mediaplugin {

std::shared_ptr<ThreadBridge> ThreadBridge::create(QObject* target) {
    std::shared_ptr<ThreadBridge> bridge(new ThreadBridge(target));
    // Only a weak reference: a shared one would keep the bridge alive for good.
    bridge->self_ = bridge;
    return bridge;
}

void ThreadBridge::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    // Posting under the lock: close() takes the same lock, so no work is queued to a target that
    // is on its way out.
    if (!open_ || !target_) {
        return;
    }
    std::shared_ptr<ThreadBridge> self = self_.lock();
    QMetaObject::invokeMethod(
        target_.data(),
        [self, work = std::move(work)] {
            // work() runs after isOpen() has let go of the mutex, so it may itself call post() or
            // close().
            if (self && self->isOpen()) {
                work();
            }
        },
        Qt::QueuedConnection);
}

void ThreadBridge::close() {
    std::lock_guard lock(mutex_);
    open_ = false;
}

bool ThreadBridge::isOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

void* ThreadBridge::newCallbackData(const std::shared_ptr<ThreadBridge>& bridge) {
    return new std::shared_ptr<ThreadBridge>(bridge);
}

ThreadBridge* ThreadBridge::fromCallbackData(void* data) {
    return static_cast<std::shared_ptr<ThreadBridge>*>(data)->get();
}

void ThreadBridge::releaseCallbackData(void* data) {
    delete static_cast<std::shared_ptr<ThreadBridge>*>(data);
}

void ThreadBridge::releaseClosureData(void* data, void* /*closure*/) {
    releaseCallbackData(data);
}

}  // namespace mediaplugin
