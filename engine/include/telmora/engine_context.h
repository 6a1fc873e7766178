// What the app module and the plug-ins see of a running engine.
#pragma once

#include <QDir>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "telmora/engine.h"

class QQmlEngine;
class QQuickWindow;

namespace telmora {

class Messenger;

class EngineContext {
public:
    EngineContext(Messenger* messenger, QQmlEngine* qmlEngine, QQuickWindow* window, QDir assetsDir,
                  QStringList arguments);

    // The engine whose app module is running, or null outside of one (unit tests make their own
    // and install it with setCurrent).
    static EngineContext* current();
    static void setCurrent(EngineContext* context);

    Messenger* messenger() const { return messenger_; }
    QQmlEngine* qmlEngine() const { return qmlEngine_; }
    QQuickWindow* window() const { return window_; }
    const QDir& assetsDir() const { return assetsDir_; }
    const QStringList& arguments() const { return arguments_; }

private:
    Messenger* messenger_;
    QQmlEngine* qmlEngine_;
    QQuickWindow* window_;
    QDir assetsDir_;
    QStringList arguments_;
};

// Handed to a plug-in's registration entry point.
class PluginRegistrar {
public:
    PluginRegistrar(QString name, const EngineContext* context)
        : name_(std::move(name)), context_(context) {}
    const QString& name() const { return name_; }
    Messenger* messenger() const { return context_->messenger(); }
    QQuickWindow* window() const { return context_->window(); }
    QQmlEngine* qmlEngine() const { return context_->qmlEngine(); }

private:
    QString name_;
    const EngineContext* context_;
};

// The C handle of a registrar is the C++ object; plug-ins unwrap it with this.
inline PluginRegistrar* registrarFromRef(TmPluginRegistrarRef ref) {
    return reinterpret_cast<PluginRegistrar*>(ref);
}

}  // namespace telmora
