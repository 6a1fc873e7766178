// Hands a path of this device to the desktop, which opens the file with its default application
// or shows the folder (the URL launching plug-in).
#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

namespace telmora {
class Messenger;
}

namespace app {

// With folder, the folder that holds path is opened instead. True when the desktop's opener was
// started; false (logged) for an empty path, without a plug-in or when it refused.
QCoro::Task<bool> openWithSystem(telmora::Messenger* messenger, QString path, bool folder = false);

// What is opened for path: path itself, or with folder the folder that holds it (a root holds
// itself). Empty for an empty path.
QString pathToOpen(const QString& path, bool folder);

}  // namespace app
