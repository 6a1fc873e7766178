/*
 * Turns requests and JSON values into log text with the secret values masked. describeRequest
 * joins the method, the target, a token marker and the body; the body is tried as a multipart form
 * first and as JSON otherwise. Query items, form fields and JSON members all go through
 * isSecretName, so a name added there is hidden in all three.
 */
#include "devserver/LogRedaction.h"

#include <QStringList>
#include <QUrl>

#include "devserver/MultipartForm.h"

namespace devserver {

// Entries must be written in lower case, because only the name asked about is lowered: "SmsCode"
// is found as "smscode". The whole name has to match.
bool isSecretName(const QString& name) {
    const QStringList secrets = {QStringLiteral("password"),    QStringLiteral("newpassword"),
                                 QStringLiteral("smscode"),     QStringLiteral("token"),
                                 QStringLiteral("x-token"),     QStringLiteral("apptoken"),
                                 QStringLiteral("connpwd"),     QStringLiteral("cryptconnpwd"),
                                 QStringLiteral("connpwdonce"), QStringLiteral("captcha")};
    return secrets.contains(name.toLower());
}

Json redactSecrets(const Json& value) {
    if (value.is_object()) {
        Json out = Json::object();
        for (const auto& [key, member] : value.items()) {
            // A secret member is replaced whole, without descending, so an object or array under
            // such a name disappears too. Null is kept, which shows in the log that no value was
            // sent: {"token": null} stays as it is, while {"token": "a"} becomes {"token": "***"}.
            out[key] = isSecretName(toQString(key)) && !member.is_null() ? Json("***")
                                                                         : redactSecrets(member);
        }
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json& element : value) {
            out.push_back(redactSecrets(element));
        }
        return out;
    }
    return value;
}

namespace {

QString describeTarget(const HttpRequest& request) {
    QString line = request.path;
    QStringList items;
    for (const auto& [key, value] : request.query) {
        // The name stays visible and only the value is masked, as in "?token=***&page=2".
        items << key + QLatin1Char('=') + (isSecretName(key) ? QStringLiteral("***") : value);
    }
    if (!items.isEmpty()) {
        line += QLatin1Char('?') + items.join(QLatin1Char('&'));
    }
    return line;
}

QString describeBody(const HttpRequest& request) {
    if (request.body.isEmpty()) {
        return {};
    }
    // An empty boundary means the body is no multipart form or names no boundary; it is then read
    // as JSON below.
    const QByteArray boundary = MultipartForm::boundaryOf(request.header("content-type"));
    if (!boundary.isEmpty()) {
        const auto form = MultipartForm::parse(request.body, boundary);
        if (!form) {
            // Without parts there are no field names to check, so only the size is logged.
            return QStringLiteral("malformed multipart form (%1 bytes)").arg(request.body.size());
        }
        QStringList fields;
        for (const FormPart& part : form->parts()) {
            if (part.fileName) {
                fields << QStringLiteral("%1=file \"%2\" (%3 bytes)")
                              .arg(part.name, *part.fileName)
                              .arg(part.content.size());
            } else {
                // Text fields are logged in full unless their name is secret; file parts above
                // show only name and size.
                fields << part.name + QLatin1Char('=') +
                              (isSecretName(part.name) ? QStringLiteral("***")
                                                       : QString::fromUtf8(part.content));
            }
        }
        return QStringLiteral("multipart {%1}").arg(fields.join(QStringLiteral(", ")));
    }
    std::string error;
    const Json body = parseJson(request.body, &error);
    // Text that does not parse has no members to mask, so its size and the parser's reason take
    // its place.
    if (body.is_discarded()) {
        return QStringLiteral("(%1 bytes, %2)").arg(request.body.size()).arg(toQString(error));
    }
    return QString::fromUtf8(dumpJson(redactSecrets(body)));
}

}  // namespace

QString describeRequest(const HttpRequest& request) {
    QString line = QString::fromLatin1(request.method) + QLatin1Char(' ') + describeTarget(request);
    if (request.hasHeader("x-token")) {
        line += QStringLiteral(" [x-token ***]");
    }
    const QString body = describeBody(request);
    if (!body.isEmpty()) {
        line += QLatin1Char(' ') + body;
    }
    return line;
}

}  // namespace devserver
