/*
 * Lets one coroutine at a time sleep until complete() hands it a reply or the time-out passes,
 * with the reply travelling through reply_ and the signal only waking the waiter.
 */
#include "app/session/files/browse/ReplyWaiter.h"

#include <qcoro/qcorosignal.h>
#include <QPointer>

namespace app {

ReplyWaiter::ReplyWaiter(std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent), timeout_(timeout) {}

QCoro::Task<JsonRead<Json>> ReplyWaiter::wait() {
    if (pending_) {
        co_return JsonRead<Json>::failed(QStringLiteral("Already start listen"));
    }
    pending_ = true;
    reply_.reset();
    QPointer<ReplyWaiter> self(this);
    const auto signalled = co_await qCoro(this, &ReplyWaiter::replied, timeout_);
    if (!self) {
        co_return JsonRead<Json>::failed(QStringLiteral("Time out"));
    }
    pending_ = false;
    std::optional<Json> reply = std::exchange(reply_, std::nullopt);
    if (!signalled || !reply) {
        co_return JsonRead<Json>::failed(QStringLiteral("Time out"));
    }
    co_return JsonRead<Json>{std::move(reply), {}};
}

bool ReplyWaiter::complete(const Json& reply) {
    if (!pending_) {
        return false;
    }
    // Stored before the signal, since the woken wait() takes its result from reply_ and the signal
    // carries none.
    reply_ = reply;
    emit replied();
    return true;
}

}  // namespace app
