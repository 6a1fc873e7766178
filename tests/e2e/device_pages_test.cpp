// The account's devices in the running programs: a session puts the host on the controller's
// device list, online; one tap on its row connects again; the detail page renames it, gives it a
// new connection password and removes it; the use-record page lists what the sessions did.
#include <gtest/gtest.h>

#include <crypt.h>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "tests/e2e/support/control_panel_flows.h"
#include "tests/e2e/support/eventually.h"
#include "tests/e2e/support/session_pair.h"
#include "tests/e2e/support/virtual_display.h"

namespace {

using e2e::eventually;
using nlohmann::json;
namespace control_panel = e2e::control_panel;

// Window points of the 1280 × 740 main window. The rail's tabs are 85 pixels apart from 连接 at
// y 55 (HomePage.qml: 16 of top margin, 8 of spacing, items of 77): 设备 is the third, 我的 the
// fourth; the tab pages start right of the 88-pixel rail and its 1-pixel divider.
constexpr int kDevicesTabX = 44, kDevicesTabY = 225;
constexpr int kMineTabX = 44, kMineTabY = 310;
// DeviceListView.qml: under the 53-pixel app bar the cards (104 high) sit 10 pixels inside their
// slots, one slot per row; "查看" closes the card's right end. Offsets below are from a card's top.
constexpr int kFirstCardTop = 63, kRowStep = 124;
constexpr int kRowTapX = 400, kRowTapDy = 45;  // on the ID text, clear of "查看"
constexpr int kDetailsX = 1220, kDetailsDy = 52;
// The online mark "[在线]": the first text line, right of the 40-pixel platform picture.
constexpr int kMarkLeft = 160, kMarkRight = 215, kMarkTopDy = 8, kMarkBottomDy = 30;
// DeviceDetailPage.qml: the form rows (56 high) start 60 down, under the app bar and 12 of
// margin; the fields start right of the 80-pixel labels; "完成" closes the app bar; 删除此设备 sits
// 24 below the rows.
constexpr int kNameFieldX = 600, kNameFieldY = 88;
constexpr int kPasswordFieldX = 600, kPasswordFieldY = 200;
constexpr int kSaveX = 1250, kSaveY = 26;
constexpr int kDeleteX = 640, kDeleteY = 276;
// DeleteDeviceDialog.qml, centred in the window: "确定" is the right-hand button of its footer.
constexpr int kDeleteConfirmX = 687, kDeleteConfirmY = 427;
// MineView.qml: 使用记录 is the first entry of the card "常用功能".
constexpr int kUseRecordsX = 640, kUseRecordsY = 230;
// The app bar's back button.
constexpr int kBackX = 24, kBackY = 26;
// Under the function menu's main rail: the controller's hang-up button.
constexpr int kRailHangupX = 42, kRailHangupY = 624;

const QString kConnected = QStringLiteral("========== connected ===========");
const QString kHangup = QStringLiteral("] [debug] hangup");

// A picture of the whole X screen of the display.
QImage snapshot(const QString& display) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("screen.png"));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TM_E2E_SNAPSHOT_PATH), {file});
    if (!program.waitForFinished(20000) || program.exitCode() != 0) {
        return {};
    }
    return QImage(file);
}

// How many pixels of the mark's green (#38BA64, with the edges text rendering blends) the area
// holds.
int greenPixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y) {
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.green() > 120 && c.green() > c.red() + 50 && c.green() > c.blue() + 40) {
                ++count;
            }
        }
    }
    return count;
}

