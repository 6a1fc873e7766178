/*
 * Stores the pointers and values an engine hands over, and keeps one process-wide current context,
 * which the engine sets just before running the app's entry point and clears on destruction if
 * still its own.
 */
#include "telmora/engine_context.h"

namespace telmora {

namespace {
EngineContext* g_current = nullptr;  // the one engine of the process
}

EngineContext::EngineContext(Messenger* messenger, QQmlEngine* qmlEngine, QQuickWindow* window,
                             QDir assetsDir, QStringList arguments)
    : messenger_(messenger),
      qmlEngine_(qmlEngine),
      window_(window),
      assetsDir_(std::move(assetsDir)),
      arguments_(std::move(arguments)) {}

EngineContext* EngineContext::current() {
    return g_current;
}

void EngineContext::setCurrent(EngineContext* context) {
    g_current = context;
}

}  // namespace telmora
