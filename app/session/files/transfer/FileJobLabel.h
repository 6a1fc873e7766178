// The label of a file's data channel: what the file is and where it goes. It is the first thing the
// receiving side reads from its peer, so it is read strictly.
#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "app/core/json/Json.h"

namespace app {

struct FileJobLabel {
    qint64 jobId = 0;
    QString path;  // the file's path on the sending device
    int entryType = 4;
    QString to;  // destination (folder and name) on the receiving device; empty for a quick send
    qint64 fileSize = 0;
    bool showHidden = true;
    bool isRemote = false;
    bool isQuickSendFile = false;

    friend bool operator==(const FileJobLabel&, const FileJobLabel&) = default;
};

// The label's keys in wire order: "jobId", "path", "entryType", "to", "fileSize", "showHidden",
// "isRemote", "isQuickSendFile".
Json fileJobLabelJson(const FileJobLabel& label);
// The compact JSON text of fileJobLabelJson: the channel's label.
QString fileJobLabelText(const FileJobLabel& label);

struct FileJobLabelParse {
    std::optional<FileJobLabel> label;
    QString error;  // why there is no label; empty when there is one
};

// Reads a channel label: "jobId" (integer), "isQuickSendFile" (bool), "path" and "to" (text) and
// "fileSize" (integer, not negative) are required; "entryType" (integer), "showHidden" and
// "isRemote" (bool) take their defaults when absent. A value of another kind is refused.
FileJobLabelParse parseFileJobLabel(const QString& text);

// The sending side's quick-send record: "to" (empty), "createAt", "progress" (0.0), then the
// label's remaining keys in label order.
Json quickSendRecordJson(const FileJobLabel& label, const QDateTime& createAt);
// The receiving side's transfer record: the label's keys, then "progress" (0.0) and "createAt".
Json receivedTransferRecordJson(const FileJobLabel& label, const QDateTime& createAt);

}  // namespace app
