// The device detail page ("/device-detail?id="): one device of the account, renamed, given a new
// connection password (only its bcrypt hash leaves this device) or removed from the account.
// After a save or a removal the account's device list loads again and the page closes.
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <QPointer>
#include <functional>
#include <optional>

#include "app/core/json/Json.h"
#include "app/core/routing/Controller.h"

namespace app {

class ApiClient;
class Notifier;
class Router;

class DeviceDetailController : public Controller {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the /device-detail route")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString deviceId READ deviceId NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
public:
    static constexpr const char* kRoute = "/device-detail";

    // A bcrypt hash of a new password; nothing when it cannot be made.
    using HashPassword = std::function<std::optional<QString>(const QString&)>;
    // Starts loading the account's device list again.
    using ReloadList = std::function<void()>;

    // idParam is the route parameter "id". hashPassword defaults to bcrypt ("$2a$", cost 10).
    DeviceDetailController(ApiClient& api, Notifier& notifier, Router& router, QString idParam,
                           ReloadList reloadList, HashPassword hashPassword = {},
                           QObject* parent = nullptr);

    // Reads the entry ID and loads the entry (not waited for). An ID that is not a number loads
    // nothing: the fields stay empty and a save stops at the name.
    void onStart() override;

    // GET the entry; its name and device ID fill the fields, the password field stays "******".
    QCoro::Task<> load(qint64 entryId);
    // "完成": the checks, then the update (see DeviceEditRules); the result toast, and the page
    // closes.
    QCoro::Task<> saveDeviceEdit();
    Q_INVOKABLE void save();
    // The confirmed removal: the result toast, and the page closes.
    QCoro::Task<> deleteDevice();
    Q_INVOKABLE void confirmDelete();

    std::optional<qint64> deviceEntryId() const { return deviceEntryId_; }
    const QString& name() const { return name_; }
    const QString& deviceId() const { return deviceId_; }
    const QString& password() const { return password_; }
    void setName(const QString& name);
    void setPassword(const QString& password);

signals:
    void fieldsChanged();

private:
    using EntryRequest = std::function<QCoro::Task<std::optional<Json>>(qint64 entryId)>;

    // The update or removal of the entry: the result toast, the list reloaded after a success,
    // and the page closed. Without an entry ID nothing is sent and the failure is shown.
    QCoro::Task<> runEntryRequest(EntryRequest request, QString succeeded, QString failed);
    // Back only while this page is the top one.
    void closePage();

    ApiClient& api_;
    Notifier& notifier_;
    Router& router_;
    QString idParam_;
    ReloadList reloadList_;
    HashPassword hashPassword_;
    std::optional<qint64> deviceEntryId_;
    QString name_;
    QString deviceId_;
    QString password_;
    bool busy_ = false;
};

}  // namespace app
