// The host service: while it is on, a controlling side with the right password can open a
// session with this device. The service runs on a capture of this screen. A manual switch-on may
// first warn the local user; a peer's request never switches it on without the local user's
// consent.
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <QObject>
#include <QUrl>

namespace app {

class AppController;
class LocalMedia;

class HostService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the session")
    Q_PROPERTY(bool serviceIsOpen READ serviceIsOpen NOTIFY serviceIsOpenChanged)
    // The warning dialog's "don't show again" box.
    Q_PROPERTY(
        bool warningDontShowAgain READ warningDontShowAgain NOTIFY warningDontShowAgainChanged)
    // The picture of the warning, on the account server.
    Q_PROPERTY(QUrl serviceWarningImage READ serviceWarningImage CONSTANT)
public:
    // How start() asks the local user first.
    enum class Start {
        AskWhenWarned,  // the warning dialog when the warning flag is set, else start
        Force,          // start without asking
        AlwaysAsk,      // a peer asked: the local user decides, whatever the flag says
    };

    HostService(AppController& appController, LocalMedia& media, QUrl warningImage,
                QObject* parent = nullptr);

    QCoro::Task<> start(Start mode = Start::AskWhenWarned);
    // Stops the service and its captures.
    QCoro::Task<> stop();
    // Starts the service when the rule says so and waits for the start to settle; yields
    // whether it is on.
    QCoro::Task<bool> startAndWait(Start mode);
    // The check 2 s after start: on a desktop platform whose device permission "serviceIsOpen"
    // is on, the service starts by itself (without the warning).
    void checkAutomaticStart();
    // The answers of the warning dialog.
    Q_INVOKABLE void confirmWarning();
    Q_INVOKABLE void cancelWarning();
    Q_INVOKABLE void toggleWarningDontShowAgain();

    bool serviceIsOpen() const { return serviceIsOpen_; }
    bool warningShown() const { return warningShown_; }
    bool warningDontShowAgain() const { return warningDontShowAgain_; }
    const QUrl& serviceWarningImage() const { return warningImage_; }

signals:
    void serviceIsOpenChanged();
    void warningDontShowAgainChanged();
    // The warning dialog is to be shown (see the confirm/cancel answers).
    void warningRequested();
    // A start has ended, on or not (or its warning was cancelled).
    void startSettled();

private:
    QCoro::Task<> startService();
    // A start has ended (on or not): waiting requests go on.
    void settleStart();
    void setServiceIsOpen(bool open);

    AppController& appController_;
    LocalMedia& media_;
    QUrl warningImage_;
    bool serviceIsOpen_ = false;
    bool warningShown_ = false;
    bool warningDontShowAgain_ = false;
    quint64 startsSettled_ = 0;
};

}  // namespace app
