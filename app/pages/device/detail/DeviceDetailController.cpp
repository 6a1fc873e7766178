/*
 * Loads one device entry into editable fields and sends its update or removal. onStart() parses
 * the route's ID, and both actions later depend on that parsed value. save() and confirmDelete()
 * start coroutines without waiting for them, and the two paths meet in runEntryRequest(), which
 * sends the request, shows the result, reloads the list and closes the page. busy_ is shared by
 * both paths, so a save and a removal cannot overlap. What must happen after the page is gone
 * works on local copies, not on members.
 */
#include "app/pages/device/detail/DeviceDetailController.h"

#include "app/core/api/Endpoints.h"
#include "app/core/logging/AppLog.h"
#include "app/core/models/DeviceModels.h"
#include "app/core/routing/Router.h"
#include "app/core/services/Notifier.h"
#include "app/pages/device/detail/DeviceEditRules.h"
#include "app/session/auth/ConnPwdHash.h"

namespace app {

namespace {

std::optional<QString> bcryptOf(const QString& password) {
    return bcryptHash(password);
}

// The whole text must be a decimal number that fits 64 bits: "42" gives 42, while "42x" and an
// empty text give nothing.
std::optional<qint64> entryIdFrom(const QString& text) {
    bool ok = false;
    const qint64 id = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

}  // namespace

// An empty hashPassword is replaced by bcryptOf, so saveDeviceEdit() can call hashPassword_
// without testing it. The password starts as the placeholder, so a save that only renames the
// device sends no new hash.
DeviceDetailController::DeviceDetailController(ApiClient& api, Notifier& notifier, Router& router,
                                               QString idParam, ReloadList reloadList,
                                               HashPassword hashPassword, QObject* parent)
    : Controller(parent),
      api_(api),
      notifier_(notifier),
      router_(router),
      idParam_(std::move(idParam)),
      reloadList_(std::move(reloadList)),
      hashPassword_(hashPassword ? std::move(hashPassword) : HashPassword(bcryptOf)),
      password_(QString::fromLatin1(kUnchangedConnPwd)) {}

void DeviceDetailController::onStart() {
    deviceEntryId_ = entryIdFrom(idParam_);
    if (!deviceEntryId_) {
        AppLog::logger().warn("device detail: the entry ID \"{}\" is not a number",
                              idParam_.toStdString());
        return;
    }
    AppLog::logger().debug("deviceId{}", *deviceEntryId_);
    load(*deviceEntryId_);
}

void DeviceDetailController::setName(const QString& name) {
    if (name_ != name) {
        name_ = name;
        emit fieldsChanged();
    }
}

void DeviceDetailController::setPassword(const QString& password) {
    if (password_ != password) {
        password_ = password;
        emit fieldsChanged();
    }
}

QCoro::Task<> DeviceDetailController::load(qint64 entryId) {
    QPointer<DeviceDetailController> self(this);
    const std::optional<Json> answer = co_await api::findMyDevice(api_, entryId);
    if (!self || !answer) {
        co_return;
    }
    ReadResult<MyDeviceDetailResponse> detail = readRecord<MyDeviceDetailResponse>(*answer);
    if (!detail) {
        AppLog::logger().warn("device detail: {}", detail.error);
        co_return;
    }
    // A readable answer without an entry is no error: both fields are then set to empty. An
    // unreadable one has already returned above and leaves them as they were.
    std::optional<MyDeviceDetail> entry;
    if (detail.value->data && detail.value->data->remyDevice) {
        entry = detail.value->data->remyDevice;
    }
    // The members are set directly, not through setName(), so that one signal covers both fields.
    name_ = QString::fromStdString(entry ? entry->name.value_or(std::string()) : std::string());
    deviceId_ =
        QString::fromStdString(entry ? entry->connId.value_or(std::string()) : std::string());
    emit fieldsChanged();
}

void DeviceDetailController::save() {
    saveDeviceEdit();
}

QCoro::Task<> DeviceDetailController::saveDeviceEdit() {
    if (busy_) {
        co_return;
    }
    const DeviceEditCheck check = checkDeviceEdit(name_, password_);
    if (!check.accepted()) {
        notifier_.showInfoToast(check.message);
        if (check.refused == DeviceEditCheck::Field::Name) {
            setName(QString());
        } else {
            setPassword(QString());
        }
        co_return;
    }
    QString cryptConnPwd;
    // The untouched placeholder has passed the length check, with 6 characters in the range 1 to
    // 20, and is sorted out only here. cryptConnPwd then stays empty; otherwise the typed text is
    // hashed and only the hash is handed on.
    if (!keepsConnPwd(password_)) {
        const std::optional<QString> hash = hashPassword_(password_);
        if (!hash) {
            // An empty hash would tell the server to keep the old password while the user was
            // told the new one is set.
            notifier_.showInfoToast(QStringLiteral("连接密码填写不规范"));
            setPassword(QString());
            co_return;
        }
        cryptConnPwd = *hash;
    }
    // Each step is its own statement: temporaries inside a co_await expression are not safe with
    // this compiler.
    EntryRequest update = [this, name = name_, cryptConnPwd](qint64 entryId) {
        return api::updateMyDevice(api_, entryId, name, cryptConnPwd);
    };
    auto updating = runEntryRequest(std::move(update), QStringLiteral("修改成功!"),
                                    QStringLiteral("修改失败!"));
    co_await std::move(updating);
}

void DeviceDetailController::confirmDelete() {
    deleteDevice();
}

QCoro::Task<> DeviceDetailController::deleteDevice() {
    if (busy_) {
        co_return;
    }
    co_await runEntryRequest([this](qint64 entryId) { return api::deleteMyDevice(api_, entryId); },
                             QStringLiteral("操作成功!"), QStringLiteral("操作失败!"));
}

QCoro::Task<> DeviceDetailController::runEntryRequest(EntryRequest request, QString succeeded,
                                                      QString failed) {
    if (!deviceEntryId_) {
        notifier_.showResultToast(failed);
        closePage();
        co_return;
    }
    // The callers test busy_ and nothing suspends between their test and this line, so a second
    // tap cannot slip through. The return above happens before the flag is raised and so has
    // nothing to reset.
    busy_ = true;
    QPointer<DeviceDetailController> self(this);
    // Copied out of the controller before the wait: the toast and the list reload must still work
    // when the page was closed meanwhile. The notifier is held by reference, so it has to outlive
    // the request.
    ReloadList reloadList = reloadList_;
    Notifier& notifier = notifier_;
    // Called before the first suspension, while the controller that the callers' lambdas capture
    // as this still exists.
    auto requesting = request(*deviceEntryId_);
    const std::optional<Json> answer = co_await std::move(requesting);
    const ActionOutcome outcome = actionOutcome(answer, succeeded, failed);
    notifier.showResultToast(outcome.text);
    if (outcome.succeeded && reloadList) {
        reloadList();
    }
    if (self) {
        // Released even though the page is about to close: closePage() leaves it open when another
        // page is on top, and the user can then return to it and save again.
        busy_ = false;
        closePage();
    }
}

void DeviceDetailController::closePage() {
    // A page opened on top meanwhile (the login page of a reload answer) must not be the one
    // that closes.
    if (router_.currentRoute() == QLatin1String(kRoute)) {
        router_.back();
    }
}

}  // namespace app
