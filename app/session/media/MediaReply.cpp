/*
 * Converts a channel result into a reply with either a JSON value or one line of error text.
 */
#include "app/session/media/MediaReply.h"

namespace app {

MediaReply MediaReply::from(const telmora::MethodResult& result) {
    if (result.ok()) {
        return MediaReply{true, variantToJson(result.value()), {}};
    }
    const telmora::MethodError& error = result.error();
    QString text = error.code;
    // Code "busy" with message "in use" gives "busy: in use"; without a message, just "busy".
    if (!error.message.isEmpty()) {
        text += QStringLiteral(": ") + error.message;
    }
    return MediaReply{false, nullptr, text};
}

}  // namespace app
