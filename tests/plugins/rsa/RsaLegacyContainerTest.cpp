// Containers protected with RC2 need OpenSSL's legacy provider, which importPkcs12 loads on
// demand. A program of its own: the provider, once loaded, stays loaded for the process, so this
// must run before anything else imports a container.
#include <gtest/gtest.h>

#include <openssl/provider.h>

#include "plugins/rsa/rsa_ops.h"
#include "tests/plugins/rsa/TestIdentity.h"

namespace {

using rsatest::ContainerCiphers;
using rsatest::sharedIdentity;

TEST(LegacyPkcs12Test, Rc2ContainerImportsAfterLoadingTheLegacyProvider) {
    const std::string password = "legacy pass";
    const std::string legacy =
        rsatest::base64Lines(sharedIdentity().pkcs12(password, ContainerCiphers::Legacy), 76, "\n");
    ASSERT_FALSE(OSSL_PROVIDER_available(nullptr, "legacy"))
        << "the legacy provider must not be loaded before the import";

    const auto result = rsaops::importPkcs12(legacy, password);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().privateKeyPem, sharedIdentity().privateKeyPem());
    EXPECT_EQ(result.value().certificatePem, sharedIdentity().certificatePem());
    EXPECT_TRUE(OSSL_PROVIDER_available(nullptr, "legacy"));

    // The default provider is still there for everything else.
    const std::string modern =
        rsatest::base64Lines(sharedIdentity().pkcs12(password, ContainerCiphers::Modern), 76, "\n");
    EXPECT_TRUE(rsaops::importPkcs12(modern, password).ok());
    const auto cipher = rsaops::encryptOaep("still works", result.value().publicKeyPem);
    ASSERT_TRUE(cipher.ok()) << cipher.error();
    EXPECT_EQ(rsaops::decryptOaep(cipher.value(), result.value().privateKeyPem).value(),
              "still works");
    EXPECT_FALSE(rsaops::importPkcs12(legacy, "wrong").ok());
}

}  // namespace
