// Incremental HTTP/1.1 request parser for one connection: bytes go in as they arrive, whole
// requests come out in order (several per connection, pipelined ones too). Bodies are read by
// Content-Length only; a request with Transfer-Encoding (chunked) is refused with 411.
#pragma once

#include <QByteArray>
#include <optional>

#include "devserver/HttpRequest.h"

namespace devserver {

class HttpRequestParser {
public:
    static constexpr qsizetype kMaxHeadBytes = 64 * 1024;
    static constexpr qsizetype kMaxBodyBytes = 64 * 1024 * 1024;

    // Adds received bytes.
    void feed(const QByteArray& bytes);

    // The next complete request, or std::nullopt when more bytes are needed or the stream failed.
    std::optional<HttpRequest> next();

    // After a failure: the HTTP status to answer with (400, 411, 413, 431, 505); 0 while none.
    int errorStatus() const { return m_errorStatus; }

private:
    bool parseHead(const QByteArray& head, HttpRequest* request);

    QByteArray m_buffer;
    std::optional<HttpRequest> m_pending;  // head parsed, waiting for its body
    qsizetype m_bodyLength = 0;
    int m_errorStatus = 0;
};

}  // namespace devserver
