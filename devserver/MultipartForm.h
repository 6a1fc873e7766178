// multipart/form-data bodies (RFC 7578): the log upload sends its fields this way.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace devserver {

struct FormPart {
    QString name;
    std::optional<QString> fileName;  // present for file fields
    QByteArray contentType;
    QByteArray content;
};

class MultipartForm {
public:
    // The boundary named by a "multipart/form-data; boundary=..." content type (quoted or not);
    // empty for any other content type.
    static QByteArray boundaryOf(const QByteArray& contentType);

    // Splits a body into its parts; std::nullopt when the body is not well-formed (no opening or
    // closing boundary, a part without a form-data name).
    static std::optional<MultipartForm> parse(const QByteArray& body, const QByteArray& boundary);

    const QList<FormPart>& parts() const { return m_parts; }
    // The first part with the given field name.
    const FormPart* field(const QString& name) const;

private:
    QList<FormPart> m_parts;
};

}  // namespace devserver
