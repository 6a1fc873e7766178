// How a row of the transfer list reads: its title and what shows under it. A row follows the
// direction of its file, not this side's role in the call: whichever side received the file can
// open it.
#pragma once

#include <QString>

namespace app {

enum class TransferRowPart {
    Progress,     // a progress bar
    Failed,       // the transfer broke off
    Done,         // "传输完成"
    OpenButtons,  // "打开文件夹" and "打开文件"
};

// A sent row: the last component of the file's path on this device; a received row: where the
// file went.
QString transferRowTitle(bool received, const QString& path, const QString& to);

// A broken-off transfer says so whatever its progress. A finished received row offers the open
// buttons while it names where the file is; a finished sent row is done.
TransferRowPart transferRowPart(bool received, double progress, bool failed, const QString& to);

}  // namespace app
