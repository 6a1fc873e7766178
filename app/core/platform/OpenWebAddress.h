// Opens a web address in the system's browser (the URL launching plug-in).
#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

namespace telmora {
class Messenger;
}

namespace app {

// An absolute "http" or "https" address with a host. Addresses from outside (the server) name
// what the browser opens, so nothing else (files, other programs' schemes) gets through.
bool isWebAddress(const QString& address);
// The same, "https" only: what a download may be fetched from.
bool isSecureWebAddress(const QString& address);

// True when the browser was started for the address; false (logged) for an address that is not
// a web address, without a plug-in or when the launcher refused.
QCoro::Task<bool> openWebAddress(telmora::Messenger* messenger, QString address);

}  // namespace app
