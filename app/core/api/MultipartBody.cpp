/*
 * Presents a form upload as one readable, seekable device made of three stretches: a prepared
 * head, a range of a file on disk, and a closing tail. open builds the head and tail and checks
 * the file before handing out the device. Reads then move a single offset through the stretches,
 * fetching file bytes only when asked. The size is fixed from the start, so it can be announced
 * before the file is read.
 */
#include "app/core/api/MultipartBody.h"

#include <algorithm>
#include <cstring>

namespace app {

namespace {

// The empty line at the end separates the header from the content. The line break needed before
// "--" comes from the end of the previous field, or from the start of the tail.
QByteArray partHeader(const QByteArray& boundary, const QByteArray& disposition,
                      const QByteArray& contentType = {}) {
    QByteArray header = "--" + boundary + "\r\nContent-Disposition: " + disposition + "\r\n";
    if (!contentType.isEmpty()) {
        header += "Content-Type: " + contentType + "\r\n";
    }
    return header + "\r\n";
}

}  // namespace

QByteArray multipartBoundary(const QByteArray& prefix, quint32 random) {
    // The largest 32-bit number, 4294967295, has ten digits, so boundaries with the same prefix
    // have the same length.
    return prefix + '-' + QByteArray::number(random).rightJustified(10, '0');
}

QByteArray quotedParameter(const QString& value) {
    QByteArray quoted = "\"";
    // Working on bytes is sound because UTF-8 uses none of these four characters inside a longer
    // sequence. The name a"b becomes "a\"b".
    for (const char c : value.toUtf8()) {
        if (c == '\r' || c == '\n') {
            continue;
        }
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + '"';
}

MultipartBody::MultipartBody(QByteArray boundary, QByteArray head, QByteArray tail,
                             qint64 fileLength)
    : boundary_(std::move(boundary)),
      head_(std::move(head)),
      tail_(std::move(tail)),
      fileLength_(fileLength) {}

std::unique_ptr<MultipartBody> MultipartBody::open(const MultipartForm& form, QByteArray boundary,
                                                   QString* error) {
    QByteArray head;
    for (const auto& [name, value] : form.fields) {
        head += partHeader(boundary, "form-data; name=" + quotedParameter(name));
        head += value.toUtf8() + "\r\n";
    }
    head += partHeader(boundary,
                       "form-data; name=" + quotedParameter(form.fileField) +
                           "; filename=" + quotedParameter(form.fileName),
                       "application/octet-stream");
    QByteArray tail = "\r\n--" + boundary + "--\r\n";
    std::unique_ptr<MultipartBody> body(
        new MultipartBody(boundary, std::move(head), std::move(tail), form.fileLength));
    body->file_.setFileName(form.filePath);
    if (!body->file_.open(QIODevice::ReadOnly)) {
        *error = body->file_.errorString();
        return nullptr;
    }
    // A longer file is accepted, and the bytes past fileLength are never read.
    if (body->file_.size() < form.fileLength) {
        *error = QStringLiteral("the file is shorter than %1 bytes").arg(form.fileLength);
        return nullptr;
    }
    // Unbuffered: the body keeps its own place in the parts.
    body->QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return body;
}

QByteArray MultipartBody::contentType() const {
    return "multipart/form-data; boundary=" + boundary_;
}

// With a head of 200 bytes, a file length of 1000 and a tail of 31, this gives 1231.
qint64 MultipartBody::size() const {
    return head_.size() + fileLength_ + tail_.size();
}

// Moves the base class position and offset_ together; readData relies on offset_ alone. The end
// position itself is allowed.
bool MultipartBody::seek(qint64 pos) {
    if (pos < 0 || pos > size() || !QIODevice::seek(pos)) {
        return false;
    }
    offset_ = pos;
    return true;
}

// Fills one buffer across the stretches. With parts of 200, 1000 and 31 bytes and reads of 500,
// the first takes 200 from the head and 300 from the file, the second 500 from the file, the third
// 200 from the file and the 31 of the tail. At the end it returns 0.
qint64 MultipartBody::readData(char* data, qint64 maxSize) {
    qint64& at = offset_;
    qint64 written = 0;
    const auto copy = [&](const QByteArray& bytes, qint64 offset) {
        const qint64 count = std::min<qint64>(bytes.size() - offset, maxSize - written);
        std::memcpy(data + written, bytes.constData() + offset, count);
        written += count;
        at += count;
    };
    if (at < head_.size()) {
        copy(head_, at);
    }
    const qint64 fileEnd = head_.size() + fileLength_;
    if (written < maxSize && at >= head_.size() && at < fileEnd) {
        // Stops at the announced end of the file part, even when the file has grown.
        const qint64 wanted = std::min(fileEnd - at, maxSize - written);
        const qint64 got =
            file_.seek(at - head_.size()) ? file_.read(data + written, wanted) : qint64(-1);
        // The file lost bytes it had when the form was made: the body cannot be completed.
        if (got <= 0) {
            // Bytes already copied are delivered first; the next call starts at the failing place
            // and reports -1.
            return written > 0 ? written : -1;
        }
        written += got;
        at += got;
    }
    // After a short file read the offset is still before fileEnd, so the tail waits until the file
    // part is complete.
    if (written < maxSize && at >= fileEnd && at < size()) {
        copy(tail_, at - fileEnd);
    }
    return written;
}

}  // namespace app
