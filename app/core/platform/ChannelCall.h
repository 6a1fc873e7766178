// Calls a plug-in channel from a coroutine.
#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QVariant>

#include "telmora/messenger.h"

namespace app {

// Awaits the answer of one channel call. Always completes: a missing plug-in answers
// "not implemented", a dropped call answers "no reply".
QCoro::Task<telmora::MethodResult> callChannel(telmora::Messenger* messenger, QString channel,
                                               QString method, QVariant arguments = {});

}  // namespace app
