// The account's devices, shared by the connect tab's recent devices and the device list tab:
// loaded at start when signed in and again whenever a change asks for it (a sign-in, a device
// bound after a session, a detail page's save or removal).
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <QPointer>
#include <QVariantList>
#include <functional>

#include "app/core/models/DeviceModels.h"
#include "app/core/routing/Controller.h"
#include "app/pages/device/list/RelativeTime.h"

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
    // The device list page's rows: every device, in the server's order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY refreshed)
    // The row last tapped for a connection; its progress bar shows the connection's progress.
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY refreshed)
    Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY loggedInChanged)
public:
    static constexpr std::size_t kRecentRows = 5;

    // Starts a connection to a device of the list with the hash the account keeps for it.
    using ConnectSink = std::function<void(const QString& peerId, const QString& storedHash)>;

    DeviceListController(AppController& appController, ApiClient& api, ConnectSink connect = {},
                         NowClock now = systemClock(), QObject* parent = nullptr);

    // Loads the list when the user is signed in, and again at each later sign-in.
    void onStart() override;

    // GET the account's device list; an answer replaces the list, no answer keeps it.
    QCoro::Task<> loadDeviceList();
    // The views' and the other pages' entry to loadDeviceList: starts it and returns at once.
    Q_INVOKABLE void reload();

    // A tap on a row of the list page: this device's own row does nothing; another row becomes
    // the selected one and its device is connected to, without a typed password.
    Q_INVOKABLE void connectToRow(int index);

    const DeviceListResponse& deviceList() const { return deviceList_; }
    // The server has answered with a list ("data" present).
    bool hasList() const { return deviceList_.data.has_value(); }
    QVariantList recentRows() const;
    QVariantList rows() const;
    int selectedIndex() const { return selectedIndex_; }
    bool loggedIn() const;

signals:
    void loggedInChanged();

private:
    QVariantList rowsUpTo(std::size_t limit) const;
    QString thisConnId() const;

    QPointer<AppController> appController_;
    QPointer<ApiClient> api_;
    ConnectSink connect_;
    NowClock now_;
    DeviceListResponse deviceList_;
    int selectedIndex_ = 0;
};

}  // namespace app
