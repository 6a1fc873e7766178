/*
 * Fetches the account's device list through the API, keeps the last answer that could be read, and
 * turns it into row maps when the views ask for them. The start, a sign-in and a call to reload
 * all end in loadDeviceList, which replaces the stored list and then calls refresh. Rows are not
 * cached: this device's ID and the clock are read anew for each request, so a row's mark and age
 * text can change without a new load.
 */
#include "app/pages/device/list/DeviceListController.h"

#include <limits>

#include "app/core/api/ApiClient.h"
#include "app/core/api/Endpoints.h"
#include "app/core/logging/AppLog.h"
#include "app/core/state/AppController.h"
#include "app/pages/device/list/DeviceRowRules.h"

namespace app {

DeviceListController::DeviceListController(AppController& appController, ApiClient& api,
                                           ConnectSink connect, NowClock now, QObject* parent)
    : Controller(parent),
      appController_(&appController),
      api_(&api),
      connect_(std::move(connect)),
      now_(now ? std::move(now) : systemClock()) {
    QObject::connect(&appController, &AppController::loggedInChanged, this, [this] {
        emit loggedInChanged();
        // A new account has its own devices; a sign-out keeps the last list (the views then
        // offer the sign-in instead).
        if (loggedIn()) {
            reload();
        }
    });
}

void DeviceListController::onStart() {
    if (loggedIn()) {
        reload();
    }
}

bool DeviceListController::loggedIn() const {
    return appController_ && appController_->loggedIn();
}

void DeviceListController::reload() {
    // A QCoro task starts at once and goes on after its handle is dropped, so the load runs to its
    // first wait here and finishes later.
    loadDeviceList();
}

QCoro::Task<> DeviceListController::loadDeviceList() {
    if (!api_) {
        co_return;
    }
    // The controller may be destroyed during the request, so no member may be touched after the
    // wait until this pointer has been checked.
    QPointer<DeviceListController> self(this);
    const std::optional<Json> answer = co_await api::getMyDeviceList(*api_);
    if (!self || !answer) {
        co_return;
    }
    ReadResult<DeviceListResponse> list = readRecord<DeviceListResponse>(*answer);
    if (!list) {
        AppLog::logger().warn("device list: {}", list.error);
        co_return;
    }
    deviceList_ = std::move(*list.value);
    AppLog::logger().debug("device list: {} devices", deviceList_.data && deviceList_.data->items
                                                          ? deviceList_.data->items->size()
                                                          : 0);
    refresh();
}

void DeviceListController::connectToRow(int index) {
    if (!deviceList_.data || !deviceList_.data->items || index < 0 ||
        std::size_t(index) >= deviceList_.data->items->size()) {
        return;
    }
    // The row is rebuilt from the stored list by position. Both row properties start at entry 0 in
    // the same order, so index 3 names the same device in either.
    const DeviceRow row =
        deviceRowFor((*deviceList_.data->items)[std::size_t(index)], thisConnId(), now_());
    if (row.thisDevice) {
        return;
    }
    selectedIndex_ = index;
    refresh();
    if (connect_) {
        connect_(row.connId, row.cryptConnPwd);
    }
}

QString DeviceListController::thisConnId() const {
    return appController_
               ? QString::fromStdString(appController_->thisDevice().connId.value_or(std::string()))
               : QString();
}

QVariantList DeviceListController::rowsUpTo(std::size_t limit) const {
    QVariantList rows;
    if (!deviceList_.data || !deviceList_.data->items || !appController_) {
        return rows;
    }
    for (const DeviceRow& row : deviceRows(*deviceList_.data->items, thisConnId(), limit, now_())) {
        rows.append(row.toVariantMap());
    }
    return rows;
}

QVariantList DeviceListController::recentRows() const {
    return rowsUpTo(kRecentRows);
}

QVariantList DeviceListController::rows() const {
    // With the largest possible limit, the list's own size ends the loop in deviceRows.
    return rowsUpTo(std::numeric_limits<std::size_t>::max());
}

}  // namespace app
