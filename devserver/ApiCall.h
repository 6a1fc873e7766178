// One API request as an endpoint handler sees it.
#pragma once

#include "devserver/HttpRequest.h"
#include "devserver/Json.h"

namespace devserver {

struct ApiCall {
    const HttpRequest& request;
    const Json& body;      // the JSON body; null when there is none or it is a multipart form
    qint64 accountId = 0;  // the signed-in account; 0 on endpoints open to everyone
};

}  // namespace devserver
