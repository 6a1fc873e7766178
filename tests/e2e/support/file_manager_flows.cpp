/*
 * Drives the file manager and transfer list by clicking fixed window points, so it depends on the
 * window size and the page's layout. Nearly every step goes through settledClick, which waits out
 * animations before the next step. Steps chained with && stop at the first failed one, and a true
 * result mostly says that the input was delivered, not that the page did what was wanted. The file
 * dialog is the exception: there the app's output confirms the pick.
 */
#include "tests/e2e/support/file_manager_flows.h"

#include <QThread>

#include "tests/e2e/support/app_instance.h"
#include "tests/e2e/support/control_panel_flows.h"
#include "tests/e2e/support/session_pair.h"

namespace e2e::file_manager {

namespace {

// The layer's places on a 1280 × 740 window (the page draws them at fixed sizes).
constexpr int kSideLocalX = 56, kSideRemoteX = 144, kTopRowY = 28;
constexpr int kCreateFolderX = 1204;
constexpr int kUpX = 1204, kSortX = 1248, kPathBarY = 80;
constexpr int kSortMenuX = 1200, kSortNameY = 128;
constexpr int kRowX = 500, kFirstRowY = 104, kRowHeight = 64;
constexpr int kRowMenuX = 1248, kRowMenuItemX = 1200, kRowMenuItemHeight = 48;
constexpr int kCardActionY = 696, kCardPasteX = 1168;
constexpr int kDialogOkX = 784, kDialogCancelX = 692, kDialogButtonY = 438;
constexpr int kDialogBodyX = 640, kDialogBodyY = 360;
// The transfer layer: its button, and row i's two open buttons.
constexpr int kQuickSendX = 220, kQuickSendY = 45;
constexpr int kOpenFolderX = 84, kOpenFileX = 216, kFirstTransferRowY = 126, kTransferRowStep = 73,
              kOpenButtonOffsetY = 52;
// Menus and dialogs open with an animation; a click during it can miss.
constexpr int kSettleMs = 500;

// Types the path into the open file dialog until the app logs the picked file's name: a key
// typed while the dialog is still taking the focus can be lost, and the field is then cleared
// and the path typed again.
bool pickInFileDialog(AppInstance& app, const QString& path) {
    const QString title = QStringLiteral("选择要发送的文件");
    const QString name = path.section(QLatin1Char('/'), -1);
    // The name may already be in the output from an earlier transfer, so one more occurrence than
    // now is waited for: with two logged before, the third counts.
    const int before = int(app.output().count(name));
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Selecting everything first makes the retyped path replace whatever part of it arrived in
        // the last attempt.
        if (attempt > 0 && !app.typeInWindow(title, QString(), QStringLiteral("ctrl+a"))) {
            return false;
        }
        if (!app.typeInWindow(title, path, QStringLiteral("Return"))) {
            return false;
        }
        if (app.waitForOutput(name, 5000, before + 1)) {
            return true;
        }
    }
    return false;
}

// The middle of a row in window coordinates: row 2 gives 104 + 2 * 64 + 32 = 264. The list is
// taken to be unscrolled.
int rowY(int row) {
    return kFirstRowY + row * kRowHeight + kRowHeight / 2;
}

// Pauses even after a failed click; the result tells only whether the click itself went through.
bool settledClick(AppInstance& app, int x, int y) {
    const bool clicked = app.click(x, y);
    QThread::msleep(kSettleMs);
    return clicked;
}

}  // namespace

bool open(SessionPair& pair) {
    AppInstance& controller = pair.controller();
    // The layer is opened through the main rail, so the rails can be hidden only after that.
    if (!control_panel::chooseMainEntry(controller, kFileManagerEntry,
                                        QStringLiteral("fileExplorer")) ||
        !control_panel::showMenu(controller, false)) {
        return false;
    }
    QThread::msleep(kSettleMs);
    return true;
}

bool showSide(AppInstance& controller, bool local) {
    return settledClick(controller, local ? kSideLocalX : kSideRemoteX, kTopRowY);
}

bool tapRow(AppInstance& controller, int row) {
    return settledClick(controller, kRowX, rowY(row));
}

bool longPressRow(AppInstance& controller, int row) {
    const bool pressed = controller.longPress(kRowX, rowY(row));
    QThread::msleep(kSettleMs);
    return pressed;
}

// The menu is taken to open right below its row. For row 1 and item 1, top is 168: the button is
// clicked at 200 and the item at 168 + 64 + 48 + 24 = 304.
bool rowMenu(AppInstance& controller, int row, int item) {
    const int top = kFirstRowY + row * kRowHeight;
    return settledClick(controller, kRowMenuX, top + kRowHeight / 2) &&
           settledClick(controller, kRowMenuItemX,
                        top + kRowHeight + item * kRowMenuItemHeight + kRowMenuItemHeight / 2);
}

bool goUp(AppInstance& controller) {
    return settledClick(controller, kUpX, kPathBarY);
}

bool sortByName(AppInstance& controller) {
    return settledClick(controller, kSortX, kPathBarY) &&
           settledClick(controller, kSortMenuX, kSortNameY);
}

bool paste(AppInstance& controller) {
    return settledClick(controller, kCardPasteX, kCardActionY);
}

bool confirmDelete(AppInstance& controller) {
    return settledClick(controller, kDialogOkX, kDialogButtonY);
}

// The click into the dialog's body gives its text field the focus before the name is typed. The
// dialog stays after Ok, so Cancel is what closes it.
bool createFolder(AppInstance& controller, const QString& name) {
    return settledClick(controller, kCreateFolderX, kTopRowY) &&
           settledClick(controller, kDialogBodyX, kDialogBodyY) && controller.type(name) &&
           settledClick(controller, kDialogOkX, kDialogButtonY) &&
           settledClick(controller, kDialogCancelX, kDialogButtonY);
}

bool quickSend(SessionPair& pair, const QString& path) {
    AppInstance& controller = pair.controller();
    return control_panel::chooseMainEntry(controller, kQuickSendEntry,
                                          QStringLiteral("fileTransferList")) &&
           controller.clickUntil(kQuickSendX, kQuickSendY, QStringLiteral("quickSendFile")) &&
           pickInFileDialog(controller, path);
}

// Rows are 73 apart, so the buttons of row 1 are at 126 + 73 + 52 = 251.
bool openReceived(AppInstance& app, int row, bool folder) {
    return settledClick(app, folder ? kOpenFolderX : kOpenFileX,
                        kFirstTransferRowY + row * kTransferRowStep + kOpenButtonOffsetY);
}

}  // namespace e2e::file_manager