class DevicePages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pair.start()) << pair.lastError().toStdString();
        token = pair.server().signIn(QLatin1String(e2e::SessionPair::kPhone),
                                     QLatin1String(e2e::SessionPair::kPassword));
        ASSERT_FALSE(token.empty());
    }

    e2e::AppInstance& controller() { return pair.controller(); }

    // The controller's main window as it is on the screen now: window points of the constants
    // above are pixels of this picture.
    QImage controllerWindow() {
        const std::optional<QString> window = controller().waitForWindow();
        if (!window) {
            return {};
        }
        const std::optional<QString> geometry =
            e2e::xdotool(pair.controllerDisplay().display(),
                         {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), *window});
        if (!geometry) {
            return {};
        }
        QMap<QString, int> values;
        for (const QString& line : geometry->split(QLatin1Char('\n'))) {
            values.insert(line.section(QLatin1Char('='), 0, 0),
                          line.section(QLatin1Char('='), 1).toInt());
        }
        return snapshot(pair.controllerDisplay().display())
            .copy(values.value("X"), values.value("Y"), values.value("WIDTH"),
                  values.value("HEIGHT"));
    }
    e2e::AppInstance& host() { return pair.host(); }

    // The account's entries as the server holds them, in its order.
    json serverEntries() {
        const auto answer = pair.server().sendAs(
            token, "GET", QStringLiteral("/api/myDevice/getMyDeviceListByApp"), nullptr);
        if (!answer || !(*answer)["data"].is_object() || !(*answer)["data"]["items"].is_array()) {
            return json::array();
        }
        return (*answer)["data"]["items"];
    }
    std::optional<std::size_t> rowOf(const std::string& connId) {
        const json entries = serverEntries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].value("connId", json()) == connId) {
                return i;
            }
        }
        return std::nullopt;
    }
    json serverEntry(const std::string& connId) {
        for (const json& entry : serverEntries()) {
            if (entry.value("connId", json()) == connId) {
                return entry;
            }
        }
        return nullptr;
    }

    json serverUseRecords() {
        const auto answer = pair.server().sendAs(
            token, "GET", QStringLiteral("/api/useRecord/getMyUseRecordList?page=1&pageSize=100"),
            nullptr);
        if (!answer || !(*answer)["data"].is_object() || !(*answer)["data"]["items"].is_array()) {
            return json::array();
        }
        return (*answer)["data"]["items"];
    }

    // The data of every "auth" the server relayed, oldest first.
    std::vector<json> relayedAuths() {
        std::vector<json> auths;
        const json frames =
            pair.server().hook("GET", "/__test/signal/messages").value_or(json::array());
        for (const json& frame : frames) {
            if (frame.value("type", json()) == "auth" &&
                frame.value("result", json()) == "relayed") {
                auths.push_back(frame["data"]);
            }
        }
        return auths;
    }

    // The controller's own device ID: the other device online with the server.
    std::string controllerId() {
        const json connections =
            pair.server().hook("GET", "/__test/signal/connections").value_or(json());
        if (connections.contains("bound") && connections["bound"].is_object()) {
            for (const auto& [id, value] : connections["bound"].items()) {
                if (id != pair.hostId()) {
                    return id;
                }
            }
        }
        return {};
    }

    int count(e2e::AppInstance& app, const QString& text) { return int(app.output().count(text)); }
    QString listLine(std::size_t devices) {
        return QStringLiteral("device list: %1 devices").arg(devices);
    }

    // The controller hangs up from its function menu; both sides end the session.
    void hangUp() {
        const int hostBefore = count(host(), kHangup);
        const int controllerBefore = count(controller(), kHangup);
        ASSERT_TRUE(control_panel::showMenu(controller(), true));
        ASSERT_TRUE(controller().clickUntil(kRailHangupX, kRailHangupY, kHangup));
        ASSERT_TRUE(host().waitForOutput(kHangup, 20000, hostBefore + 1))
            << host().output().right(3000).toStdString();
        ASSERT_TRUE(controller().waitForOutput(kHangup, 20000, controllerBefore + 1));
    }

    void openDevicesTab() {
        ASSERT_TRUE(controller().clickUntil(kDevicesTabX, kDevicesTabY, "home tab 2"))
            << controller().output().right(3000).toStdString();
        QThread::msleep(300);
    }

    static int rowY(std::size_t row, int dy) { return kFirstCardTop + int(row) * kRowStep + dy; }

    // A session through the connect tab, ended again: the host is now on the account.
    void sessionBindingTheHost() {
        const int lists = count(controller(), listLine(2));
        ASSERT_TRUE(pair.connect()) << pair.lastError().toStdString();
        ASSERT_TRUE(controller().waitForOutput(listLine(2), 20000, lists + 1))
            << controller().output().right(3000).toStdString();
        hangUp();
    }

    e2e::SessionPair pair;
    std::string token;
};

