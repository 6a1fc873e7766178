// The app's own RSA key pair, as PEM text (see plugins/rsa/rsa_ops.h for the formats).
#pragma once

#include <QString>

namespace app {

struct AppKeyPair {
    QString publicKey;
    QString privateKey;
};

}  // namespace app
