#include "tests/plugins/rsa/TestIdentity.h"

#include <openssl/bio.h>
#include <openssl/encoder.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>

#include <stdexcept>

namespace rsatest {

namespace {

// Test set-up that cannot go on: the test fails with OpenSSL's reason.
[[noreturn]] void fail(const std::string& what) {
    std::string text = what;
    while (const unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text += std::string("; ") + buffer;
    }
    throw std::runtime_error(text);
}

template <typename Write>
std::string toText(Write&& write, const char* what) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!bio || write(bio.get()) != 1) {
        fail(what);
    }
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

std::string encodeKey(EVP_PKEY* key, int selection, const char* structure) {
    return toText(
        [&](BIO* bio) {
            std::unique_ptr<OSSL_ENCODER_CTX, decltype(&OSSL_ENCODER_CTX_free)> encoder(
                OSSL_ENCODER_CTX_new_for_pkey(key, selection, "PEM", structure, nullptr),
                &OSSL_ENCODER_CTX_free);
            return encoder ? OSSL_ENCODER_to_bio(encoder.get(), bio) : 0;
        },
        "cannot encode the key");
}

const unsigned char* bytes(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.empty() ? "" : text.data());
}

using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

PkeyCtx oaepContext(EVP_PKEY* key, bool encrypt) {
    PkeyCtx context(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr), &EVP_PKEY_CTX_free);
    const int init =
        encrypt ? EVP_PKEY_encrypt_init(context.get()) : EVP_PKEY_decrypt_init(context.get());
    if (init != 1 || EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) <= 0 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(context.get(), EVP_sha256()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(context.get(), EVP_sha256()) <= 0) {
        fail("cannot set up RSA-OAEP");
    }
    return context;
}

EVP_PKEY_CTX* pssContext(EVP_MD_CTX* digest, EVP_PKEY* key, bool sign, int saltLength) {
    EVP_PKEY_CTX* context = nullptr;
    const int init = sign ? EVP_DigestSignInit(digest, &context, EVP_sha256(), nullptr, key)
                          : EVP_DigestVerifyInit(digest, &context, EVP_sha256(), nullptr, key);
    if (init != 1 || EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PSS_PADDING) <= 0 ||
        EVP_PKEY_CTX_set_rsa_pss_saltlen(context, saltLength) <= 0 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(context, EVP_sha256()) <= 0) {
        fail("cannot set up RSA-PSS");
    }
    return context;
}

}  // namespace

TestIdentity TestIdentity::generate(int bits) {
    std::shared_ptr<EVP_PKEY> key(EVP_RSA_gen(static_cast<unsigned int>(bits)), &EVP_PKEY_free);
    if (!key) {
        fail("cannot generate an RSA key");
    }
    std::shared_ptr<X509> certificate(X509_new(), &X509_free);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    if (X509_set_version(certificate.get(), X509_VERSION_3) != 1 ||
        ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1) != 1 ||
        X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0) == nullptr ||
        X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 365L * 24 * 3600) == nullptr ||
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("telmora test"), -1, -1,
                                   0) != 1 ||
        X509_set_issuer_name(certificate.get(), name) != 1 ||
        X509_set_pubkey(certificate.get(), key.get()) != 1 ||
        X509_sign(certificate.get(), key.get(), EVP_sha256()) <= 0) {
        fail("cannot make the self-signed certificate");
    }
    return TestIdentity(std::move(key), std::move(certificate));
}

std::string TestIdentity::privateKeyPem() const {
    return toText(
        [&](BIO* bio) {
            return PEM_write_bio_PrivateKey(bio, key_.get(), nullptr, nullptr, 0, nullptr, nullptr);
        },
        "cannot write the private key");
}

std::string TestIdentity::publicKeyPem() const {
    return toText([&](BIO* bio) { return PEM_write_bio_PUBKEY(bio, key_.get()); },
                  "cannot write the public key");
}

std::string TestIdentity::pkcs1PrivateKeyPem() const {
    return encodeKey(key_.get(), EVP_PKEY_KEYPAIR, "type-specific");
}

std::string TestIdentity::pkcs1PublicKeyPem() const {
    return encodeKey(key_.get(), EVP_PKEY_PUBLIC_KEY, "type-specific");
}

std::string TestIdentity::certificatePem() const {
    return toText([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate_.get()); },
                  "cannot write the certificate");
}

