// The item of the control panel page that receives this keyboard's keys for the host. It works
// on Qt's key events directly because the QML KeyEvent does not carry the keysym that tells left
// from right modifiers and keypad keys apart. Only the item with the active focus gets keys, so
// text typed into the chat or the terminal never reaches it.
#pragma once

#include <qqmlintegration.h>
#include <QPointer>
#include <QQuickItem>

#include "app/session/input/RemoteInputController.h"

namespace app {

class RemoteKeyCapture : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(app::RemoteInputController* input READ input WRITE setInput NOTIFY inputChanged)
public:
    explicit RemoteKeyCapture(QQuickItem* parent = nullptr);

    RemoteInputController* input() const { return input_; }
    void setInput(RemoteInputController* input);

signals:
    void inputChanged();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void forward(QKeyEvent* event, bool pressed);

    QPointer<RemoteInputController> input_;
};

}  // namespace app
