#include "tests/e2e/support/control_panel_flows.h"

#include <QStringList>
#include <QThread>

#include "tests/e2e/support/app_instance.h"
#include "tests/e2e/support/session_pair.h"

namespace e2e::control_panel {

namespace {

constexpr int kSubRailX = 130;
// The sheets sit at the window's bottom (the window is 740 high): four options 65 pixels apart,
// then "关闭"; they take a moment to slide in.
constexpr int kSheetX = 640, kFirstOptionY = 448, kOptionStep = 65, kSheetCloseY = 708;
constexpr int kSheetSlideMs = 800;

const QStringList kSizes = {"320x240", "640x480", "1280x720", "1920x1080"};
const QStringList kRates = {"8", "15", "30", "60"};

}  // namespace

bool chooseMainEntry(AppInstance& controller, int entry, const QString& logged) {
    return controller.clickUntil(kMainRailX, kFirstEntryY + entry * kEntryStep, logged);
}

bool chooseSubEntry(AppInstance& controller, int entry, const QString& logged) {
    return controller.clickUntil(kSubRailX, kFirstEntryY + entry * kEntryStep, logged);
}

bool showMenu(AppInstance& controller, bool shown) {
    const QString logged =
        shown ? QStringLiteral("menuVisible: true") : QStringLiteral("menuVisible: false");
    // A click while a sheet or dialog is still closing can be lost: the log tells.
    for (int attempt = 0; attempt < 6; ++attempt) {
        const int before = int(controller.output().count(logged));
        if (!controller.click(kMenuButtonX, kMenuButtonY)) {
            return false;
        }
        if (controller.waitForOutput(logged, 1500, before + 1)) {
            return true;
        }
    }
    return false;
}

bool requestRemoteScreen(SessionPair& pair) {
    // Counted: an earlier session of the same run printed the same lines.
    const QString asked = QStringLiteral("get requestScreen");
    const QString track = QStringLiteral("onTrack");
    const int askedBefore = int(pair.host().output().count(asked));
    const int tracksBefore = int(pair.controller().output().count(track));
    return chooseMainEntry(pair.controller(), kRemoteDesktop, QStringLiteral("requestScreen")) &&
           pair.host().waitForOutput(asked, 20000, askedBefore + 1) &&
           pair.controller().waitForOutput(track, 30000, tracksBefore + 1);
}

bool enterControlMode(SessionPair& pair) {
    return chooseSubEntry(pair.controller(), kObserverMode,
                          QStringLiteral("observerMode: false")) &&
           pair.host().waitForOutput(QStringLiteral("checkPermission"), 20000);
}

namespace {

// Picks option i (0-based) of the open resolution or frame-rate sheet until the host logs the
// text, then closes the sheet.
bool pickSheetOption(SessionPair& pair, int option, const QString& hostLogged) {
    AppInstance& controller = pair.controller();
    // The sheet slides in: a click before it is in place misses it and closes it.
    QThread::msleep(kSheetSlideMs);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!controller.click(kSheetX, kFirstOptionY + option * kOptionStep)) {
            return false;
        }
        if (pair.host().waitForOutput(hostLogged, 3000)) {
            return controller.click(kSheetX, kSheetCloseY);
        }
    }
    return false;
}

// Opens a sheet from its sub entry and picks an option; the sheet is opened again when a pick
// did not reach the host (a click that missed the sheet closes it).
bool pickFromSheet(SessionPair& pair, int subEntry, int option, const QString& hostLogged) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!pair.controller().click(kSubRailX, kFirstEntryY + subEntry * kEntryStep)) {
            return false;
        }
        if (pickSheetOption(pair, option, hostLogged)) {
            return true;
        }
        pair.controller().click(kSheetX, kSheetCloseY);  // closes the sheet if it is still open
        QThread::msleep(kSheetSlideMs);
    }
    return false;
}

}  // namespace

bool setRemoteVideo(SessionPair& pair, const QString& size, const QString& fps) {
    const int sizeOption = int(kSizes.indexOf(size));
    const int rateOption = int(kRates.indexOf(fps));
    if (sizeOption < 0 || rateOption < 0) {
        return false;
    }
    // The host logs the command it gets.
    return pickFromSheet(pair, kResolution, sizeOption,
                         QStringLiteral("\"videoSize\":\"%1\"").arg(size)) &&
           pickFromSheet(pair, kFps, rateOption, QStringLiteral("\"videoFPS\":\"%1\"").arg(fps));
}

}  // namespace e2e::control_panel
