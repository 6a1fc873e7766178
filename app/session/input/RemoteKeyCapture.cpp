#include "app/session/input/RemoteKeyCapture.h"

#include <QKeyEvent>

namespace app {

RemoteKeyCapture::RemoteKeyCapture(QQuickItem* parent) : QQuickItem(parent) {}

void RemoteKeyCapture::setInput(RemoteInputController* input) {
    if (input_ == input) {
        return;
    }
    input_ = input;
    emit inputChanged();
}

bool RemoteKeyCapture::event(QEvent* event) {
    // While this item has the focus every key belongs to the host, the app's own shortcuts
    // included: claiming the shortcut override makes Qt deliver such keys here as key events.
    if (event->type() == QEvent::ShortcutOverride && input_) {
        event->accept();
        return true;
    }
    return QQuickItem::event(event);
}

void RemoteKeyCapture::keyPressEvent(QKeyEvent* event) {
    forward(event, true);
}

void RemoteKeyCapture::keyReleaseEvent(QKeyEvent* event) {
    forward(event, false);
}

void RemoteKeyCapture::focusOutEvent(QFocusEvent* event) {
    if (input_) {
        input_->forgetHeldKeys();
    }
    QQuickItem::focusOutEvent(event);
}

void RemoteKeyCapture::forward(QKeyEvent* event, bool pressed) {
    if (!input_) {
        event->ignore();
        return;
    }
    input_->handleKey(KeyInput{.pressed = pressed,
                               .autoRepeat = event->isAutoRepeat(),
                               .qtKey = event->key(),
                               .keysym = event->nativeVirtualKey(),
                               .modifiers = event->modifiers()});
    event->accept();
}

}  // namespace app
