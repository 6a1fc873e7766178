// Steps on the file manager layer and the transfer list of a connected controller's window
// (1280 × 740), by their window points. The menu rails are hidden first: they lie over the
// layer's left edge.
#pragma once

#include <QString>

namespace e2e {

class AppInstance;
class SessionPair;

namespace file_manager {

// Main rail entries on the controlling side (both roles have 快捷发送文件 at its place there).
inline constexpr int kQuickSendEntry = 4;
inline constexpr int kFileManagerEntry = 5;
inline constexpr int kHostQuickSendEntry = 2;

// Opens the file manager layer and hides the menu rails; the local pane shows the home folder.
bool open(SessionPair& pair);
// The side switch: 本地 (true) or 远程 (false).
bool showSide(AppInstance& controller, bool local);
// Row i of the shown pane (0 = the first entry).
bool tapRow(AppInstance& controller, int row);
bool longPressRow(AppInstance& controller, int row);
// The row's own menu, then "删除" (0) or "多选" (1).
bool rowMenu(AppInstance& controller, int row, int item);
bool goUp(AppInstance& controller);
// The sort menu's "Name": the peer's listings come in the peer's own order until one is picked.
bool sortByName(AppInstance& controller);
// The status card's paste action (the card offers "粘贴").
bool paste(AppInstance& controller);
// "Ok" of the delete question.
bool confirmDelete(AppInstance& controller);
// Creates a folder of that name in the local pane's folder through the dialog, then closes it.
bool createFolder(AppInstance& controller, const QString& name);

// Opens the transfer list layer (the rails stay) and picks the file through the file dialog.
bool quickSend(SessionPair& pair, const QString& path);
// The "打开文件" (or "打开文件夹") button of the transfer list's row on the given side.
bool openReceived(AppInstance& app, int row, bool folder);

}  // namespace file_manager
}  // namespace e2e