TEST_F(DevicePages, ASessionPutsTheHostOnTheListOnlineAndOneTapConnectsAgain) {
    // Signed in, but nothing bound to the account yet.
    ASSERT_TRUE(controller().waitForOutput(listLine(0))) << controller().output().toStdString();
    ASSERT_TRUE(serverEntries().empty());

    sessionBindingTheHost();
    // The account now holds both sides, each online as it registered.
    const json hostEntry = serverEntry(pair.hostId());
    const json ownEntry = serverEntry(controllerId());
    ASSERT_TRUE(hostEntry.is_object()) << serverEntries().dump();
    ASSERT_TRUE(ownEntry.is_object()) << serverEntries().dump();
    EXPECT_EQ(hostEntry["role"], "called");
    EXPECT_EQ(ownEntry["role"], "calling");
    EXPECT_EQ(hostEntry["Device"]["status"], 1);
    EXPECT_EQ(ownEntry["Device"]["status"], 1);

    // The 设备 tab shows both rows with the online mark, without a restart.
    openDevicesTab();
    const std::optional<std::size_t> hostRow = rowOf(pair.hostId());
    ASSERT_TRUE(hostRow);
    const QImage screen = controllerWindow();
    ASSERT_FALSE(screen.isNull());
    for (std::size_t row : {std::size_t(0), std::size_t(1)}) {
        EXPECT_GT(greenPixels(screen, QRect(QPoint(kMarkLeft, rowY(row, kMarkTopDy)),
                                            QPoint(kMarkRight, rowY(row, kMarkBottomDy)))),
                  20)
            << "no online mark on row " << row;
    }

    // One tap on the host's row connects with the hash the account holds, not with the password
    // the connect tab still shows (that would be a hash of its own salt).
    const std::size_t authsBefore = relayedAuths().size();
    const int connectedBefore = count(controller(), kConnected);
    const int hostConnectedBefore = count(host(), kConnected);
    ASSERT_TRUE(
        controller().clickUntil(kRowTapX, rowY(*hostRow, kRowTapDy), "connectPeer", 4, 5000))
        << controller().output().right(3000).toStdString();
    ASSERT_TRUE(controller().waitForOutput(kConnected, 30000, connectedBefore + 1))
        << controller().output().right(3000).toStdString();
    ASSERT_TRUE(host().waitForOutput(kConnected, 30000, hostConnectedBefore + 1))
        << host().output().right(3000).toStdString();
    const std::vector<json> auths = relayedAuths();
    ASSERT_EQ(auths.size(), authsBefore + 1);
    EXPECT_EQ(auths.back()["to"], pair.hostId());
    EXPECT_EQ(auths.back()["cryptConnPwd"], hostEntry["cryptConnPwd"]);
    hangUp();
}

