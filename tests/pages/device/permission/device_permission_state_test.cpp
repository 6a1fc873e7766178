// The AppController's permission flags: loading them from the preferences, toggling and storing
// them, and the route of their page.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/core/device/permissions/DevicePermissions.h"
#include "app/core/logging/AppLog.h"
#include "app/core/routing/Router.h"
#include "app/core/state/AppController.h"
#include "app/pages/device/permission/DevicePermissionRoute.h"
#include "tests/support/log_capture.h"
#include "tests/support/qt_wait.h"

namespace {

using app::AppController;
using app::Json;

// The map used when nothing usable is stored. A flag that is absent counts as off, so the defaults
// list only the three that are on.
const Json kDefaults =
    Json::parse(R"({"serviceIsOpen":true,"allowScreen":true,"allowCamera":true})");

// Runs the controller without any view, on a preferences file in a temporary folder. Calling
// reopen on the same path imitates a restart of the app.
class DevicePermissionState : public ::testing::Test {
protected:
    void SetUp() override { reopen(dir.filePath("prefs.json")); }

    void reopen(const QString& path) {
        // The old controller refers to the old preferences, so it has to go before prefs is
        // replaced.
        controller.reset();
        QString error;
        prefs = app::PrefsHelper::open(path, &error);
        ASSERT_TRUE(prefs) << error.toStdString();
        controller = std::make_unique<AppController>(*prefs, nullptr);
    }

    // What the preferences file holds under "device_permission", read by a store of its own.
    std::optional<Json> storedOnDisk() const {
        QString error;
        const auto fresh = app::PrefsHelper::open(prefs->filePath(), &error);
        EXPECT_TRUE(fresh) << error.toStdString();
        return fresh ? fresh->getJson(app::prefs_keys::kDevicePermission) : std::nullopt;
    }

    void load() { tmtest::await(controller->loadDevicePermission()); }
    void toggle(const char* key) { tmtest::await(controller->toggleDevicePermission(key)); }

