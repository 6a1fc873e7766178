#include "telmora/messenger.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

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

void Messenger::setImmediateMethod(const QString& channel, const QString& method) {
    immediateMethods_.insert({channel, method});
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
    if (queuedCalls_ == 0 && QThread::currentThread() == thread() &&
        immediateMethods_.contains({channel, method})) {
        if (auto it = handlers_.constFind(channel); it != handlers_.constEnd()) {
            Reply reply(deliver);
            MethodHandler handler = *it;  // the handler may replace itself while running
            handler(MethodCall{method, arguments}, reply);
            return;
        }
    }
    ++queuedCalls_;
    QMetaObject::invokeMethod(
        this,
        [this, channel, call = MethodCall{method, arguments}, deliver] {
            --queuedCalls_;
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
    ++queuedEvents_;
    QMetaObject::invokeMethod(
        this,
        [this, channel, event, payload] {
            --queuedEvents_;
            emitEvent(channel, event, payload);
        },
        Qt::QueuedConnection);
}

void Messenger::deliverEvent(const QString& channel, const QString& event,
                             const QVariant& payload) {
    // An event queued before this one, or one whose receivers are running right now (this is
    // called from inside them), must reach every receiver first: then this one waits its turn.
    if (queuedEvents_ == 0 && deliveringEvents_ == 0 && QThread::currentThread() == thread()) {
        emitEvent(channel, event, payload);
        return;
    }
    sendEvent(channel, event, payload);
}

void Messenger::emitEvent(const QString& channel, const QString& event, const QVariant& payload) {
    ++deliveringEvents_;
    QPointer<Messenger> self(this);
    emit eventReceived(channel, event, payload);
    if (self) {
        --deliveringEvents_;
    }
}

}  // namespace telmora
