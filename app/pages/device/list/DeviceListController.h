// The account's devices, shared by the connect tab's recent devices and the device list tab:
// loaded at start when signed in and again whenever a change asks for it.
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <QPointer>
#include <QVariantList>

#include "app/core/models/DeviceModels.h"
#include "app/core/routing/Controller.h"

namespace app {

class ApiClient;
class AppController;

class DeviceListController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the home page")
    Q_PROPERTY(bool hasList READ hasList NOTIFY refreshed)
    // The connect tab's rows: the first five devices.
    Q_PROPERTY(QVariantList recentRows READ recentRows NOTIFY refreshed)
public:
    static constexpr std::size_t kRecentRows = 5;

    DeviceListController(AppController& appController, ApiClient& api, QObject* parent = nullptr);

    // Loads the list when the user is signed in.
    void onStart() override;

    // GET the account's device list; an answer replaces the list, no answer keeps it.
    QCoro::Task<> loadDeviceList();

    const DeviceListResponse& deviceList() const { return deviceList_; }
    // The server has answered with a list ("data" present).
    bool hasList() const { return deviceList_.data.has_value(); }
    QVariantList recentRows() const;

private:
    QPointer<AppController> appController_;
    QPointer<ApiClient> api_;
    DeviceListResponse deviceList_;
};

}  // namespace app
