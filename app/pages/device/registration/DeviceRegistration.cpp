/*
 * Runs the registration of this device as a chain of coroutines: load the stored record, publish
 * it in the AppController, send it to the server, adopt the answer, then announce the record. The
 * AppController's record is the shared state between the steps, each of which reads it again
 * rather than receiving it from the step before. One busy flag spans the whole chain, for both the
 * start and a retry. Since this object can disappear during a wait, the steps check a guarded
 * pointer before they touch members again.
 */
#include "app/pages/device/registration/DeviceRegistration.h"

#include "app/core/api/Endpoints.h"
#include "app/core/device/config/DeviceConfigStore.h"
#include "app/core/logging/AppLog.h"
#include "app/core/state/AppController.h"
#include "app/pages/device/registration/RegistrationRules.h"

namespace app {

namespace {

// Both parameters are taken by value so that they live in the coroutine's own frame and stay valid
// across the wait.
QCoro::Task<std::optional<Json>> createDeviceVia(QPointer<ApiClient> api, DeviceRecord device) {
    if (!api) {
        co_return std::nullopt;
    }
    co_return co_await api::createDevice(*api, std::move(device));
}

}  // namespace

// The store is held as a plain reference and must outlive this object, whereas the AppController
// is watched and may go away earlier.
DeviceRegistration::DeviceRegistration(AppController& appController, DeviceConfigStore& store,
                                       CreateDeviceCall createDevice, DeviceInfo info,
                                       RegisteredHook onRegistered, QObject* parent)
    : QObject(parent),
      appController_(&appController),
      store_(store),
      createDevice_(std::move(createDevice)),
      info_(std::move(info)),
      onRegistered_(std::move(onRegistered)) {}

DeviceRegistration::CreateDeviceCall DeviceRegistration::throughApi(ApiClient& api) {
    return [client = QPointer<ApiClient>(&api)](DeviceRecord device) {
        return createDeviceVia(client, std::move(device));
    };
}

QCoro::Task<> DeviceRegistration::setUpThisDevice() {
    if (busy_) {
        AppLog::logger().info("device registration already running; not started again");
        co_return;
    }
    // Set before the first wait, so that a second call made meanwhile is turned away. Each way out
    // that leaves this object alive has to clear it, or no later registration could start.
    busy_ = true;
    AppLog::logger().debug("获取权限配置");
    QPointer<DeviceRegistration> self(this);
    DeviceConfigStore& store = store_;
    const std::optional<Json> stored = co_await store.loadDeviceConfig();
    if (!self) {
        co_return;
    }
    if (!appController_) {
        busy_ = false;
        co_return;
    }
    StartingRecord start = startingRecord(stored, info_);
    if (!start.problem.empty()) {
        AppLog::logger().error("device registration: {}; starting from a new record",
                               start.problem);
    }
    if (start.fromStore) {
        AppLog::logger().debug("get deviceconfig");
    }
    // Must come before the registration, which reads its record back from the AppController. It
    // also leaves the app with a record when the server cannot be reached.
    appController_->setThisDevice(std::move(start.device));
    appController_->refresh();
    co_await registerAndAnnounce();
}

QCoro::Task<> DeviceRegistration::retryRegistration() {
    if (busy_) {
        AppLog::logger().info("device registration already running; no retry");
        co_return;
    }
    busy_ = true;
    co_await registerAndAnnounce();
}

QCoro::Task<> DeviceRegistration::registerAndAnnounce() {
    QPointer<DeviceRegistration> self(this);
    // The result is ignored on purpose of the flow below: announcing depends on the record having
    // a device ID, so a device with a stored ID is announced even when this request fails.
    co_await registerThisDevice();
    if (!self) {
        co_return;
    }
    busy_ = false;
    // Last: the hook may release this object.
    announceIfReady();
}

QCoro::Task<bool> DeviceRegistration::registerThisDevice() {
    if (!appController_) {
        co_return false;
    }
    // A copy, because the record is still needed for the log after the wait, when the
    // AppController may hold another one.
    const DeviceRecord current = appController_->thisDevice();
    AppLog::logger().debug("device uuid: {}", current.uuid.value_or("null"));
    DeviceRecord request = registrationRequest(current, info_);
    QPointer<DeviceRegistration> self(this);
    const std::optional<Json> answer = co_await createDevice_(std::move(request));
    if (!self || !appController_) {
        co_return false;
    }
    ReadResult<DeviceRecord> registered = registeredDeviceFrom(answer);
    // Describes the latest answer only: a failed retry turns it back to false after an earlier
    // success.
    registeredWithServer_ = registered.value.has_value();
    if (!registered) {
        AppLog::logger().warn("device registration: {}; keeping this device's record (ID {})",
                              registered.error, current.connId.value_or("none"));
        co_return false;
    }
    const DeviceRecord device = std::move(*registered.value);
    appController_->setThisDevice(device);
    appController_->refresh();
    DeviceConfigStore& store = store_;
    // No member is used after this wait, so the guarded pointer need not be checked again. A
    // failed save still counts as taken.
    const bool saved = co_await store.saveDeviceConfig(writeRecord(device));
    if (!saved) {
        // The device keeps the server's record for this run; the next start registers again.
        AppLog::logger().error("device registration: the server's record could not be saved");
    }
    co_return true;
}

void DeviceRegistration::announceIfReady() {
    if (announced_ || !appController_) {
        return;
    }
    const DeviceRecord device = appController_->thisDevice();
    if (!hasText(device.connId)) {
        AppLog::logger().warn(
            "device registration: this device has no device ID yet; signalling waits for a retry");
        return;
    }
    // Set before the hook runs, so that a call coming back in from the hook cannot announce twice.
    // It is set even when no hook was given.
    announced_ = true;
    if (onRegistered_) {
        onRegistered_(device);
    }
}

}  // namespace app
