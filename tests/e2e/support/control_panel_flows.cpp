#include "tests/e2e/support/control_panel_flows.h"

#include <QStringList>

#include "tests/e2e/support/app_instance.h"
#include "tests/e2e/support/session_pair.h"

namespace e2e::control_panel {

namespace {

constexpr int kSubRailX = 130;
// The sheets sit at the window's bottom: four options 65 pixels apart, then "关闭".
constexpr int kSheetX = 640, kFirstOptionY = 428, kOptionStep = 65, kSheetCloseY = 688;

const QStringList kSizes = {"320x240", "640x480", "1280x720", "1920x1080"};
const QStringList kRates = {"8", "15", "30", "60"};

}  // namespace

bool chooseMainEntry(AppInstance& controller, int entry, const QString& logged) {
    return controller.clickUntil(kMainRailX, kFirstEntryY + entry * kEntryStep, logged);
}

bool chooseSubEntry(AppInstance& controller, int entry, const QString& logged) {
    return controller.clickUntil(kSubRailX, kFirstEntryY + entry * kEntryStep, logged);
}

bool toggleMenu(AppInstance& controller) {
    return controller.click(kMenuButtonX, kMenuButtonY);
}

bool pickSheetOption(SessionPair& pair, int option, const QString& hostLogged) {
    AppInstance& controller = pair.controller();
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!controller.click(kSheetX, kFirstOptionY + option * kOptionStep)) {
            return false;
        }
        if (pair.host().waitForOutput(hostLogged, 3000)) {
            return controller.click(kSheetX, kSheetCloseY);
        }
    }
    return false;
}

bool requestRemoteScreen(SessionPair& pair) {
    return chooseMainEntry(pair.controller(), kRemoteDesktop, QStringLiteral("requestScreen")) &&
           pair.host().waitForOutput(QStringLiteral("get requestScreen"), 20000) &&
           pair.controller().waitForOutput(QStringLiteral("onTrack"), 30000);
}

bool enterControlMode(SessionPair& pair) {
    return chooseSubEntry(pair.controller(), kObserverMode,
                          QStringLiteral("observerMode: false")) &&
           pair.host().waitForOutput(QStringLiteral("checkPermission"), 20000);
}

bool setRemoteVideo(SessionPair& pair, const QString& size, const QString& fps) {
    const int sizeOption = int(kSizes.indexOf(size));
    const int rateOption = int(kRates.indexOf(fps));
    if (sizeOption < 0 || rateOption < 0) {
        return false;
    }
    AppInstance& controller = pair.controller();
    // The sub entries only show their sheet; the host logs the command it gets.
    return controller.clickUntil(kSubRailX, kFirstEntryY + kResolution * kEntryStep,
                                 QStringLiteral("sub menu %1").arg(kResolution)) &&
           pickSheetOption(pair, sizeOption, QStringLiteral("\"videoSize\":\"%1\"").arg(size)) &&
           controller.clickUntil(kSubRailX, kFirstEntryY + kFps * kEntryStep,
                                 QStringLiteral("sub menu %1").arg(kFps)) &&
           pickSheetOption(pair, rateOption, QStringLiteral("\"videoFPS\":\"%1\"").arg(fps));
}

}  // namespace e2e::control_panel
