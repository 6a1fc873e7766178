#include "app/pages/device/list/DeviceListController.h"

#include "app/core/api/ApiClient.h"
#include "app/core/api/Endpoints.h"
#include "app/core/logging/AppLog.h"
#include "app/core/state/AppController.h"
#include "app/pages/device/list/DeviceRowRules.h"

namespace app {

DeviceListController::DeviceListController(AppController& appController, ApiClient& api,
                                           QObject* parent)
    : Controller(parent), appController_(&appController), api_(&api) {}

void DeviceListController::onStart() {
    if (appController_ && appController_->loggedIn()) {
        loadDeviceList();
    }
}

QCoro::Task<> DeviceListController::loadDeviceList() {
    if (!api_) {
        co_return;
    }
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
    refresh();
}

QVariantList DeviceListController::recentRows() const {
    QVariantList rows;
    if (!deviceList_.data || !deviceList_.data->items || !appController_) {
        return rows;
    }
    const QString thisConnId =
        QString::fromStdString(appController_->thisDevice().connId.value_or(std::string()));
    for (const DeviceRow& row : deviceRows(*deviceList_.data->items, thisConnId, kRecentRows)) {
        rows.append(row.toVariantMap());
    }
    return rows;
}

}  // namespace app
