// The controller of "/edit-nickname": the new nickname as typed and the change request.
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

#include "app/core/routing/Controller.h"

namespace app {

class ApiClient;
class AppController;
class Notifier;
class PrefsHelper;
class Router;

class EditNicknameController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the /edit-nickname route")
    Q_PROPERTY(QString nickName READ nickName WRITE setNickName NOTIFY nickNameChanged)
public:
    static constexpr const char* kRoute = "/edit-nickname";

    EditNicknameController(AppController& appController, ApiClient& api, PrefsHelper& prefs,
                           Notifier& notifier, Router& router);

    // Each opening starts with an empty field (the current nickname is not filled in).
    void onStart() override;

    const QString& nickName() const { return nickName_; }
    void setNickName(const QString& text);

    // "完成"; a tap while a change is under way is ignored.
    Q_INVOKABLE void submit();

    // Checks the nickname (1 to 40 characters; otherwise a notice and the field is emptied) and
    // sends it. Only code 200 counts as accepted: the signed-in user and the stored login take the
    // new nickname, the silent re-login starts in the background, "修改成功!" shows and the page
    // closes. The user and the stored login follow the server even when the page was closed
    // while the request was under way; the page's own steps then do not run.
    QCoro::Task<> submitChange();

signals:
    void nickNameChanged();

private:
    AppController& appController_;
    ApiClient& api_;
    PrefsHelper& prefs_;
    Notifier& notifier_;
    Router& router_;
    QString nickName_;
    bool submitting_ = false;
};

}  // namespace app
