// A messenger with the real RSA channel, the app's crypto on it, and the shared test container.
#pragma once

#include <gtest/gtest.h>

#include "app/core/crypto/AppCrypto.h"
#include "plugins/rsa/rsa_channel.h"
#include "telmora/messenger.h"
#include "tests/plugins/rsa/TestIdentity.h"
#include "tests/support/qt_wait.h"

namespace tmtest {

class CryptoFixture : public testing::Test {
public:
    static constexpr const char* kPassword = "app container pw";

    static QString containerBase64() {
        return QString::fromStdString(rsatest::base64Lines(
            rsatest::sharedIdentity().pkcs12(kPassword, rsatest::ContainerCiphers::Modern), 76,
            "\n"));
    }

protected:
    CryptoFixture() { registerRsaChannel(messenger_); }

    // Loads the shared identity's key pair into crypto_.
    void loadKeyPair() {
        QString error;
        ASSERT_TRUE(tmtest::await(
            crypto_.loadAppKeyPair(containerBase64(), QString::fromLatin1(kPassword), &error)))
            << error.toStdString();
    }

    telmora::Messenger messenger_;
    app::AppCrypto crypto_{&messenger_};
};

}  // namespace tmtest
