// One file of this device, picked by the user in the file selection plug-in's dialog.
#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <optional>

namespace telmora {
class Messenger;
}

namespace app {

struct PickedFile {
    QString path;  // absolute
    QString name;
    qint64 size = 0;
};

class FilePicker {
public:
    explicit FilePicker(telmora::Messenger* messenger) : messenger_(messenger) {}

    // Opens the dialog with this title and waits for the user. Nothing when the user cancelled,
    // when there is no plug-in, or when its answer does not name a file (the last two logged).
    QCoro::Task<std::optional<PickedFile>> pickFile(QString title);

private:
    telmora::Messenger* messenger_;
};

}  // namespace app
