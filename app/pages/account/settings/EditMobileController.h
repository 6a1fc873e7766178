// The controller of "/edit-mobile": the current phone number for the page. The page's form sends
// nothing, so the controller holds no state of its own.
#pragma once

#include <qqmlintegration.h>

#include "app/core/routing/Controller.h"

namespace app {

class AppController;

class EditMobileController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the /edit-mobile route")
    Q_PROPERTY(QString userName READ userName NOTIFY accountChanged)
public:
    explicit EditMobileController(AppController& appController);

    // The account name (the phone number), or "--"; follows every change of the signed-in user.
    QString userName() const;

signals:
    void accountChanged();

private:
    AppController& appController_;
};

}  // namespace app
