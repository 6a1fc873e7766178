// Registration of this device with the account server, run at each start of the home page: the
// stored record (or a new one made from the machine's values) becomes this device's record, is
// sent to the server, is replaced by the server's record and saved again, and a record with a
// device ID is then handed on to start signalling.
#pragma once

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "app/core/device/facts/DeviceInfo.h"
#include "app/core/models/DeviceModels.h"

namespace app {

class ApiClient;
class AppController;
class DeviceConfigStore;

class DeviceRegistration : public QObject {
    Q_OBJECT
public:
    // Sends one registration body; yields the answer envelope, or nothing when the request failed.
    using CreateDeviceCall = std::function<QCoro::Task<std::optional<Json>>(DeviceRecord)>;
    // Receives this device's record once it has a device ID (signalling starts with it).
    using RegisteredHook = std::function<void(const DeviceRecord&)>;

    DeviceRegistration(AppController& appController, DeviceConfigStore& store,
                       CreateDeviceCall createDevice, DeviceInfo info, RegisteredHook onRegistered,
                       QObject* parent = nullptr);

    // "/base/createDeviceByApp" through the account server's client (nothing once it is gone).
    static CreateDeviceCall throughApi(ApiClient& api);

    // The whole start step: load the stored record or make a new one, register it, then hand it
    // to onRegistered when it has a device ID. A call while a registration is running does
    // nothing.
    QCoro::Task<> setUpThisDevice();

    // One registration request for the current record. The server's record is taken (made this
    // device's record and saved) only from a success with a uuid and a device ID; any other
    // answer keeps the current record and is logged. Yields whether the server's record was
    // taken.
    QCoro::Task<bool> registerThisDevice();

    // Registers the current record again (after a start that could not reach the server) and,
    // if signalling has not been started yet and the record now has a device ID, starts it. A call
    // while a registration is running does nothing.
    QCoro::Task<> retryRegistration();

    // A setUpThisDevice or retryRegistration is waiting for the server.
    bool busy() const { return busy_; }
    // onRegistered has been called (at most once per registration object).
    bool announced() const { return announced_; }
    // The last registration request was answered with a record that was taken.
    bool registeredWithServer() const { return registeredWithServer_; }

private:
    QCoro::Task<> registerAndAnnounce();
    void announceIfReady();

    QPointer<AppController> appController_;
    DeviceConfigStore& store_;
    CreateDeviceCall createDevice_;
    DeviceInfo info_;
    RegisteredHook onRegistered_;
    bool busy_ = false;
    bool announced_ = false;
    bool registeredWithServer_ = false;
};

}  // namespace app
