#include "app/pages/device/this_device/ThisDeviceActions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <algorithm>

#include "app/core/api/Endpoints.h"
#include "app/core/device/config/DeviceConfigStore.h"
#include "app/core/logging/AppLog.h"
#include "app/core/services/AppServices.h"
#include "app/core/services/Notifier.h"
#include "app/core/state/AppController.h"
#include "app/core/ui/DeviceIdFormat.h"
#include "app/session/auth/ConnPwdHash.h"
#include "app/session/controller/SessionController.h"

namespace app {

namespace {

const QString kNoticeTitle = QStringLiteral("提示");

void writeSystemClipboard(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->setText(text);
    }
}

// The connection password guards access to this machine, so it comes from the operating system's
// secure source, never from a seeded generator.
int drawSecurely() {
    return int(QRandomGenerator::system()->bounded(quint32(ThisDeviceActions::kConnPwdCount)));
}

}  // namespace

DeviceRecord ThisDeviceActions::withConnPwd(DeviceRecord device, const NewConnPwd& pwd) {
    device.connPwd = pwd.password.toStdString();
    device.cryptConnPwd =
        pwd.hash ? std::optional<std::string>(pwd.hash->toStdString()) : std::nullopt;
    return device;
}

ThisDeviceActions::ThisDeviceActions(AppController& appController, SessionController& session,
                                     ApiClient& api, Notifier& notifier,
                                     DeviceConfigStore* deviceConfig,
                                     ClipboardWriter writeClipboard, RandomSource drawRandom,
                                     int resendIntervalMs, QObject* parent)
    : Controller(parent),
      appController_(&appController),
      session_(&session),
      api_(&api),
      notifier_(&notifier),
      deviceConfig_(deviceConfig),
      writeClipboard_(writeClipboard ? std::move(writeClipboard)
                                     : ClipboardWriter(writeSystemClipboard)),
      drawRandom_(drawRandom ? std::move(drawRandom) : RandomSource(drawSecurely)) {
    resend_.setInterval(resendIntervalMs);
    QObject::connect(&resend_, &QTimer::timeout, this, [this] { sendNewestToServer(); });
}

int ThisDeviceActions::randomConnPwd() const {
    // A source that breaks its range still yields a password of three digits.
    return kLowestConnPwd + std::clamp(drawRandom_(), 0, kConnPwdCount - 1);
}

void ThisDeviceActions::copyToClipboard(const QString& text) {
    writeClipboard_(text);
    if (notifier_) {
        notifier_->showSnack(kNoticeTitle, QStringLiteral("复制成功"));
    }
}

void ThisDeviceActions::regenerateConnPwd() {
    renewConnPwd();
}

QCoro::Task<> ThisDeviceActions::renewConnPwd() {
    const QString password = QString::number(randomConnPwd());
    // From now on the host accepts only this password, whatever becomes of the write.
    if (session_) {
        session_->setConnPwd(password);
        session_->refresh();
    }
    std::optional<QString> hash = bcryptHash(password);
    if (!hash) {
        // The stored record then carries no hash rather than the old password's.
        AppLog::logger().error("connection password: the new password could not be hashed");
    }
    newest_ = NewConnPwd{newest_.generation + 1, password, std::move(hash)};
    if (writing_) {
        co_return;
    }
    co_await writeNewestConnPwd();
}

QCoro::Task<> ThisDeviceActions::writeNewestConnPwd() {
    QPointer<ThisDeviceActions> self(this);
    writing_ = true;
    while (writtenGeneration_ < newest_.generation) {
        const NewConnPwd wanted = newest_;
        const bool stored = co_await storeConnPwd(wanted);
        if (!self) {
            co_return;
        }
        if (wanted.generation != newest_.generation) {
            continue;  // a newer password came meanwhile: it is written next
        }
        writtenGeneration_ = wanted.generation;
        if (stored) {
            AppLog::logger().info("connection password: renewed and stored");
        } else {
            AppLog::logger().error("connection password: renewed but not stored");
        }
        if (notifier_) {
            notifier_->showSnack(kNoticeTitle, stored ? QStringLiteral("连接密码更新成功")
                                                      : QStringLiteral("连接密码更新失败"));
        }
        // The server learns the password now (also when the store failed: the session already
        // uses it), so that its record does not hand the old one back.
        co_await sendNewestToServer();
        if (!self) {
            co_return;
        }
        if (session_) {
            session_->refresh();
        }
    }
    writing_ = false;
}

QCoro::Task<> ThisDeviceActions::sendNewestToServer() {
    if (sending_) {
        co_return;  // the send under way goes on with the newest password
    }
    sending_ = true;
    QPointer<ThisDeviceActions> self(this);
    while (appController_ && api_ && sentGeneration_ < writtenGeneration_) {
        const quint64 generation = writtenGeneration_;
        DeviceRecord device = appController_->thisDevice();
        const std::optional<Json> answer = co_await api::updateDevice(*api_, std::move(device));
        if (!self) {
            co_return;
        }
        const bool taken = answer && answer->is_object() && answer->contains("code") &&
                           (*answer)["code"].is_number_integer() &&
                           (*answer)["code"].get<std::int64_t>() == 0;
        if (!taken) {
            AppLog::logger().warn("connection password: the server was not told; trying again");
            resend_.start();
            break;
        }
        sentGeneration_ = generation;
    }
    sending_ = false;
    if (sentGeneration_ >= writtenGeneration_) {
        resend_.stop();
    }
}

QCoro::Task<bool> ThisDeviceActions::storeConnPwd(NewConnPwd wanted) {
    QPointer<ThisDeviceActions> self(this);
    if (!appController_) {
        co_return false;
    }
    // The hash goes into the record first, so that every stored copy holds a matching pair.
    appController_->setThisDevice(withConnPwd(appController_->thisDevice(), wanted));
    co_await appController_->updateConnPwd(wanted.password);
    if (!self || !appController_ || wanted.generation != newest_.generation) {
        co_return false;
    }
    // updateConnPwd does not tell whether its store worked: the record is stored once more here
    // to learn that, as it is now (the signalling may have changed its status meanwhile) but with
    // this password, whatever replaced the record during the first store.
    const DeviceRecord device = withConnPwd(appController_->thisDevice(), wanted);
    if (!(device == appController_->thisDevice())) {
        appController_->setThisDevice(device);
    }
    if (!deviceConfig_) {
        co_return false;
    }
    DeviceConfigStore& store = *deviceConfig_;
    Json record = writeRecord(device);
    co_return co_await store.saveDeviceConfig(std::move(record));
}

void ThisDeviceActions::startService() {
    if (session_) {
        session_->hostService().start(HostService::Start::AskWhenWarned);
    }
}

void ThisDeviceActions::stopService() {
    if (session_) {
        session_->hostService().stop();
    }
}

QString ThisDeviceActions::groupDigits(const QString& deviceId) const {
    return app::groupDigits(deviceId);
}

std::unique_ptr<ThisDeviceActions> makeThisDeviceActions(AppServices& services) {
    return std::make_unique<ThisDeviceActions>(*services.appController, *services.session,
                                               *services.api, *services.notifier,
                                               services.deviceConfig);
}

}  // namespace app