std::size_t TestIdentity::keyBytes() const {
    return static_cast<std::size_t>(EVP_PKEY_get_size(key_.get()));
}

std::string TestIdentity::pkcs12(const std::string& password, ContainerCiphers ciphers) const {
    std::unique_ptr<OSSL_LIB_CTX, decltype(&OSSL_LIB_CTX_free)> library(nullptr,
                                                                        &OSSL_LIB_CTX_free);
    std::unique_ptr<OSSL_PROVIDER, decltype(&OSSL_PROVIDER_unload)> defaultProvider(
        nullptr, &OSSL_PROVIDER_unload);
    std::unique_ptr<OSSL_PROVIDER, decltype(&OSSL_PROVIDER_unload)> legacyProvider(
        nullptr, &OSSL_PROVIDER_unload);
    int keyCipher = 0;  // 0: OpenSSL's default
    int certificateCipher = 0;
    if (ciphers == ContainerCiphers::Legacy) {
        library.reset(OSSL_LIB_CTX_new());
        defaultProvider.reset(OSSL_PROVIDER_load(library.get(), "default"));
        legacyProvider.reset(OSSL_PROVIDER_load(library.get(), "legacy"));
        if (!defaultProvider || !legacyProvider) {
            fail("cannot load the legacy provider for the test container");
        }
        keyCipher = NID_pbe_WithSHA1And3_Key_TripleDES_CBC;
        certificateCipher = NID_pbe_WithSHA1And40BitRC2_CBC;
    }
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> container(
        PKCS12_create_ex(password.c_str(), "telmora test", key_.get(), certificate_.get(), nullptr,
                         keyCipher, certificateCipher, 0, 0, 0, library.get(), nullptr),
        &PKCS12_free);
    if (!container) {
        fail("cannot make the PKCS#12 container");
    }
    unsigned char* der = nullptr;
    const int length = i2d_PKCS12(container.get(), &der);
    if (length <= 0) {
        fail("cannot encode the PKCS#12 container");
    }
    std::string result(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);
    // The container may refer to the library context: free it before the providers and context.
    container.reset();
    return result;
}

bool TestIdentity::verifyPss(std::string_view text, std::string_view signature,
                             int saltLength) const {
    MdCtx digest(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    pssContext(digest.get(), key_.get(), false, saltLength);
    const int verified = EVP_DigestVerify(digest.get(), bytes(signature), signature.size(),
                                          bytes(text), text.size());
    ERR_clear_error();
    return verified == 1;
}

std::string TestIdentity::signPss(std::string_view text, int saltLength) const {
    MdCtx digest(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    pssContext(digest.get(), key_.get(), true, saltLength);
    std::string signature(keyBytes(), '\0');
    std::size_t length = signature.size();
    if (EVP_DigestSign(digest.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       bytes(text), text.size()) != 1) {
        fail("cannot sign");
    }
    signature.resize(length);
    return signature;
}

std::string TestIdentity::encryptOaepBlock(std::string_view chunk) const {
    PkeyCtx context = oaepContext(key_.get(), true);
    std::string block(keyBytes(), '\0');
    std::size_t length = block.size();
    if (EVP_PKEY_encrypt(context.get(), reinterpret_cast<unsigned char*>(block.data()), &length,
                         bytes(chunk), chunk.size()) != 1) {
        fail("cannot encrypt a block");
    }
    block.resize(length);
    return block;
}

std::optional<std::string> TestIdentity::decryptOaepBlock(std::string_view block) const {
    PkeyCtx context = oaepContext(key_.get(), false);
    std::string chunk(keyBytes(), '\0');
    std::size_t length = chunk.size();
    if (EVP_PKEY_decrypt(context.get(), reinterpret_cast<unsigned char*>(chunk.data()), &length,
                         bytes(block), block.size()) != 1) {
        ERR_clear_error();
        return std::nullopt;
    }
    chunk.resize(length);
    return chunk;
}

const TestIdentity& sharedIdentity() {
    static const TestIdentity identity = TestIdentity::generate();
    return identity;
}

std::string base64Lines(std::string_view bytes, std::size_t width, std::string_view lineBreak) {
    std::string flat(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(flat.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    flat.resize(static_cast<std::size_t>(length));
    std::string wrapped;
    for (std::size_t start = 0; start < flat.size(); start += width) {
        if (start > 0) {
            wrapped += lineBreak;
        }
        wrapped += flat.substr(start, width);
    }
    return wrapped;
}

}  // namespace rsatest
