/*
 * Builds random text for identifiers, numeric codes and tokens from Qt's generators.
 */
#include "devserver/RandomValues.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QUuid>
#include <iterator>

namespace devserver {

QString randomDigits(int count) {
    QString out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        out += QChar(u'0' + QRandomGenerator::global()->bounded(10));
    }
    return out;
}

QString randomNumberOfDigits(int count) {
    if (count <= 0) {
        return {};
    }
    // The first digit is 1 plus a draw from 0 to 8, so it cannot be zero. A count of 3 adds two
    // digits from randomDigits.
    return QChar(u'1' + QRandomGenerator::global()->bounded(9)) + randomDigits(count - 1);
}

QString randomUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString randomToken() {
    // Eight 32-bit words are 32 bytes, which become 43 base64 characters once the padding is left
    // off.
    quint32 words[8];
    QRandomGenerator::system()->generate(std::begin(words), std::end(words));
    const QByteArray bytes(reinterpret_cast<const char*>(words), sizeof(words));
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

}  // namespace devserver
