#include "engine.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QTimer>

namespace telmora {

QString resolveAgainstProgramDir(const QString& path) {
    if (QDir::isAbsolutePath(path)) {
        return QDir::cleanPath(path);
    }
    QString normalized = path;
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + normalized);
}

QByteArray entrypointSymbol(const QString& entrypoint) {
    return "tm_entrypoint_" + (entrypoint.isEmpty() ? QByteArray("main") : entrypoint.toUtf8());
}

std::unique_ptr<Engine> Engine::create(const EngineProject& project, QQuickWindow* window,
                                       QString* error) {
    std::unique_ptr<Engine> engine(new Engine(project, window));
    const QString modulePath = resolveAgainstProgramDir(project.appModulePath);
    engine->module_.setFileName(modulePath);
    if (!engine->module_.load()) {
        *error = QStringLiteral("cannot load the app module %1: %2")
                     .arg(modulePath, engine->module_.errorString());
        return nullptr;
    }
    const QByteArray symbol = entrypointSymbol(project.entrypoint);
    engine->entry_ = reinterpret_cast<EntryFn>(engine->module_.resolve(symbol.constData()));
    if (!engine->entry_) {
        *error = QStringLiteral("the app module %1 has no entry point %2")
                     .arg(modulePath, QString::fromUtf8(symbol));
        return nullptr;
    }
    // The entry point runs once the event loop runs: by then the runner has registered the
    // plug-ins that the app's first calls need.
    QTimer::singleShot(0, window, [e = engine.get()] { e->runEntrypoint(); });
    engine->watchFirstContent();
    return engine;
}

Engine::Engine(const EngineProject& project, QQuickWindow* window)
    : window_(window),
      context_(&messenger_, &qmlEngine_, window, QDir(resolveAgainstProgramDir(project.assetsPath)),
               project.arguments) {
    qmlEngine_.setIncubationController(window->incubationController());
}

Engine::~Engine() {
    if (EngineContext::current() == &context_) {
        EngineContext::setCurrent(nullptr);
    }
    // The app's items were made by this QML engine: they go before it does.
    if (window_ && window_->contentItem()) {
        const auto children = window_->contentItem()->childItems();
        for (QQuickItem* child : children) {
            delete child;
        }
    }
}

void Engine::runEntrypoint() {
    EngineContext::setCurrent(&context_);
    entry_();
}

PluginRegistrar* Engine::registrar(const QString& pluginName) {
    auto& slot = registrars_[pluginName];
    if (!slot) {
        slot = std::make_unique<PluginRegistrar>(pluginName, &context_);
    }
    return slot.get();
}

void Engine::setNextFrameCallback(TmVoidCallback callback, void* userData) {
    frameCallback_ = callback;
    frameUserData_ = userData;
    frameReported_ = false;
}

void Engine::watchFirstContent() {
    // A hidden window draws nothing, so "the first frame" is the moment the app has put its first
    // content into the view: from then on, showing the window shows that content, never an empty
    // frame.
    QObject::connect(window_->contentItem(), &QQuickItem::childrenChanged, window_, [this] {
        if (frameReported_ || !frameCallback_ || window_->contentItem()->childItems().isEmpty()) {
            return;
        }
        frameReported_ = true;
        QTimer::singleShot(0, window_, [this] {
            if (frameCallback_) {
                frameCallback_(frameUserData_);
            }
        });
    });
}

}  // namespace telmora
