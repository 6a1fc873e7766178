// The C interface over Engine.
#include <QApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine.h"
#include "quit_on_signals.h"
#include "scene_backend.h"
#include "telmora/engine.h"

struct TmEngineProject_ {
    telmora::EngineProject project;
};

struct TmViewController_ {
    // The engine goes first: its items live in the window.
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<telmora::Engine> engine;
    ~TmViewController_() {
        engine.reset();
        window.reset();
    }
};

namespace {

QString fromUtf8OrEmpty(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

// The process's UI application. A QApplication, not only a QGuiApplication: the file selection
// plug-in shows a widget dialog.
std::unique_ptr<QApplication> g_application;
int g_argc = 1;
char* g_argv[2] = {nullptr, nullptr};

}  // namespace

extern "C" {

int TmEngineInitialize(const char* program_path) {
    if (QCoreApplication::instance()) {
        return 0;  // a host (or a test) made one already
    }
    static QByteArray program = program_path ? QByteArray(program_path) : QByteArray("telmora");
    g_argv[0] = program.data();
    // Qt waits 5 ms after a window asks for a frame before drawing it, to gather more changes;
    // a remote screen must reach the glass at once. The render loop still paces the frames.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME")) {
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    }
    // Arguments go to the app through the engine project, not to Qt.
    g_application = std::make_unique<QApplication>(g_argc, g_argv);
    telmora::applySceneBackend();
    return 0;
}

TmEngineProjectRef TmEngineProjectCreate(const TmEngineProjectProperties* properties) {
    auto* ref = new TmEngineProject_;
    if (properties) {
        ref->project.assetsPath = fromUtf8OrEmpty(properties->assets_path);
        ref->project.icuDataPath = fromUtf8OrEmpty(properties->icu_data_path);
        ref->project.appModulePath = fromUtf8OrEmpty(properties->app_module_path);
    }
    return ref;
}

void TmEngineProjectSetEntrypoint(TmEngineProjectRef project, const char* entrypoint) {
    project->project.entrypoint = fromUtf8OrEmpty(entrypoint);
}

void TmEngineProjectSetEntrypointArguments(TmEngineProjectRef project, int argc,
                                           const char* const* argv) {
    project->project.arguments.clear();
    for (int i = 0; i < argc; ++i) {
        project->project.arguments.append(fromUtf8OrEmpty(argv[i]));
    }
}

void TmEngineProjectDestroy(TmEngineProjectRef project) {
    delete project;
}

TmViewControllerRef TmViewControllerCreate(int width, int height, TmEngineProjectRef project) {
    QString error;
    auto controller = std::make_unique<TmViewController_>();
    if (project && QGuiApplication::instance() && width > 0 && height > 0) {
        controller->window = std::make_unique<QQuickWindow>();
        const qreal ratio = controller->window->devicePixelRatio();
        controller->window->resize(int(width / ratio), int(height / ratio));
        controller->engine =
            telmora::Engine::create(project->project, controller->window.get(), &error);
    } else {
        error = QStringLiteral("no UI application, project or size");
    }
    if (!controller->engine) {
        std::fprintf(stderr, "%s\nFailed to create view controller.\n", qPrintable(error));
        return nullptr;
    }
    return controller.release();
}

void TmViewControllerDestroy(TmViewControllerRef controller) {
    delete controller;
}

TmEngineRef TmViewControllerGetEngine(TmViewControllerRef controller) {
    return reinterpret_cast<TmEngineRef>(controller->engine.get());
}

TmViewRef TmViewControllerGetView(TmViewControllerRef controller) {
    return reinterpret_cast<TmViewRef>(controller->window.get());
}

double TmEngineGetDpiForPoint(int x, int y) {
    QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (!screen) {
        return 96.0;
    }
    return screen->logicalDotsPerInch() * screen->devicePixelRatio();
}

void TmViewSetTitle(TmViewRef view, const char* utf8_title) {
    reinterpret_cast<QQuickWindow*>(view)->setTitle(fromUtf8OrEmpty(utf8_title));
}

void TmViewSetGeometry(TmViewRef view, int x, int y, int width, int height) {
    auto* window = reinterpret_cast<QQuickWindow*>(view);
    const qreal ratio = window->devicePixelRatio();
    window->setFramePosition(QPoint(int(x / ratio), int(y / ratio)));
    window->resize(int(width / ratio), int(height / ratio));
}

void TmViewShow(TmViewRef view) {
    auto* window = reinterpret_cast<QQuickWindow*>(view);
    window->show();
}

int TmViewIsVisible(TmViewRef view) {
    return reinterpret_cast<QQuickWindow*>(view)->isVisible();
}

void* TmViewGetNativeWindow(TmViewRef view) {
    return reinterpret_cast<void*>(reinterpret_cast<QQuickWindow*>(view)->winId());
}

int TmViewControllerHandleTopLevelWindowProc(TmViewControllerRef, void*, unsigned int, uintptr_t,
                                             intptr_t, intptr_t*) {
    // Qt's platform plug-in receives its windows' messages itself; a host window's are its own.
    return 0;
}

double TmEngineGetDpiForMonitor(void*) {
    // Qt names screens, not monitor handles: the primary screen stands for the one asked about.
    return TmEngineGetDpiForPoint(0, 0);
}

void TmEngineReloadSystemFonts(TmEngineRef) {
    // Qt's font database follows the platform's font changes on its own.
}

void TmEngineResyncOutputStreams(void) {
    // The engine writes through the C standard streams, which the host has already rebound.
}

TmPluginRegistrarRef TmEngineGetPluginRegistrarForPlugin(TmEngineRef engine,
                                                         const char* plugin_name) {
    auto* registrar =
        reinterpret_cast<telmora::Engine*>(engine)->registrar(fromUtf8OrEmpty(plugin_name));
    return reinterpret_cast<TmPluginRegistrarRef>(registrar);
}

void TmEngineSetNextFrameCallback(TmEngineRef engine, TmVoidCallback callback, void* user_data) {
    reinterpret_cast<telmora::Engine*>(engine)->setNextFrameCallback(callback, user_data);
}

int TmEngineRunLoop(void) {
    return QCoreApplication::instance() ? QGuiApplication::exec() : 1;
}

int TmEngineQuitOnSignals(const int* signal_numbers, int count) {
    if (!signal_numbers || count < 0) {
        return 1;
    }
    return telmora::quitEventLoopOnSignals(std::vector<int>(signal_numbers, signal_numbers + count))
               ? 0
               : 1;
}

void TmEngineShutdown(void) {
    g_application.reset();
}

}  // extern "C"
