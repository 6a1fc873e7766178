// RSA operations over OpenSSL 3, as plain functions: no Qt, no state kept between calls beyond
// OpenSSL's own provider table (see importPkcs12).
//
// Keys travel as PEM text: private keys as PKCS#8 ("BEGIN PRIVATE KEY"; the traditional
// "BEGIN RSA PRIVATE KEY" is read too), public keys as SubjectPublicKeyInfo ("BEGIN PUBLIC KEY";
// "BEGIN RSA PUBLIC KEY" is read too). Only RSA keys are accepted.
//
// Texts are taken and given as UTF-8 bytes; binary values (signatures, cipher texts, containers)
// as standard Base64 with padding.
//
// Cipher text layout (encryptOaep / decryptOaep):
//   One RSA-OAEP block holds at most  keyBytes - 2 * 32 - 2  bytes of text (SHA-256 for the hash
//   and for MGF1, empty label), e.g. 190 bytes with a 2048-bit key. The UTF-8 text is cut into
//   consecutive chunks of at most that many bytes (a chunk may end inside a multi-byte character;
//   the text is only whole again after all blocks are joined), each chunk is encrypted on its own
//   into a block of exactly keyBytes bytes, and the blocks are concatenated in order and
//   Base64-encoded as one. An empty text is one block holding the empty chunk, so a cipher text is
//   never empty and its decoded length is always a positive multiple of keyBytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace rsaops {

// A value, or the reason why there is none.
template <typename T>
class Result {
public:
    static Result success(T value) { return Result(std::move(value), {}); }
    static Result failure(std::string error) { return Result(std::nullopt, std::move(error)); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Only meaningful when ok().
    const T& value() const { return *value_; }
    T& value() { return *value_; }
    // Empty when ok().
    const std::string& error() const { return error_; }

private:
    Result(std::optional<T> value, std::string error)
        : value_(std::move(value)), error_(std::move(error)) {}
    std::optional<T> value_;
    std::string error_;
};

// What a PKCS#12 container holds for one identity.
struct Pkcs12Contents {
    std::string privateKeyPem;
    std::string publicKeyPem;
    std::string certificatePem;  // empty when the container holds no certificate
};

// Reads a Base64 PKCS#12 container (line breaks and other white space are ignored). Containers
// protected with old ciphers (RC2, single DES) need OpenSSL's "legacy" provider: when the first
// attempt fails, the legacy provider is loaded into the process's default library context, next
// to the "default" provider, and the container is read once more. The providers then stay loaded
// for the life of the process.
Result<Pkcs12Contents> importPkcs12(std::string_view containerBase64, std::string_view password);

// RSA-PSS signature over the text: SHA-256, MGF1 with SHA-256, the largest salt the key allows.
// Returns the signature in Base64.
Result<std::string> signPss(std::string_view text, std::string_view privateKeyPem);

// Checks an RSA-PSS SHA-256 signature (MGF1 SHA-256, any salt length). False for a signature
// that does not match, is not Base64, or a key that cannot be read.
bool verifyPss(std::string_view text, std::string_view signatureBase64,
               std::string_view publicKeyPem);

// Encrypts the text as described at the top of this file; returns Base64.
Result<std::string> encryptOaep(std::string_view text, std::string_view publicKeyPem);

// Reverses encryptOaep. Invalid Base64, a length that is not a positive multiple of the key size,
// or any block that fails to decrypt is an error; a partial text is never returned.
Result<std::string> decryptOaep(std::string_view cipherBase64, std::string_view privateKeyPem);

// The number of text bytes one OAEP block holds with a key of keyBytes bytes (0 if none).
constexpr std::size_t oaepChunkSize(std::size_t keyBytes) {
    constexpr std::size_t kOverhead = 2 * 32 + 2;  // two SHA-256 digests and two marker bytes
    return keyBytes > kOverhead ? keyBytes - kOverhead : 0;
}

// Standard Base64 with padding, on one line.
std::string encodeBase64(std::string_view bytes);
// Strict Base64: the standard alphabet, padding to a multiple of four characters. With
// ignoreWhitespace, spaces, tabs and line breaks anywhere are skipped first; otherwise they are
// invalid. Nothing for an invalid text.
std::optional<std::string> decodeBase64(std::string_view text, bool ignoreWhitespace);

}  // namespace rsaops
