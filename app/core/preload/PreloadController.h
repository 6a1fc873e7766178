// The splash page's controller: reads the privacy flag and either asks for consent or goes home.
#pragma once

#include <qqmlintegration.h>
#include <QPointer>
#include <functional>

#include "app/core/routing/Controller.h"

namespace app {

class AppController;
class PrefsHelper;
class Router;

class PreloadController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the /preload route")
    Q_PROPERTY(QString slogan READ slogan CONSTANT)
    Q_PROPERTY(
        bool consentDialogVisible READ consentDialogVisible NOTIFY consentDialogVisibleChanged)
public:
    using QuitApp = std::function<void()>;

    PreloadController(AppController* appController, PrefsHelper& prefs, Router& router,
                      QuitApp quitApp);

    // Decides on the next turn of the event loop, once the splash page is up.
    void onStart() override;

    QString slogan() const { return QStringLiteral("TELMORA 连接自由"); }
    bool consentDialogVisible() const { return consentDialogVisible_; }

    // "同意，开始使用": remember the consent and go home.
    Q_INVOKABLE void acceptConsent();
    // "暂不使用" and the back action while the dialog is open: close the app, remember nothing.
    Q_INVOKABLE void declineConsent();
    // The link of the dialog: the agreement page on top of the dialog.
    Q_INVOKABLE void openAgreement();

signals:
    void consentDialogVisibleChanged();

private:
    void decide();

    QPointer<AppController> appController_;
    PrefsHelper& prefs_;
    Router& router_;
    QuitApp quitApp_;
    bool consentDialogVisible_ = false;
};

}  // namespace app
