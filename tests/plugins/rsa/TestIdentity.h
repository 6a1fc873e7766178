// An RSA key with a self-signed certificate, made for a test program, and the plain OpenSSL
// operations that tests use to check the code under test independently of it: building PKCS#12
// containers, checking signatures with a given salt length, encrypting and decrypting single
// RSA-OAEP blocks.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace rsatest {

// How the container's contents are protected.
enum class ContainerCiphers {
    Modern,  // OpenSSL 3's defaults (PBES2 with AES-256)
    Legacy,  // 40-bit RC2 for the certificate, 3DES for the key: needs the "legacy" provider
};

class TestIdentity {
public:
    // A fresh RSA key of the given size with a self-signed SHA-256 certificate.
    static TestIdentity generate(int bits = 2048);

    // PKCS#8 / SubjectPublicKeyInfo PEM, as OpenSSL writes them.
    std::string privateKeyPem() const;
    std::string publicKeyPem() const;
    // "BEGIN RSA PRIVATE KEY" / "BEGIN RSA PUBLIC KEY" (PKCS#1) PEM.
    std::string pkcs1PrivateKeyPem() const;
    std::string pkcs1PublicKeyPem() const;
    std::string certificatePem() const;
    std::size_t keyBytes() const;

    // The DER bytes of a PKCS#12 container with the key and the certificate. Legacy containers are
    // made in a library context of their own, so the process's default context stays without the
    // legacy provider.
    std::string pkcs12(const std::string& password, ContainerCiphers ciphers) const;

    // RSA-PSS SHA-256 / MGF1 SHA-256 with exactly this salt length (or RSA_PSS_SALTLEN_* value).
    bool verifyPss(std::string_view text, std::string_view signature, int saltLength) const;
    std::string signPss(std::string_view text, int saltLength) const;
    // One RSA-OAEP SHA-256 block of exactly keyBytes() bytes.
    std::string encryptOaepBlock(std::string_view chunk) const;
    std::optional<std::string> decryptOaepBlock(std::string_view block) const;

private:
    TestIdentity(std::shared_ptr<EVP_PKEY> key, std::shared_ptr<X509> certificate)
        : key_(std::move(key)), certificate_(std::move(certificate)) {}

    std::shared_ptr<EVP_PKEY> key_;
    std::shared_ptr<X509> certificate_;
};

// One 2048-bit identity for the whole test program, made at first use (key generation is slow).
const TestIdentity& sharedIdentity();

// Base64 with a line break after every `width` characters (none after the last line).
std::string base64Lines(std::string_view bytes, std::size_t width, std::string_view lineBreak);

}  // namespace rsatest
