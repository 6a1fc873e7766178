// Every API request received, in order, as the test hook hands it out: method, path, query,
// headers and the raw body text.
#pragma once

#include "devserver/HttpRequest.h"
#include "devserver/Json.h"

namespace devserver {

class RequestLog {
public:
    void record(const HttpRequest& request);
    void clear() { m_entries = Json::array(); }

    // [{"method", "path", "target", "query": {...}, "headers": {...}, "body"}...]
    const Json& entries() const { return m_entries; }

private:
    Json m_entries = Json::array();
};

}  // namespace devserver
