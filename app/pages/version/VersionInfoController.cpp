/*
 * Runs the delayed upgrade check and holds the offer until the user answers it. onStart starts a
 * timer, whose timeout calls runUpgradeCheck; that stops if the last check is less than a day old,
 * and otherwise awaits checkAppVersionInfo. A newer build ends up in offer_, which the page reads
 * through pendingOffer. Accepting or declining both finish in closeOffer, which empties it again.
 */
#include "app/pages/version/VersionInfoController.h"

#include <QPointer>
#include <iostream>

#include "app/core/api/Endpoints.h"
#include "app/core/logging/AppLog.h"
#include "app/core/platform/OpenWebAddress.h"
#include "app/core/state/AppController.h"

namespace app {

VersionInfoController::VersionInfoController(AppController& appController, ApiClient& api,
                                             telmora::Messenger* messenger, AppVersion current,
                                             Options options, QObject* parent)
    : Controller(parent),
      appController_(appController),
      api_(api),
      messenger_(messenger),
      current_(std::move(current)),
      options_(std::move(options)) {
    // Each start leads to one check; starting the timer again while it runs begins the delay anew.
    checkTimer_.setSingleShot(true);
    // The returned task is dropped on purpose: a QCoro task starts when called and runs on without
    // an owner.
    connect(&checkTimer_, &QTimer::timeout, this, [this] { runUpgradeCheck(); });
}

void VersionInfoController::onStart() {
    AppLog::logger().debug("package info: {} {} {}+{}", current_.appName.toStdString(),
                           current_.packageName.toStdString(), current_.versionName.toStdString(),
                           current_.buildNumber.toStdString());
    refresh();
    scheduleUpgradeCheck();
}

// An empty map stands for no offer. A missing download address becomes an empty text here, while
// offer_ keeps the difference for acceptUpgrade.
QVariantMap VersionInfoController::pendingOffer() const {
    if (!offer_) {
        return {};
    }
    return {{QStringLiteral("title"), offer_->title},
            {QStringLiteral("contents"), offer_->contents},
            {QStringLiteral("downloadUrl"), offer_->downloadUrl.value_or(QString())}};
}

void VersionInfoController::scheduleUpgradeCheck() {
    checkTimer_.start(options_.checkDelay);
}

QCoro::Task<> VersionInfoController::runUpgradeCheck() {
    const QDateTime now = options_.now();
    if (!upgradeCheckDue(appController_.upgradeDialogDate(), now)) {
        AppLog::logger().debug("已经检查升级过，不再检查");
        co_return;
    }
    const QString time = upgradeCheckTimeText(now);
    AppLog::logger().debug("upgrade check at {}", time.toStdString());
    // Stored before the request goes out, so a check that fails also counts and the next one is
    // due a day later.
    appController_.storeUpgradeCheckTime(time);
    QPointer<VersionInfoController> self(this);
    auto check = checkAppVersionInfo();
    std::optional<UpgradeOffer> offer = co_await std::move(check);
    // The controller may be gone after the wait, so offer_ must not be touched before this test.
    if (!self) {
        co_return;
    }
    if (!offer) {
        std::cout << "no upgrade offer" << std::endl;
        co_return;
    }
    offer_ = std::move(offer);
    emit pendingOfferChanged();
}

// Nothing is returned for a failed request, an answer without a version record, or a build that is
// not newer.
QCoro::Task<std::optional<UpgradeOffer>> VersionInfoController::checkAppVersionInfo() {
    AppLog::logger().debug("myCheckAppVersion");
    const QString os = operatingSystemName();
    AppLog::logger().debug("appName={} packageName={} versionName={} versionCode={} os={}",
                           current_.appName.toStdString(), current_.packageName.toStdString(),
                           current_.versionName.toStdString(), current_.buildNumber.toStdString(),
                           os.toStdString());
    QPointer<VersionInfoController> self(this);
    auto request = api::checkAppVersion(api_, current_.appName, current_.packageName,
                                        current_.versionName, current_.buildNumber, os);
    const std::optional<Json> answer = co_await std::move(request);
    if (!self || !answer) {
        co_return std::nullopt;
    }
    std::optional<VersionAnswer> read = readVersionAnswer(*answer);
    if (!read) {
        co_return std::nullopt;
    }
    // Set before the builds are compared, so the newest version is known even when no offer
    // follows, as with 201 offered to a running 201.
    latest_ = read->latest;
    refresh();
    std::cout << read->offer.downloadUrl.value_or(QString()).toStdString() << std::endl;
    if (!isNewerBuild(latest_.buildNumber, current_.buildNumber)) {
        co_return std::nullopt;
    }
    co_return read->offer;
}

void VersionInfoController::acceptUpgrade() {
    std::cout << "onOk" << std::endl;
    // The address comes from the server's answer, so it is opened only if it is present and passes
    // isSecureWebAddress. The offer closes either way.
    if (offer_ && offer_->downloadUrl && isSecureWebAddress(*offer_->downloadUrl)) {
        openWebAddress(messenger_, *offer_->downloadUrl);
    } else {
        AppLog::logger().warn("the offered download address is not an https address");
    }
    closeOffer();
}

void VersionInfoController::declineUpgrade() {
    std::cout << "onCancel" << std::endl;
    closeOffer();
}

// The offer is emptied before the signal, so a page that reads pendingOffer in response gets the
// empty map.
void VersionInfoController::closeOffer() {
    offer_.reset();
    emit pendingOfferChanged();
}

}  // namespace app
