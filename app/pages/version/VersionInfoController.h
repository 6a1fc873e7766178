// The app's version and the newest one the server offers: the connect tab's version line, the
// version page, and the daily upgrade check that leads to the upgrade prompt.
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <QDateTime>
#include <QTimer>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <optional>

#include "app/core/routing/Controller.h"
#include "app/pages/version/UpgradeRules.h"
#include "app/pages/version/VersionInfo.h"

namespace telmora {
class Messenger;
}

namespace app {

class ApiClient;
class AppController;

class VersionInfoController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home page and the /upgrade-version route")
    Q_PROPERTY(QString versionLine READ currentVersionLine NOTIFY refreshed)
    Q_PROPERTY(QString currentText READ currentText NOTIFY refreshed)
    Q_PROPERTY(QString latestText READ latestText NOTIFY refreshed)
    // The offer the prompt shows while it waits for an answer: {title, contents, downloadUrl};
    // empty when there is none.
    Q_PROPERTY(QVariantMap pendingOffer READ pendingOffer NOTIFY pendingOfferChanged)
public:
    using Clock = std::function<QDateTime()>;

    struct Options {
        std::chrono::milliseconds checkDelay{10000};
        Clock now = [] { return QDateTime::currentDateTime(); };
    };

    VersionInfoController(AppController& appController, ApiClient& api,
                          telmora::Messenger* messenger, AppVersion current, Options options,
                          QObject* parent = nullptr);

    // Logs the running version and schedules the upgrade check.
    void onStart() override;

    const AppVersion& current() const { return current_; }
    const AppVersion& latest() const { return latest_; }
    QString currentVersionLine() const { return versionLine(current_); }
    QString currentText() const { return currentVersionText(current_); }
    QString latestText() const { return latestVersionText(current_, latest_); }
    const std::optional<UpgradeOffer>& offer() const { return offer_; }
    QVariantMap pendingOffer() const;

    // One check, once, after the delay.
    void scheduleUpgradeCheck();
    // The timer's work: skipped within a day of the last check; otherwise the time is stored
    // (before the server answers, so a failed check also waits a day) and the server asked. Only
    // a greater build number becomes the pending offer.
    QCoro::Task<> runUpgradeCheck();
    // Asks the server for its newest version; takes it as the latest and returns its offer.
    QCoro::Task<std::optional<UpgradeOffer>> checkAppVersionInfo();

    // "马上升级": an https download address opens in the system's browser; the app itself
    // downloads and runs nothing.
    Q_INVOKABLE void acceptUpgrade();
    // "以后再说".
    Q_INVOKABLE void declineUpgrade();

signals:
    void pendingOfferChanged();

private:
    void closeOffer();

    AppController& appController_;
    ApiClient& api_;
    telmora::Messenger* messenger_;
    AppVersion current_;
    AppVersion latest_;
    Options options_;
    QTimer checkTimer_;
    std::optional<UpgradeOffer> offer_;
};

}  // namespace app
