// The body of a multipart form upload (RFC 7578): the text fields, then one file part whose
// content is read from disk while the request goes out, so a large file is never held in memory.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace app {

// A multipart form: text fields and the first fileLength bytes of one file on disk. A length
// fixed in advance keeps the body and its announced size in step while the file keeps growing.
struct MultipartForm {
    std::vector<std::pair<QString, QString>> fields;
    QString fileField;
    QString fileName;
    QString filePath;
    qint64 fileLength = 0;
};

// The boundary: the prefix, "-" and the random number in decimal, left-padded with "0" to 10
// digits ("telmora-0000000042").
QByteArray multipartBoundary(const QByteArray& prefix, quint32 random);

// A quoted form-data parameter value: backslash and quote escaped, line breaks dropped, so a name
// cannot end the header or add one.
QByteArray quotedParameter(const QString& value);

class MultipartBody : public QIODevice {
    Q_OBJECT
public:
    // Opens the file and the body for reading. Null, with the reason in *error, when the file
    // cannot be opened or is shorter than the form's length.
    static std::unique_ptr<MultipartBody> open(const MultipartForm& form, QByteArray boundary,
                                               QString* error);

    const QByteArray& boundary() const { return boundary_; }
    // "multipart/form-data; boundary=<boundary>"
    QByteArray contentType() const;

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    MultipartBody(QByteArray boundary, QByteArray head, QByteArray tail, qint64 fileLength);

    QByteArray boundary_;
    QByteArray head_;
    QByteArray tail_;
    QFile file_;
    qint64 fileLength_;
    qint64 offset_ = 0;
};

}  // namespace app
