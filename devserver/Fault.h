// Misbehaviours the server can be told to show for an endpoint, so that a client's handling of
// each failure can be exercised: error codes in the envelope, HTTP errors, bodies that are not a
// JSON object, a connection closed without an answer, and no answer at all.
#pragma once

#include <QString>
#include <optional>

#include "devserver/HttpReply.h"

namespace devserver {

enum class Fault {
    Code7,            // code 7 with a message, no reload
    Code7Reload,      // code 7, data {"reload": true}
    Code7ReloadText,  // code 7, data {"reload": "true"} (a text, not a boolean)
    Code500,          // code 500
    Http404,          // HTTP status 404
    Http500,          // HTTP status 500
    NotJson,          // HTTP 200 with an HTML body
    JsonArray,        // HTTP 200 with a JSON array instead of an object
    Drop,             // the connection is closed without an answer
    Silence,          // no answer; the connection stays open
};

// "code7", "code7reload", "code7reloadText", "code500", "http404", "http500", "notJson",
// "jsonArray", "drop", "silence".
std::optional<Fault> parseFault(const QString& name);
QString faultName(Fault fault);

// What the server does in place of the endpoint's own answer.
HttpReply faultReply(Fault fault);

}  // namespace devserver
