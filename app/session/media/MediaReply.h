// The answer of one media-channel call, read as JSON.
#pragma once

#include <QString>

#include "app/core/platform/JsonVariant.h"
#include "telmora/messenger.h"

namespace app {

struct MediaReply {
    bool ok = false;
    Json value;     // the answer (null when the method answers nothing)
    QString error;  // why the call failed

    static MediaReply from(const telmora::MethodResult& result);
    explicit operator bool() const { return ok; }
};

}  // namespace app
