// The controller of "/about-us": the site, the social account and the upload of recent logs.
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <QDateTime>
#include <functional>

#include "app/core/routing/Controller.h"

namespace telmora {
class Messenger;
}

namespace app {

class ApiClient;
class AppController;
class Notifier;

// What the page shows from the build settings.
struct AboutInfo {
    QString webSite;
    QString socialAccount;
    QString registrationNumber;
};

class AboutController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the /about-us route")
    Q_PROPERTY(QString webSite READ webSite CONSTANT)
    Q_PROPERTY(QString socialAccount READ socialAccount CONSTANT)
    Q_PROPERTY(QString registrationNumber READ registrationNumber CONSTANT)
public:
    using Clock = std::function<QDateTime()>;

    AboutController(AppController& appController, ApiClient& api, Notifier& notifier,
                    telmora::Messenger* messenger, AboutInfo info, QString logFolder, Clock now,
                    QObject* parent = nullptr);

    const QString& webSite() const { return info_.webSite; }
    const QString& socialAccount() const { return info_.socialAccount; }
    const QString& registrationNumber() const { return info_.registrationNumber; }

    // "上传日志": starts an upload and returns at once; a second tap starts another one.
    Q_INVOKABLE void startLogUpload();
    // The web site's row: opens the site in the system's browser.
    Q_INVOKABLE void openWebSite();

    // Sends each daily log file of today and the 6 days before, one request per file, each
    // awaited before the next, with the size it had when the folder was listed. Every answer with
    // a "code" shows its "msg"; a folder that cannot be listed sends and shows nothing; a folder
    // without such a file shows "缺少可上传的日志".
    QCoro::Task<> uploadLogs();

private:
    AppController& appController_;
    ApiClient& api_;
    Notifier& notifier_;
    telmora::Messenger* messenger_;
    AboutInfo info_;
    QString logFolder_;
    Clock now_;
};

}  // namespace app
