// The app module's entry point, called by the engine once its event loop runs.
#include <QCoreApplication>
#include <memory>

#include "app/root/AppRoot.h"
#include "telmora/engine_context.h"

namespace {
// The composition root lives for the run; it goes when the application quits (after ending a
// live session), while the engine and its window still exist.
std::unique_ptr<app::AppRoot> g_root;
}  // namespace

extern "C" Q_DECL_EXPORT void tm_entrypoint_main() {
    telmora::EngineContext* engine = telmora::EngineContext::current();
    if (!engine || g_root) {
        return;
    }
    g_root = std::make_unique<app::AppRoot>(*engine);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
        g_root->prepareToQuit();
        g_root.reset();
    });
    g_root->start();
}
