// Named channels between the app module and the native plug-ins.
//
// A call carries a method name and QVariant arguments and is answered asynchronously, exactly once,
// with a value or an error. The handler of a channel is looked up when the call is delivered (on
// the next turn of the event loop), so a plug-in registered after a call was made still answers it.
// A plug-in may mark methods whose handler can run inside the caller's call (see
// setImmediateMethod); their answers still come on a later turn.
// A call on a channel that nobody handles is answered with the error "not implemented".
// Plug-ins can also send events to the app on their channel.
#pragma once

#include <QHash>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>

namespace telmora {

struct MethodError {
    QString code;
    QString message;
    QVariant details;
};

// The outcome of a channel call: a value, or an error.
class MethodResult {
public:
    static MethodResult success(QVariant value = {}) { return MethodResult(std::move(value)); }
    static MethodResult failure(QString code, QString message = {}, QVariant details = {}) {
        return MethodResult(MethodError{std::move(code), std::move(message), std::move(details)});
    }
    static MethodResult notImplemented() { return failure(QStringLiteral("not implemented")); }

    bool ok() const { return ok_; }
    bool isNotImplemented() const {
        return !ok_ && error_.code == QLatin1String("not implemented");
    }
    const QVariant& value() const { return value_; }
    const MethodError& error() const { return error_; }

private:
    explicit MethodResult(QVariant v) : ok_(true), value_(std::move(v)) {}
    explicit MethodResult(MethodError e) : ok_(false), error_(std::move(e)) {}
    bool ok_;
    QVariant value_;
    MethodError error_;
};

struct MethodCall {
    QString method;
    QVariant arguments;
    // A convenience for map arguments: the value under key, or an invalid QVariant.
    QVariant argument(const QString& key) const { return arguments.toMap().value(key); }
};

// Answers a call. The first answer counts; later ones are ignored. A reply that is dropped
// without an answer answers "no reply" so that the caller never waits forever.
class Reply {
public:
    using Sink = std::function<void(MethodResult)>;
    explicit Reply(Sink sink);
    void operator()(MethodResult result) const;
    void success(QVariant value = {}) const { (*this)(MethodResult::success(std::move(value))); }
    void error(QString code, QString message = {}, QVariant details = {}) const {
        (*this)(MethodResult::failure(std::move(code), std::move(message), std::move(details)));
    }

private:
    struct State;
    std::shared_ptr<State> state_;
};

using MethodHandler = std::function<void(const MethodCall&, const Reply&)>;

class Messenger : public QObject {
    Q_OBJECT
public:
    explicit Messenger(QObject* parent = nullptr);

    // Plug-in side: sets (or, with an empty handler, removes) the handler of a channel.
    void setMethodHandler(const QString& channel, MethodHandler handler);
    bool hasHandler(const QString& channel) const;
    // Plug-in side: calls of this method run their handler at once, inside invokeMethod, when
    // that is the messenger's thread, the channel has a handler and no call made before is still
    // queued (so calls keep their order); else they are queued like any other. Only for a handler
    // that may run inside any app code that calls it: it must neither call back into the app nor
    // end anything the plug-in may be in the middle of. Saves a turn of the event loop per call,
    // which for a stream of small sends is most of their delay.
    void setImmediateMethod(const QString& channel, const QString& method);

    // App side: calls a method; onResult runs later on this thread, exactly once.
    void invokeMethod(const QString& channel, const QString& method, const QVariant& arguments,
                      std::function<void(const MethodResult&)> onResult);

    // Plug-in side: an event for the app, delivered as eventReceived.
    void sendEvent(const QString& channel, const QString& event, const QVariant& payload = {});
    // Plug-in side, for work the plug-in runs off its own queue (never inside a call from the
    // app): emits the event at once when this is the messenger's thread, no event sent before is
    // still queued and none is being delivered right now; else queues it like sendEvent. Events
    // keep their order either way.
    void deliverEvent(const QString& channel, const QString& event, const QVariant& payload = {});

signals:
    void eventReceived(const QString& channel, const QString& event, const QVariant& payload);

private:
    void emitEvent(const QString& channel, const QString& event, const QVariant& payload);

    QHash<QString, MethodHandler> handlers_;
    QSet<QPair<QString, QString>> immediateMethods_;  // (channel, method)
    // Calls and events queued and not yet delivered; sendEvent may run on any thread.
    std::atomic<int> queuedCalls_{0};
    std::atomic<int> queuedEvents_{0};
    int deliveringEvents_ = 0;  // eventReceived emissions under way on this thread
};

}  // namespace telmora
