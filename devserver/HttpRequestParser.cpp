/*
 * Cuts a growing byte buffer into requests, in two stages: the head up to the blank line, then as
 * many body bytes as Content-Length announced. Between calls, m_pending holds a head whose body is
 * incomplete, and m_bodyLength belongs to it. An empty result from next() means either that more
 * bytes are needed or that m_errorStatus is set. That error is final, because the start of the
 * next request can no longer be known.
 */
#include "devserver/HttpRequestParser.h"

#include <QList>

namespace devserver {

void HttpRequestParser::feed(const QByteArray& bytes) {
    if (m_errorStatus == 0) {
        m_buffer += bytes;
    }
}

std::optional<HttpRequest> HttpRequestParser::next() {
    if (m_errorStatus != 0) {
        return std::nullopt;
    }
    // A head parsed by an earlier call is not parsed again while its body trickles in.
    if (!m_pending) {
        // Blank lines before a request line are allowed (RFC 9112, 2.2).
        while (m_buffer.startsWith("\r\n")) {
            m_buffer.remove(0, 2);
        }
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            // Stops a head that never ends from filling the buffer; the second check below covers
            // an oversized head that arrives complete.
            if (m_buffer.size() > kMaxHeadBytes) {
                m_errorStatus = 431;
            }
            return std::nullopt;
        }
        if (end > kMaxHeadBytes) {
            m_errorStatus = 431;
            return std::nullopt;
        }
        HttpRequest request;
        const QByteArray head = m_buffer.left(end);
        // The four extra bytes are the "\r\n\r\n" that ends the head.
        m_buffer.remove(0, end + 4);
        if (!parseHead(head, &request)) {
            return std::nullopt;
        }
        m_pending = std::move(request);
    }
    if (m_buffer.size() < m_bodyLength) {
        return std::nullopt;
    }
    HttpRequest request = std::move(*m_pending);
    m_pending.reset();
    request.body = m_buffer.left(m_bodyLength);
    // Whatever follows the body stays buffered as the start of the next request.
    m_buffer.remove(0, m_bodyLength);
    m_bodyLength = 0;
    return request;
}

namespace {

// Accepts the characters HTTP allows in methods and header names; an empty text is refused.
bool isToken(const QByteArray& text) {
    if (text.isEmpty()) {
        return false;
    }
    for (const char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || QByteArray("!#$%&'*+-.^_`|~").contains(c);
        if (!ok) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Fills the request and m_bodyLength from the head, or sets m_errorStatus and returns false.
bool HttpRequestParser::parseHead(const QByteArray& head, HttpRequest* request) {
    const QList<QByteArray> lines = head.split('\n');
    const QByteArray requestLine = lines.first().trimmed();
    const QList<QByteArray> parts = requestLine.split(' ');
    // Splitting at single blanks makes the form strict: two blanks after the method give four
    // parts and thus 400.
    if (parts.size() != 3 || !isToken(parts[0]) || parts[1].isEmpty()) {
        m_errorStatus = 400;
        return false;
    }
    if (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0") {
        // "HTTP/2.0" gives 505, while "FOO" is no HTTP version at all and gives 400.
        m_errorStatus = parts[2].startsWith("HTTP/") ? 505 : 400;
        return false;
    }
    request->method = parts[0];
    request->target = parts[1];
    request->version = parts[2];
    splitTarget(request->target, &request->path, &request->query);

    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        // A colon at position 0 means an empty name. "Host : x" fails as well, since the blank
        // before the colon is no token character.
        const qsizetype colon = line.indexOf(':');
        // Obsolete line folding (a line starting with a blank) is refused as RFC 9112 allows.
        if (colon <= 0 || line.startsWith(' ') || line.startsWith('\t') ||
            !isToken(line.left(colon))) {
            m_errorStatus = 400;
            return false;
        }
        request->headers.append({line.left(colon).toLower(), line.mid(colon + 1).trimmed()});
    }

    // Bodies are measured by Content-Length alone. If a chunked body were let through, its bytes
    // would be taken for the next request.
    if (request->hasHeader("transfer-encoding")) {
        m_errorStatus = 411;
        return false;
    }
    m_bodyLength = 0;
    if (request->hasHeader("content-length")) {
        bool ok = false;
        // Repeated headers with one value each are joined with ", "; they must agree.
        const QList<QByteArray> values = request->header("content-length").split(',');
        // "5, 5" is read as 5, while "5, 6" is refused with 400.
        const qlonglong length = values.first().trimmed().toLongLong(&ok);
        for (const QByteArray& value : values) {
            ok = ok && value.trimmed().toLongLong() == length;
        }
        if (!ok || length < 0) {
            m_errorStatus = 400;
            return false;
        }
        // Checked before any of the body is awaited, so an oversized one is refused from its head.
        if (length > kMaxBodyBytes) {
            m_errorStatus = 413;
            return false;
        }
        m_bodyLength = static_cast<qsizetype>(length);
    }
    return true;
}

}  // namespace devserver
