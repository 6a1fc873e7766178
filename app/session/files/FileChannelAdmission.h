// Which incoming file channels this side takes, and where their files go. A file channel lets the
// peer write onto this device, so it is taken only when this side asked for it: on the host when
// its user allows file management, on the controlling side only as the answer to a file request
// it sent itself.
#pragma once

#include <QString>
#include <QtGlobal>
#include <map>

#include "app/session/files/browse/FilePathRules.h"
#include "app/session/files/transfer/FileJobLabel.h"

namespace app {

struct FileChannelAdmission {
    bool accepted = false;
    QString refusal;       // why not, when refused
    QString targetFolder;  // where the file goes; empty: the receive folder
    // The transfer answers a request of this side: its job is in this side's list.
    bool ownsJob = false;
};

// pendingRequests: the file requests this side sent and no channel answered yet, by job id, with
// the folder each named.
FileChannelAdmission admitFileChannel(const FileJobLabel& label, bool isHost,
                                      bool fileManagementAllowed,
                                      const std::map<qint64, QString>& pendingRequests,
                                      PathStyle localStyle);

// A path the peer names for this device's files (to list, delete or send): absolute under this
// device's rules, with no "." or ".." component. The empty path (the home folder) only where
// allowEmpty.
bool isAcceptablePeerPath(const QString& path, PathStyle localStyle, bool allowEmpty = false);

}  // namespace app
