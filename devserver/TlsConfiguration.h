// The server side of TLS: certificate chain and private key from PEM files.
#pragma once

#include <QSslConfiguration>
#include <QString>
#include <optional>

namespace devserver {

// Reads the certificate (the first one in the file is the server's, any further ones its chain)
// and the unencrypted private key. On failure returns std::nullopt and sets *error.
std::optional<QSslConfiguration> loadServerTls(const QString& certFile, const QString& keyFile,
                                               QString* error);

}  // namespace devserver
