/*
 * Lets the app control one window through method calls. Registration binds the handler to the
 * registrar's window through a guarded pointer, and each call checks that pointer before its
 * method name is compared. The small helpers hold the steps that several methods share: centring,
 * the task-bar flag, the background colour and leaving special states. The window itself holds all
 * state, so the calls read and change it directly.
 */
#include "plugins/window_manager/window_manager_plugin.h"

#include <QColor>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QScreen>

#include "plugins/window_manager/window_manager_channel.h"
#include "telmora/engine_context.h"
#include "telmora/messenger.h"

namespace {

// Centres the frame, decorations included, in the area left free by panels. With an 800x600 frame
// and a free area of 1920x1040 at (0, 40), x is 0 + 1120 / 2 = 560 and y is 40 + 440 / 2 = 260.
// Without any screen the window stays where it is.
void centerOnScreen(QWindow* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect available = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    window->setFramePosition(QPoint(available.x() + (available.width() - frame.width()) / 2,
                                    available.y() + (available.height() - frame.height()) / 2));
}

void setSkipTaskbar(QWindow* window, bool skip) {
    // A tool window has no task-bar entry.
    const Qt::WindowFlags flags = window->flags();
    window->setFlags(skip ? (flags | Qt::Tool) : (flags & ~Qt::Tool));
}

// fromRgba keeps the alpha byte, which fromRgb would drop: 0x80FF0000 is a half transparent red.
void setBackground(QQuickWindow* window, quint32 argb) {
    window->setColor(QColor::fromRgba(argb));
}

// Clears all states at once, so a window that is both minimised and maximised comes back normal. A
// window in none of them is left untouched.
void leaveSpecialStates(QWindow* window) {
    const Qt::WindowStates states = window->windowStates();
    if (states & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized)) {
        window->setWindowStates(Qt::WindowNoState);
    }
}

}  // namespace

namespace windowmanager {

void registerChannel(telmora::Messenger& messenger, QQuickWindow* window) {
    // The handler can outlive the window; QPointer turns null when the window is destroyed, where
    // a plain pointer would dangle.
    QPointer<QQuickWindow> target(window);
    messenger.setMethodHandler(kWindowManagerChannel, [target](const telmora::MethodCall& call,
                                                               const telmora::Reply& reply) {
        // Comes before the method is looked at, so even an unknown method gets this error once the
        // window is gone.
        if (!target) {
            reply.error(QStringLiteral("no_window"), QStringLiteral("the window is gone"));
            return;
        }
        QQuickWindow* window = target.data();
        const QString& method = call.method;
        if (method == QLatin1String("ensureInitialized")) {
            reply.success();
        } else if (method == QLatin1String("waitUntilReadyToShow")) {
            // Done first, so that the size and position below apply to a normal window.
            leaveSpecialStates(window);
            const int width = call.argument(QStringLiteral("width")).toInt();
            const int height = call.argument(QStringLiteral("height")).toInt();
            // toInt gives 0 for a value it can't convert, so the size changes only when both
            // numbers are positive; 800 by 0 keeps the current size.
            if (width > 0 && height > 0) {
                window->resize(width, height);
            }
            // Must follow the resize, because centring uses the frame's size.
            if (call.argument(QStringLiteral("center")).toBool()) {
                centerOnScreen(window);
            }
            const QVariant color = call.argument(QStringLiteral("backgroundColor"));
            // Tests for presence, not for zero, since 0 is a real colour: fully transparent black.
            if (color.isValid()) {
                setBackground(window, color.toUInt());
            }
            // Applied on each call: an invalid value reads as false and clears the tool flag.
            setSkipTaskbar(window, call.argument(QStringLiteral("skipTaskbar")).toBool());
            reply.success();
        } else if (method == QLatin1String("show")) {
            // Removes only the minimised bit, so a maximised window returns maximised, unlike with
            // "restore".
            if (window->windowStates() & Qt::WindowMinimized) {
                window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
            }
            window->show();
            reply.success();
        } else if (method == QLatin1String("focus")) {
            // Raising changes only the stacking order; keyboard focus is a separate request, which
            // the window system may refuse.
            window->raise();
            window->requestActivate();
            reply.success();
        } else if (method == QLatin1String("setSize")) {
            window->resize(call.argument(QStringLiteral("width")).toInt(),
                           call.argument(QStringLiteral("height")).toInt());
            reply.success();
        } else if (method == QLatin1String("getSize")) {
            reply.success(QVariantMap{{QStringLiteral("width"), window->width()},
                                      {QStringLiteral("height"), window->height()}});
        } else if (method == QLatin1String("center")) {
            centerOnScreen(window);
            reply.success();
        } else if (method == QLatin1String("setSkipTaskbar")) {
            setSkipTaskbar(window, call.argument(QStringLiteral("skip")).toBool());
            reply.success();
        } else if (method == QLatin1String("setBackgroundColor")) {
            setBackground(window, call.argument(QStringLiteral("color")).toUInt());
            reply.success();
        } else if (method == QLatin1String("isMinimized")) {
            reply.success(bool(window->windowStates() & Qt::WindowMinimized));
        } else if (method == QLatin1String("restore")) {
            leaveSpecialStates(window);
            reply.success();
        } else {
            reply(telmora::MethodResult::notImplemented());
        }
    });
}

}  // namespace windowmanager

extern "C" void WindowManagerPluginRegisterWithRegistrar(TmPluginRegistrarRef ref) {
    telmora::PluginRegistrar* registrar = telmora::registrarFromRef(ref);
    windowmanager::registerChannel(*registrar->messenger(), registrar->window());
}
