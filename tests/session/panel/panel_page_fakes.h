// Stand-ins for the session parts the control panel page calls but a test of one of its layers
// does not look at: they take every call and do nothing.
#pragma once

#include <QObject>
#include <QString>

namespace tmtest {

// The host's actions: the page only tells them when the app comes back.
class FakeHostActions : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void syncClipboardOnResume(bool) {}
};

// The function menu, silent.
class SilentMenu : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void startControlPanel() {}
    Q_INVOKABLE void chooseMenuEntry(int) {}
    Q_INVOKABLE void chooseSubEntry(int) {}
    Q_INVOKABLE void confirmMenuAction(const QString&) {}
    Q_INVOKABLE void requestVideoSize(const QString&) {}
    Q_INVOKABLE void requestVideoFps(const QString&) {}

signals:
    void confirmationRequested(const QString& action);
    void videoSizeSheetRequested();
    void videoFpsSheetRequested();
};

}  // namespace tmtest
