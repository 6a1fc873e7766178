#include "app/core/platform/ChannelCall.h"

#include <coroutine>
#include <optional>

namespace app {

namespace {

// Suspends the coroutine until the messenger delivers the answer. The messenger always answers on
// a later turn of the event loop, so resuming from its callback is safe.
struct ChannelAnswer {
    telmora::Messenger* messenger;
    QString channel;
    QString method;
    QVariant arguments;
    std::optional<telmora::MethodResult> result;

    bool await_ready() const noexcept { return messenger == nullptr; }
    void await_suspend(std::coroutine_handle<> handle) {
        messenger->invokeMethod(channel, method, arguments,
                                [this, handle](const telmora::MethodResult& answer) {
                                    result = answer;
                                    handle.resume();
                                });
    }
    telmora::MethodResult await_resume() {
        if (!result) {
            return telmora::MethodResult::notImplemented();
        }
        return *result;
    }
};

}  // namespace

QCoro::Task<telmora::MethodResult> callChannel(telmora::Messenger* messenger, QString channel,
                                               QString method, QVariant arguments) {
    // A named awaiter: GCC 12 destroys a temporary awaiter twice across the suspension.
    ChannelAnswer answer{messenger, std::move(channel), std::move(method), std::move(arguments),
                         std::nullopt};
    co_return co_await answer;
}

}  // namespace app
