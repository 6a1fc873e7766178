/*
 * Takes the boundary from a content type and cuts a multipart body into named parts with it. parse
 * walks from delimiter to delimiter, with pos at the "--" of the current one at the top of each
 * round: it steps over the delimiter, reads the part's headers, takes the content up to the next
 * delimiter line and repeats until the closing one. A body that ends early gives no form at all,
 * not the parts read so far.
 */
#include "devserver/MultipartForm.h"

namespace devserver {

namespace {

// The value of a parameter in a header value such as
// form-data; name="file"; filename="20240101.log"; quotes and backslash escapes are undone.
std::optional<QByteArray> headerParameter(const QByteArray& value, const QByteArray& name) {
    // Each round starts at the next semicolon, which skips the leading "form-data". A quoted value
    // is consumed whole, so in form-data; name="a;b"; filename=x the semicolon inside the quotes
    // does not start a parameter.
    qsizetype pos = 0;
    while (pos < value.size()) {
        const qsizetype semicolon = value.indexOf(';', pos);
        if (semicolon < 0) {
            return std::nullopt;
        }
        pos = semicolon + 1;
        while (pos < value.size() && (value[pos] == ' ' || value[pos] == '\t')) {
            ++pos;
        }
        const qsizetype equals = value.indexOf('=', pos);
        if (equals < 0) {
            return std::nullopt;
        }
        // Keys are lowered before comparing, so callers must pass name in lower case.
        const QByteArray key = value.mid(pos, equals - pos).trimmed().toLower();
        pos = equals + 1;
        QByteArray parsed;
        if (pos < value.size() && value[pos] == '"') {
            ++pos;
            while (pos < value.size() && value[pos] != '"') {
                if (value[pos] == '\\' && pos + 1 < value.size()) {
                    ++pos;
                }
                parsed += value[pos++];
            }
            // If the closing quote is missing, pos ends one past the size, which the loop
            // condition still treats as finished.
            ++pos;  // the closing quote
        } else {
            const qsizetype end = value.indexOf(';', pos);
            // A length of -1 makes mid take the rest, for a last parameter with no semicolon after
            // it.
            parsed = value.mid(pos, end < 0 ? -1 : end - pos).trimmed();
            pos = end < 0 ? value.size() : end;
        }
        if (key == name) {
            return parsed;
        }
    }
    return std::nullopt;
}

// Whether a delimiter that ends at pos really ends a line: RFC 2046 lets only "--" (the closing
// delimiter) or blanks up to CRLF follow it, so "--XyZz" is no delimiter for the boundary "XyZ".
bool delimiterEndsAt(const QByteArray& body, qsizetype pos) {
    if (body.mid(pos, 2) == "--") {
        return true;
    }
    while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t')) {
        ++pos;
    }
    return body.mid(pos, 2) == "\r\n";
}

// The position of the next "\r\n--boundary" line at or after from, or -1.
qsizetype nextDelimiterLine(const QByteArray& body, const QByteArray& delimiter, qsizetype from) {
    const QByteArray line = "\r\n" + delimiter;
    for (qsizetype at = body.indexOf(line, from); at >= 0; at = body.indexOf(line, at + 1)) {
        if (delimiterEndsAt(body, at + line.size())) {
            return at;
        }
    }
    return -1;
}

}  // namespace

QByteArray MultipartForm::boundaryOf(const QByteArray& contentType) {
    // Only the copy used for the test is lowered; the boundary is read from the original because
    // its case matters.
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data")) {
        return {};
    }
    return headerParameter(contentType, "boundary").value_or(QByteArray());
}

std::optional<MultipartForm> MultipartForm::parse(const QByteArray& body,
                                                  const QByteArray& boundary) {
    if (boundary.isEmpty()) {
        return std::nullopt;
    }
    const QByteArray delimiter = "--" + boundary;
    // The first delimiter opens the body or follows a preamble that ends in CRLF.
    qsizetype pos = 0;
    // A delimiter at the very start has no CRLF before it, so nextDelimiterLine would not find it.
    if (!body.startsWith(delimiter) || !delimiterEndsAt(body, delimiter.size())) {
        pos = nextDelimiterLine(body, delimiter, 0);
        if (pos < 0) {
            return std::nullopt;
        }
        // Skips the CRLF, so that pos is at the "--" just as when the body opens with the
        // delimiter.
        pos += 2;
    }
    MultipartForm form;
    while (true) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--") {
            // Whatever follows the closing delimiter is ignored. A body holding nothing but that
            // delimiter gives a form without parts.
            return form;  // the closing delimiter
        }
        const qsizetype lineEnd = body.indexOf("\r\n", pos);
        if (lineEnd < 0) {
            return std::nullopt;
        }
        // The search starts at the delimiter's own CRLF because that may be the first half of the
        // blank line. For "--B\r\n\r\ndata" headEnd equals lineEnd; the head is then taken as
        // empty, where the subtraction would give a length of -2.
        const qsizetype headEnd = body.indexOf("\r\n\r\n", lineEnd);
        if (headEnd < 0) {
            return std::nullopt;
        }
        FormPart part;
        bool named = false;
        const QByteArray head =
            headEnd > lineEnd ? body.mid(lineEnd + 2, headEnd - lineEnd - 2) : QByteArray();
        // Splitting at '\n' leaves a '\r' on the lines, which trimmed() removes below.
        for (const QByteArray& line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                continue;
            }
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                if (const auto fieldName = headerParameter(value, "name")) {
                    part.name = QString::fromUtf8(*fieldName);
                    named = true;
                }
                if (const auto fileName = headerParameter(value, "filename")) {
                    part.fileName = QString::fromUtf8(*fileName);
                }
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        // Tested with a flag, not by an empty part.name, so name="" is accepted while a part with
        // no name parameter fails the whole form.
        if (!named) {
            return std::nullopt;
        }
        const qsizetype contentStart = headEnd + 4;
        const qsizetype next = nextDelimiterLine(body, delimiter, contentStart);
        if (next < 0) {
            return std::nullopt;
        }
        // The CRLF before a delimiter belongs to the delimiter: from "hi\r\n--B--" the content is
        // "hi". Line breaks within the content are kept.
        part.content = body.mid(contentStart, next - contentStart);
        form.m_parts.append(std::move(part));
        pos = next + 2;
    }
}

// The pointer leads into this form's list, so it is valid only while the form lives unchanged.
const FormPart* MultipartForm::field(const QString& name) const {
    for (const FormPart& part : m_parts) {
        if (part.name == name) {
            return &part;
        }
    }
    return nullptr;
}

}  // namespace devserver
