// One channel call, waited for.
#pragma once

#include <optional>

#include "telmora/messenger.h"
#include "tests/support/qt_wait.h"

namespace tmtest {

// Sends one method call, then runs waitUntil until the reply callback has stored a result, so a
// test can use the channel like a plain function; without an answer, the result is a "timeout"
// failure.
inline telmora::MethodResult callAndWait(telmora::Messenger& messenger, const QString& channel,
                                         const QString& method, const QVariant& arguments = {}) {
    std::optional<telmora::MethodResult> answer;
    messenger.invokeMethod(channel, method, arguments,
                           [&](const telmora::MethodResult& r) { answer = r; });
    waitUntil([&] { return answer.has_value(); });
    return answer.value_or(telmora::MethodResult::failure("timeout"));
}

}  // namespace tmtest
