// The engine behind the C interface: one QML engine, one window, the app module, the messenger
// and the plug-in registrars.
#pragma once

#include <QDir>
#include <QLibrary>
#include <QQmlEngine>
#include <QQuickWindow>
#include <map>
#include <memory>

#include "telmora/engine.h"
#include "telmora/engine_context.h"
#include "telmora/messenger.h"

namespace telmora {

struct EngineProject {
    QString assetsPath;
    QString icuDataPath;
    QString appModulePath;
    QString entrypoint;
    QStringList arguments;
};

// Resolves a project path against the program's folder; absolute paths stay as they are.
QString resolveAgainstProgramDir(const QString& path);

// The symbol an entry point name maps to in the app module.
QByteArray entrypointSymbol(const QString& entrypoint);

class Engine {
public:
    // Loads the app module; returns null (with the reason in *error) when it is missing or has no
    // such entry point.
    static std::unique_ptr<Engine> create(const EngineProject& project, QQuickWindow* window,
                                          QString* error);
    ~Engine();

    PluginRegistrar* registrar(const QString& pluginName);
    void setNextFrameCallback(TmVoidCallback callback, void* userData);
    Messenger* messenger() { return &messenger_; }
    const EngineContext& context() const { return context_; }

private:
    Engine(const EngineProject& project, QQuickWindow* window);
    void runEntrypoint();
    void watchFirstContent();

    using EntryFn = void (*)();
    Messenger messenger_;
    QQmlEngine qmlEngine_;
    QQuickWindow* window_;
    EngineContext context_;
    QLibrary module_;
    EntryFn entry_ = nullptr;
    std::map<QString, std::unique_ptr<PluginRegistrar>> registrars_;
    TmVoidCallback frameCallback_ = nullptr;
    void* frameUserData_ = nullptr;
    bool frameReported_ = false;
};

}  // namespace telmora