TEST_F(DevicePages, TheDetailPageRenamesSetsAPasswordHashAndRemovesTheHost) {
    sessionBindingTheHost();
    openDevicesTab();
    const std::optional<std::size_t> hostRow = rowOf(pair.hostId());
    ASSERT_TRUE(hostRow);
    const json before = serverEntry(pair.hostId());
    const std::string entryId = std::to_string(before["ID"].get<long long>());
    const QString detailRoute = QStringLiteral("deviceId%1").arg(QString::fromStdString(entryId));

    // 查看 opens the host's entry; its name and ID come from the server.
    const int answers = count(controller(), QStringLiteral("\"remyDevice\""));
    ASSERT_TRUE(controller().clickUntil(kDetailsX, rowY(*hostRow, kDetailsDy), detailRoute))
        << controller().output().right(3000).toStdString();
    ASSERT_TRUE(controller().waitForOutput(QStringLiteral("\"remyDevice\""), 20000, answers + 1));
    QThread::msleep(800);  // the page slides in

    // A new name and a new password; 完成 sends the name and only a hash of the password.
    const int lists = count(controller(), listLine(2));
    ASSERT_TRUE(controller().click(kNameFieldX, kNameFieldY));
    ASSERT_TRUE(controller().pressKey(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(controller().type(QStringLiteral("study-pc")));
    ASSERT_TRUE(controller().click(kPasswordFieldX, kPasswordFieldY));
    ASSERT_TRUE(controller().pressKey(QStringLiteral("ctrl+a")));
    ASSERT_TRUE(controller().type(QStringLiteral("4321")));
    ASSERT_TRUE(controller().clickUntil(kSaveX, kSaveY, "updateMyDeviceByApp"))
        << controller().output().right(3000).toStdString();
    json after;
    ASSERT_TRUE(eventually([&] {
        after = serverEntry(pair.hostId());
        return after.is_object() && after["name"] == "study-pc";
    })) << serverEntries().dump();
    ASSERT_TRUE(after["cryptConnPwd"].is_string());
    const std::string hash = after["cryptConnPwd"].get<std::string>();
    EXPECT_EQ(hash.rfind("$2a$10$", 0), 0u) << hash;
    EXPECT_NE(hash, before["cryptConnPwd"]);
    struct crypt_data scratch {};
    const char* check = crypt_r("4321", hash.c_str(), &scratch);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(std::string(check), hash) << "the hash is not the one of the password typed";
    EXPECT_EQ(after["connId"], pair.hostId()) << "the read-only ID changed";
    // The password itself never left the controller.
    const json requests = pair.server().hook("GET", "/__test/requests").value_or(json::array());
    for (const json& request : requests) {
        EXPECT_EQ(request.value("body", "").find("4321"), std::string::npos)
            << request.value("path", "");
    }
    // The list reloads and the page closes back onto it.
    ASSERT_TRUE(controller().waitForOutput(listLine(2), 20000, lists + 1));
    QThread::msleep(800);

    // 查看 again, 删除此设备, 确定: the entry leaves the account and the list.
    ASSERT_TRUE(controller().clickUntil(kDetailsX, rowY(*hostRow, kDetailsDy), detailRoute))
        << controller().output().right(3000).toStdString();
    QThread::msleep(800);
    ASSERT_TRUE(controller().click(kDeleteX, kDeleteY));
    QThread::msleep(500);
    ASSERT_TRUE(controller().clickUntil(kDeleteConfirmX, kDeleteConfirmY, "deleteMyDeviceByApp"))
        << controller().output().right(3000).toStdString();
    ASSERT_TRUE(controller().waitForOutput(listLine(1), 20000))
        << controller().output().right(3000).toStdString();
    EXPECT_TRUE(serverEntry(pair.hostId()).is_null()) << serverEntries().dump();
    EXPECT_TRUE(serverEntry(controllerId()).is_object()) << "the other entry went too";
}

TEST_F(DevicePages, UseRecordsShowWhatTheServerHoldsUpToTen) {
    // A session in which the controller asks for the host's screen.
    ASSERT_TRUE(pair.connect()) << pair.lastError().toStdString();
    ASSERT_TRUE(control_panel::chooseMainEntry(controller(), control_panel::kRemoteDesktop,
                                               "requestScreen"));
    hangUp();
    json records;
    ASSERT_TRUE(eventually([&] {
        records = serverUseRecords();
        return !records.empty();
    }));
    bool screenRecorded = false;
    for (const json& record : records) {
        screenRecorded = screenRecorded || (record["module"] == "requestScreen" &&
                                            record["fromConnId"] == controllerId() &&
                                            record["toConnId"] == pair.hostId());
    }
    EXPECT_TRUE(screenRecorded) << records.dump();

    // 我的 → 使用记录: every record the server holds is a row.
    const auto openRecords = [&](std::size_t shown) -> ::testing::AssertionResult {
        const QString line = QStringLiteral("use records: %1 shown").arg(shown);
        const int before = count(controller(), line);
        if (!controller().clickUntil(kMineTabX, kMineTabY, "home tab 3") ||
            !(QThread::msleep(300), true) ||
            !controller().clickUntil(kUseRecordsX, kUseRecordsY, "route push /use-records") ||
            !controller().waitForOutput(line, 20000, before + 1)) {
            return ::testing::AssertionFailure() << "no \"" << line.toStdString() << "\"\n"
                                                 << controller().output().right(3000).toStdString();
        }
        return ::testing::AssertionSuccess();
    };
    ASSERT_TRUE(openRecords(records.size()));
    QThread::msleep(800);

    // More than a page on the server: the first ten are shown.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(pair.server().sendAs(token, "POST",
                                         QStringLiteral("/api/useRecord/createMyUseRecord"),
                                         {{"fromConnId", controllerId()},
                                          {"toConnId", pair.hostId()},
                                          {"module", "chat"},
                                          {"note", ""},
                                          {"status", 1}}));
    }
    ASSERT_GT(serverUseRecords().size(), 10u);
    ASSERT_TRUE(controller().click(kBackX, kBackY));
    QThread::msleep(800);  // the page slides out
    EXPECT_TRUE(openRecords(10));
}

}  // namespace
