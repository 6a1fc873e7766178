// Carries work from GStreamer's threads (streaming threads, webrtcbin's task thread, promise
// callbacks) to the UI thread, where all of the plug-in's state lives.
//
// GStreamer callbacks hold the bridge through a shared pointer (see newCallbackData), so it stays
// valid while a callback runs on another thread even if its owner is being torn down. Once the
// owner closes it, nothing more is posted, and work that was posted but has not run yet is
// dropped: a disposed connection never sends another event.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <mutex>

namespace mediaplugin {

class ThreadBridge {
public:
    // target: a QObject of the UI thread; the work runs in its thread.
    static std::shared_ptr<ThreadBridge> create(QObject* target);

    // Any thread.
    void post(std::function<void()> work);
    // UI thread.
    void close();
    bool isOpen() const;

    // A heap copy of the shared pointer for GStreamer's user data, and its release function
    // (GDestroyNotify / GClosureNotify shapes).
    static void* newCallbackData(const std::shared_ptr<ThreadBridge>& bridge);
    static ThreadBridge* fromCallbackData(void* data);
    static void releaseCallbackData(void* data);
    static void releaseClosureData(void* data, void* closure);

private:
    explicit ThreadBridge(QObject* target) : target_(target) {}

    mutable std::mutex mutex_;
    QPointer<QObject> target_;
    bool open_ = true;
    std::weak_ptr<ThreadBridge> self_;
};

}  // namespace mediaplugin
