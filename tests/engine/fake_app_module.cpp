// A minimal app module: records what the engine gave it, calls a channel and puts content into
// the view, so the engine's tests can watch each step.
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include "telmora/engine_context.h"
#include "telmora/messenger.h"

extern "C" Q_DECL_EXPORT void tm_entrypoint_main() {
    telmora::EngineContext* engine = telmora::EngineContext::current();
    qApp->setProperty("fakeApp.arguments", engine->arguments());
    qApp->setProperty("fakeApp.assetsDir", engine->assetsDir().absolutePath());
    engine->messenger()->invokeMethod(
        QStringLiteral("test/late"), QStringLiteral("ping"), {},
        [](const telmora::MethodResult& r) {
            qApp->setProperty(
                "fakeApp.answer",
                r.ok() ? r.value() : QVariant(QStringLiteral("error:") + r.error().code));
        });
    auto* content = new QQuickItem();
    content->setParentItem(engine->window()->contentItem());
}

extern "C" Q_DECL_EXPORT void tm_entrypoint_second() {
    qApp->setProperty("fakeApp.entry", "second");
}