    // Declared so that destruction runs controller, preferences, folder: each goes before what it
    // depends on.
    QTemporaryDir dir;
    std::unique_ptr<app::PrefsHelper> prefs;
    std::unique_ptr<AppController> controller;
};

TEST_F(DevicePermissionState, BeforeLoadingNothingIsShown) {
    EXPECT_FALSE(controller->devicePermissionLoaded());
    EXPECT_FALSE(controller->devicePermission());
    EXPECT_TRUE(controller->devicePermissionMap().isEmpty());
    EXPECT_TRUE(controller->devicePermissionRows().isEmpty());
}

TEST_F(DevicePermissionState, NothingStoredLoadsTheDefaultsWithoutStoringThem) {
    // Both spies are attached before loading, since signals sent earlier would not be counted.
    QSignalSpy changed(controller.get(), &AppController::devicePermissionChanged);
    QSignalSpy refreshed(controller.get(), &AppController::refreshed);
    load();
    ASSERT_TRUE(controller->devicePermission());
    EXPECT_EQ(*controller->devicePermission(), kDefaults);
    EXPECT_TRUE(controller->devicePermissionLoaded());
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(refreshed.size(), 1);
    EXPECT_FALSE(storedOnDisk());
    const QVariantMap map = controller->devicePermissionMap();
    EXPECT_EQ(map.value("allowCamera"), QVariant(true));
    EXPECT_FALSE(map.contains("allowShell"));
}

TEST_F(DevicePermissionState, AStoredMapIsTakenAsItIs) {
    const Json stored = Json::parse(R"({"allowScreen":false,"allowShell":true,"extra":1})");
    ASSERT_TRUE(prefs->setJson(app::prefs_keys::kDevicePermission, stored));
    reopen(prefs->filePath());
    load();
    // The stored map replaces the defaults instead of being merged with them: the unknown "extra"
    // survives and allowCamera does not come back as on.
    EXPECT_EQ(*controller->devicePermission(), stored);
    // The rows follow the stored flags: service and camera are absent, so off.
    const QVariantList rows = controller->devicePermissionRows();
    // The rows come from a fixed list of flags, so there are seven whatever keys the stored map
    // has.
    ASSERT_EQ(rows.size(), 7);
    std::map<QString, bool> on;
    for (const QVariant& row : rows) {
        on[row.toMap().value("key").toString()] = row.toMap().value("on").toBool();
    }
    EXPECT_FALSE(on["serviceIsOpen"]);
    EXPECT_FALSE(on["allowCamera"]);
    EXPECT_FALSE(on["allowScreen"]);
    EXPECT_TRUE(on["allowShell"]);
}

class UnusableStoredPermission : public DevicePermissionState,
                                 public ::testing::WithParamInterface<const char*> {};

TEST_P(UnusableStoredPermission, LoadsTheDefaultsAndReportsIt) {
    // Written as raw text because one of the cases, "{broken", is not valid JSON at all; the
    // others parse but are not maps.
    ASSERT_TRUE(prefs->setString(app::prefs_keys::kDevicePermission, GetParam()));
    tmtest::LogCapture log(app::AppLog::logger());
    load();
    ASSERT_TRUE(controller->devicePermission());
    EXPECT_EQ(*controller->devicePermission(), kDefaults);
    // Asks for at least one error, as unparsable text and a value of the wrong kind need not be
    // reported in the same number of lines.
    EXPECT_GE(log.count(spdlog::level::err, "device"), 1u);
    // Loading mends nothing on disk: the stored text stays until the user changes a flag.
    EXPECT_EQ(prefs->getString(app::prefs_keys::kDevicePermission), std::string(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Texts, UnusableStoredPermission,
                         ::testing::Values("[true,false]", "\"allowShell\"", "true", "7",
                                           "{broken"));

TEST_F(DevicePermissionState, ANonMapIsLoggedAsAnErrorOfThePermissionStore) {
    ASSERT_TRUE(prefs->setJson(app::prefs_keys::kDevicePermission, Json::array({1, 2})));
    tmtest::LogCapture log(app::AppLog::logger());
    load();
    EXPECT_EQ(log.count(spdlog::level::err, "device permission"), 1u);
}

// Each toggle flips one flag and writes the full map. allowShell goes from absent to true, then
// allowCamera goes to false and back to true, giving one change signal per toggle and three in
// all.
TEST_F(DevicePermissionState, ToggleStoresTheWholeMap) {
    load();
    QSignalSpy changed(controller.get(), &AppController::devicePermissionChanged);
    toggle("allowShell");
    Json expected = kDefaults;
    expected["allowShell"] = true;
    EXPECT_EQ(*controller->devicePermission(), expected);
    EXPECT_EQ(storedOnDisk(), expected);
    EXPECT_EQ(changed.size(), 1);

    toggle("allowCamera");
    expected["allowCamera"] = false;
    EXPECT_EQ(storedOnDisk(), expected);
    toggle("allowCamera");
    expected["allowCamera"] = true;
    EXPECT_EQ(storedOnDisk(), expected);
    EXPECT_EQ(changed.size(), 3);
}

// A value that is not a boolean reads as off, so flipping "no" gives true. No defaults are added,
// because a usable map was stored.
TEST_F(DevicePermissionState, ANonBooleanStoredFlagTurnsOn) {
    ASSERT_TRUE(
        prefs->setJson(app::prefs_keys::kDevicePermission, Json::parse(R"({"allowAudio":"no"})")));
    load();
    toggle("allowAudio");
    EXPECT_EQ(storedOnDisk(), Json::parse(R"({"allowAudio":true})"));
}

// Covers both ways in, the awaited toggle and the call used by views, with a name outside the
// known flags and with an empty one. Neither may add a key to the map, emit a signal or create a
// stored entry.
TEST_F(DevicePermissionState, UnknownKeyChangesAndStoresNothing) {
    load();
    QSignalSpy changed(controller.get(), &AppController::devicePermissionChanged);
    tmtest::LogCapture log(app::AppLog::logger());
    toggle("allowEverything");
    controller->requestDevicePermissionToggle(QString());
    EXPECT_EQ(*controller->devicePermission(), kDefaults);
    EXPECT_FALSE(storedOnDisk());
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(log.count(spdlog::level::warn, "allowEverything"), 1u);
}

// A toggle with nothing loaded first takes the map that loading would have given: allowScreen is
// on in the defaults, so one toggle stores it as false beside the other two.
TEST_F(DevicePermissionState, ToggleBeforeLoadingStartsFromTheDefaults) {
    toggle("allowScreen");
    Json expected = kDefaults;
    expected["allowScreen"] = false;
    EXPECT_EQ(*controller->devicePermission(), expected);
    EXPECT_EQ(storedOnDisk(), expected);
}

// Starting from the defaults here would overwrite the user's stored choices. The file must end
// with the stored flag plus the new one, without the three default keys.
TEST_F(DevicePermissionState, ToggleBeforeLoadingKeepsWhatWasStored) {
    ASSERT_TRUE(
        prefs->setJson(app::prefs_keys::kDevicePermission, Json::parse(R"({"allowShell":true})")));
    reopen(prefs->filePath());
    toggle("allowAudio");
    EXPECT_EQ(storedOnDisk(), Json::parse(R"({"allowShell":true,"allowAudio":true})"));
}

TEST_F(DevicePermissionState, TheViewEntryTogglesAtOnce) {
    load();
    // This call returns no task to await, so the checks that follow need the flag and the file to
    // be up to date by the time it returns.
    controller->requestDevicePermissionToggle(QStringLiteral("allowFileExplorer"));
    EXPECT_TRUE(app::permissionOn(*controller->devicePermission(), "allowFileExplorer"));
    EXPECT_TRUE(storedOnDisk().has_value());
}

TEST_F(DevicePermissionState, AFailedStoreIsLoggedAndTheFlagStillChangesForThisRun) {
    // A file where the store's folder should be: the preferences cannot be written.
    ASSERT_TRUE(QDir(dir.path()).mkdir("blocked"));
    // The folder must exist while the preferences are opened. Only afterwards is it removed and
    // replaced by a file of the same name, which makes the later write fail.
    reopen(dir.filePath("blocked/prefs.json"));
    // rmdir removes only an empty folder, so this also shows that opening the preferences has not
    // created a file yet.
    ASSERT_TRUE(QDir(dir.path()).rmdir("blocked"));
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    load();
    // Capturing starts after loading, so the single expected error can only come from the toggle.
    tmtest::LogCapture log(app::AppLog::logger());
    toggle("allowShell");
    EXPECT_TRUE(app::permissionOn(*controller->devicePermission(), "allowShell"));
    EXPECT_EQ(log.count(spdlog::level::err, "device permission could not be stored"), 1u);
}

TEST_F(DevicePermissionState, RouteOpensThePageBoundToTheAppController) {
    app::ControllerRegistry registry;
    app::AppServices services;
    std::vector<app::RouteDefinition> routes{{"/home", {}, {}, {}, {}, {}},
                                             app::devicePermissionRoute(services)};
    app::Router router(registry, std::move(routes));
    // The table is built before the services are complete; the route reads them when it opens.
    services.appController = controller.get();
    router.offAllNamed("/home");
    // Attached after "/home" is in place, so the only push recorded is that of the permission
    // page.
    QSignalSpy pushed(&router, &app::Router::pushRequested);

    ASSERT_TRUE(router.toNamed("/device-permission"));
    EXPECT_EQ(router.stack(), QStringList({"/home", "/device-permission"}));
    ASSERT_EQ(pushed.size(), 1);
    // Argument 1 of the signal is the page's URL and argument 2 its initial properties, among them
    // the controller the page is bound to.
    EXPECT_EQ(pushed[0][1].toUrl(),
              QUrl("qrc:/qt/qml/Telmora/pages/device/permission/DevicePermissionPage.qml"));
    EXPECT_EQ(pushed[0][2].toMap().value("controller").value<QObject*>(), controller.get());

    router.back();
    EXPECT_EQ(router.stack(), QStringList({"/home"}));
    // The route registers nothing: its page's controller is the permanent one.
    EXPECT_FALSE(registry.isRegistered<AppController>());
    // Opening the route does not load the flags by itself, so the controller still has no rows.
    EXPECT_EQ(controller->devicePermissionRows().size(), 0);
}

}  // namespace
