/*
 * Builds the server side's TLS configuration in one pass: check that Qt has TLS, parse the
 * certificate chain, parse the key, then assemble the two. Each step that fails writes *error and
 * returns at once, so a returned configuration has both a non-empty chain and a non-null key. On
 * success *error is left untouched.
 */
#include "devserver/TlsConfiguration.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

namespace devserver {

std::optional<QSslConfiguration> loadServerTls(const QString& certFile, const QString& keyFile,
                                               QString* error) {
    if (!QSslSocket::supportsSsl()) {
        *error = QStringLiteral("TLS is not available in this Qt build");
        return std::nullopt;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(certFile, QSsl::Pem);
    if (chain.isEmpty()) {
        *error = QStringLiteral("no certificate in %1").arg(certFile);
        return std::nullopt;
    }
    QFile keyIn(keyFile);
    if (!keyIn.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(keyFile, keyIn.errorString());
        return std::nullopt;
    }
    const QByteArray pem = keyIn.readAll();
    // QSslKey has to be told the algorithm, so the bytes are tried as RSA first and as EC only
    // when that gives a null key.
    QSslKey key(pem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull()) {
        key = QSslKey(pem, QSsl::Ec, QSsl::Pem);
    }
    if (key.isNull()) {
        *error = QStringLiteral("no usable private key in %1").arg(keyFile);
        return std::nullopt;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);  // clients are not asked for certificates
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    return tls;
}

}  // namespace devserver
