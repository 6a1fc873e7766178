#include "telmora/messenger.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

namespace telmora {

struct Reply::State {
    Sink sink;
    bool answered = false;
    ~State() {
        if (!answered && sink) {
            sink(MethodResult::failure(QStringLiteral("no reply"),
                                       QStringLiteral("the handler dropped the call")));
        }
    }
};

Reply::Reply(Sink sink) : state_(std::make_shared<State>()) {
    state_->sink = std::move(sink);
}

void Reply::operator()(MethodResult result) const {
    if (state_->answered) {
        return;
    }
    state_->answered = true;
    state_->sink(std::move(result));
}

Messenger::Messenger(QObject* parent) : QObject(parent) {}

void Messenger::setMethodHandler(const QString& channel, MethodHandler handler) {
    if (handler) {
        handlers_.insert(channel, std::move(handler));
    } else {
        handlers_.remove(channel);
    }
}

bool Messenger::hasHandler(const QString& channel) const {
    return handlers_.contains(channel);
}

void Messenger::invokeMethod(const QString& channel, const QString& method,
                             const QVariant& arguments,
                             std::function<void(const MethodResult&)> onResult) {
    // Answers are always delivered on a later turn of the event loop, never inside the handler's
    // call stack, so a caller may resume its own work from the answer safely.
    QPointer<Messenger> self(this);
    auto deliver = [self, onResult = std::move(onResult)](MethodResult result) {
        QMetaObject::invokeMethod(
            self ? static_cast<QObject*>(self.data()) : qApp,
            [onResult, result = std::move(result)] {
                if (onResult) {
                    onResult(result);
                }
            },
            Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(
        this,
        [this, channel, call = MethodCall{method, arguments}, deliver] {
            Reply reply(deliver);
            auto it = handlers_.constFind(channel);
            if (it == handlers_.constEnd()) {
                reply(MethodResult::notImplemented());
                return;
            }
            MethodHandler handler = *it;  // the handler may replace itself while running
            handler(call, reply);
        },
        Qt::QueuedConnection);
}

void Messenger::sendEvent(const QString& channel, const QString& event, const QVariant& payload) {
    QMetaObject::invokeMethod(
        this, [this, channel, event, payload] { emit eventReceived(channel, event, payload); },
        Qt::QueuedConnection);
}

}  // namespace telmora
