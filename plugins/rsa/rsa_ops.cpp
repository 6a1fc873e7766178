/*
 * Does the RSA work on texts: imports a PKCS#12 container as PEM, signs and verifies with RSA-PSS,
 * and encrypts and decrypts with RSA-OAEP block by block. Keys come in as PEM and binary data as
 * Base64, and each operation decodes them anew, so no key is kept between calls. OpenSSL objects
 * live in smart pointers that free them on each way out. An operation opens an ErrorQueueScope
 * first, and describeFailure() turns the queued errors into the reported reason. The providers
 * loaded when a container import fails at first are the one state that stays for the process.
 */
#include "plugins/rsa/rsa_ops.h"

#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <array>
#include <memory>

namespace rsaops {

namespace {

template <auto FreeFunction>
struct OpenSslDeleter {
    template <typename T>
    void operator()(T* object) const {
        FreeFunction(object);
    }
};

using BioPtr = std::unique_ptr<BIO, OpenSslDeleter<BIO_free_all>>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, OpenSslDeleter<EVP_PKEY_free>>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, OpenSslDeleter<EVP_PKEY_CTX_free>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, OpenSslDeleter<EVP_MD_CTX_free>>;
using DecoderCtxPtr = std::unique_ptr<OSSL_DECODER_CTX, OpenSslDeleter<OSSL_DECODER_CTX_free>>;
using Pkcs12Ptr = std::unique_ptr<PKCS12, OpenSslDeleter<PKCS12_free>>;
using X509Ptr = std::unique_ptr<X509, OpenSslDeleter<X509_free>>;

struct X509StackDeleter {
    void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};
using X509StackPtr = std::unique_ptr<STACK_OF(X509), X509StackDeleter>;

// Used for the signed hash, the OAEP hash and MGF1. Both ends must agree on it: after a change,
// signatures and cipher texts made before no longer verify or decrypt.
constexpr const char* kDigest = "SHA256";

// OpenSSL keeps its errors in a per-thread queue; every operation starts from an empty queue so
// that a reason reported here belongs to this operation.
class ErrorQueueScope {
public:
    ErrorQueueScope() { ERR_clear_error(); }
    // Reasons that were not reported must not show up later in other OpenSSL code on this thread.
    ~ErrorQueueScope() { ERR_clear_error(); }
    ErrorQueueScope(const ErrorQueueScope&) = delete;
    ErrorQueueScope& operator=(const ErrorQueueScope&) = delete;
};

// "what: reason; reason" from the queued OpenSSL errors (which are consumed).
std::string describeFailure(std::string_view what) {
    std::string text(what);
    bool first = true;
    // ERR_get_error() takes the oldest entry first, so the reasons read in the order they arose.
    // With an empty queue the text is just the given one.
    while (const unsigned long code = ERR_get_error()) {
        text += first ? ": " : "; ";
        first = false;
        if (const char* reason = ERR_reason_error_string(code)) {
            text += reason;
        } else {
            std::array<char, 256> buffer{};
            ERR_error_string_n(code, buffer.data(), buffer.size());
            text += buffer.data();
        }
    }
    return text;
}

const unsigned char* bytesOf(std::string_view text) {
    // Never null, even for an empty view: some OpenSSL calls reject a null input pointer.
    return reinterpret_cast<const unsigned char*>(text.empty() ? "" : text.data());
}

unsigned char* bytesOf(std::string& buffer) {
    return reinterpret_cast<unsigned char*>(buffer.data());
}

// Reads a PEM key of the given selection. Encrypted PEM keys are refused: no pass phrase is
// asked for.
Result<PkeyPtr> readKey(std::string_view pem, int selection, std::string_view what) {
    EVP_PKEY* key = nullptr;
    // The decoder writes the key through &key when the data is read. Naming "PEM" and "RSA" turns
    // away other encodings and key types; the null structure leaves the layout open, so both
    // PKCS#1 and PKCS#8 private keys are read.
    DecoderCtxPtr decoder(
        OSSL_DECODER_CTX_new_for_pkey(&key, "PEM", nullptr, "RSA", selection, nullptr, nullptr));
    if (!decoder) {
        return Result<PkeyPtr>::failure(describeFailure("cannot prepare the key decoder"));
    }
    const unsigned char* data = bytesOf(pem);
    size_t length = pem.size();
    if (OSSL_DECODER_from_data(decoder.get(), &data, &length) != 1 || key == nullptr) {
        EVP_PKEY_free(key);
        return Result<PkeyPtr>::failure(
            describeFailure(std::string("the ") + std::string(what) + " is not an RSA PEM key"));
    }
    return Result<PkeyPtr>::success(PkeyPtr(key));
}

Result<PkeyPtr> readPrivateKey(std::string_view pem) {
    return readKey(pem, EVP_PKEY_KEYPAIR, "private key");
}

Result<PkeyPtr> readPublicKey(std::string_view pem) {
    return readKey(pem, EVP_PKEY_PUBLIC_KEY, "public key");
}

std::optional<std::string> memoryBioText(BIO* bio) {
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    if (length < 0) {
        return std::nullopt;
    }
    // The memory belongs to the BIO, so the text is copied out before the caller frees the BIO.
    return std::string(data, static_cast<std::size_t>(length));
}

template <typename Writer>
std::optional<std::string> writePem(Writer&& write) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1) {
        return std::nullopt;
    }
    return memoryBioText(bio.get());
}

Result<Pkcs12Contents> parsePkcs12(const std::string& der, const std::string& password) {
    const unsigned char* data = bytesOf(der);
    Pkcs12Ptr container(d2i_PKCS12(nullptr, &data, static_cast<long>(der.size())));
    if (!container) {
        return Result<Pkcs12Contents>::failure(describeFailure("not a PKCS#12 container"));
    }
    EVP_PKEY* rawKey = nullptr;
    X509* rawCertificate = nullptr;
    STACK_OF(X509)* rawChain = nullptr;
    const int parsed =
        PKCS12_parse(container.get(), password.c_str(), &rawKey, &rawCertificate, &rawChain);
    // The smart pointers take over before the result is checked, so each return below frees what
    // was handed out. The chain is not passed on; it is held only to be freed.
    PkeyPtr key(rawKey);
    X509Ptr certificate(rawCertificate);
    X509StackPtr chain(rawChain);
    if (parsed != 1) {
        return Result<Pkcs12Contents>::failure(
            describeFailure("cannot open the PKCS#12 container"));
    }
    if (!key) {
        return Result<Pkcs12Contents>::failure("the PKCS#12 container holds no private key");
    }
    if (EVP_PKEY_is_a(key.get(), "RSA") != 1) {
        return Result<Pkcs12Contents>::failure("the PKCS#12 container holds no RSA key");
    }

    Pkcs12Contents contents;
    // The null cipher leaves the private key unencrypted in the PEM text, the form readKey() can
    // take back without a pass phrase.
    auto privatePem = writePem([&](BIO* bio) {
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    auto publicPem = writePem([&](BIO* bio) { return PEM_write_bio_PUBKEY(bio, key.get()); });
    if (!privatePem || !publicPem) {
        return Result<Pkcs12Contents>::failure(describeFailure("cannot write the key as PEM"));
    }
    contents.privateKeyPem = std::move(*privatePem);
    contents.publicKeyPem = std::move(*publicPem);
    if (certificate) {
        auto certificatePem =
            writePem([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate.get()); });
        if (!certificatePem) {
            return Result<Pkcs12Contents>::failure(
                describeFailure("cannot write the certificate as PEM"));
        }
        contents.certificatePem = std::move(*certificatePem);
    }
    return Result<Pkcs12Contents>::success(std::move(contents));
}

// Loads the "legacy" provider (RC2, single DES, ...) into the default library context, together
// with "default": once a provider is loaded explicitly, OpenSSL no longer loads "default" on its
// own. OpenSSL's provider table is process-wide, so this happens at most once per process; the
// providers are never unloaded.
bool loadLegacyProvider() {
    // The static runs the load once, even with several threads calling, and keeps its outcome:
    // after a failure there is no second try.
    static const bool loaded = [] {
        OSSL_PROVIDER* defaultProvider = OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER* legacyProvider = OSSL_PROVIDER_load(nullptr, "legacy");
        ERR_clear_error();
        return defaultProvider != nullptr && legacyProvider != nullptr;
    }();
    return loaded;
}

// Sets RSA-OAEP with SHA-256 for the hash and MGF1; the label stays empty.
bool configureOaep(EVP_PKEY_CTX* context) {
    // The padding mode comes first because OpenSSL takes the digest settings only in OAEP mode.
    // The calls signal failure with zero or a negative value, so only a positive one counts.
    return EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_OAEP_PADDING) > 0 &&
           EVP_PKEY_CTX_set_rsa_oaep_md_name(context, kDigest, nullptr) > 0 &&
           EVP_PKEY_CTX_set_rsa_mgf1_md_name(context, kDigest, nullptr) > 0;
}

// Sets RSA-PSS with SHA-256 for MGF1 and the given salt length.
bool configurePss(EVP_PKEY_CTX* context, int saltLength) {
    return EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PSS_PADDING) > 0 &&
           EVP_PKEY_CTX_set_rsa_pss_saltlen(context, saltLength) > 0 &&
           EVP_PKEY_CTX_set_rsa_mgf1_md_name(context, kDigest, nullptr) > 0;
}

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c) {
    // The place in the alphabet is the six-bit value: 'A' is 0, 'a' is 26, '/' is 63. '=' is not
    // in it and gives -1.
    const auto position = kBase64Alphabet.find(c);
    return position == std::string_view::npos ? -1 : static_cast<int>(position);
}

bool isBase64Whitespace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

}  // namespace

std::string encodeBase64(std::string_view bytes) {
    // Four characters for each three bytes begun, plus one for the zero byte EVP_EncodeBlock()
    // writes at the end: 256 bytes need 4 * 86 + 1 = 345, and the resize leaves 344.
    std::string encoded(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                       bytesOf(bytes), static_cast<int>(bytes.size()));
    encoded.resize(static_cast<std::size_t>(length));
    return encoded;
}

std::optional<std::string> decodeBase64(std::string_view text, bool ignoreWhitespace) {
    std::string compact;
    compact.reserve(text.size());
    for (const char c : text) {
        if (isBase64Whitespace(c)) {
            if (!ignoreWhitespace) {
                return std::nullopt;
            }
            continue;
        }
        compact.push_back(c);
    }
    if (compact.size() % 4 != 0) {
        return std::nullopt;
    }
    // At most two are taken off, so a third '=' stays in the loop's range and is refused there.
    std::size_t padding = 0;
    while (padding < 2 && padding < compact.size() &&
           compact[compact.size() - 1 - padding] == '=') {
        ++padding;
    }
    std::string decoded;
    decoded.reserve(compact.size() / 4 * 3);
    unsigned int accumulator = 0;
    int bits = 0;
    for (std::size_t i = 0; i < compact.size() - padding; ++i) {
        const int value = base64Value(compact[i]);
        if (value < 0) {
            return std::nullopt;  // also a '=' anywhere but in the last two places
        }
        // At most 12 of the low bits are still pending here; older ones have been emitted, so it
        // does not matter that they are shifted out at the top.
        accumulator = (accumulator << 6) | static_cast<unsigned int>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            decoded.push_back(static_cast<char>((accumulator >> bits) & 0xFF));
        }
    }
    // The bits left over by padding must be zero, otherwise the text has no canonical meaning.
    if ((accumulator & ((1u << bits) - 1)) != 0) {
        // "TWE=" gives "Ma" with two zero bits left. "TWF=" would give the same bytes but leaves
        // the bits 01, so it is refused.
        return std::nullopt;
    }
    return decoded;
}

Result<Pkcs12Contents> importPkcs12(std::string_view containerBase64, std::string_view password) {
    ErrorQueueScope errors;
    // Whitespace is skipped here, so a container text wrapped into lines is accepted; signatures
    // and cipher texts must have none.
    const auto der = decodeBase64(containerBase64, true);
    if (!der || der->empty()) {
        return Result<Pkcs12Contents>::failure("the PKCS#12 container is not Base64");
    }
    // PKCS12_parse() wants a zero-terminated password, which a view does not promise.
    const std::string passwordText(password);
    auto contents = parsePkcs12(*der, passwordText);
    if (contents.ok()) {
        return contents;
    }
    // Old containers use ciphers that only the legacy provider has; a wrong password fails the
    // same way again and then reports the reason seen with every cipher available.
    if (!loadLegacyProvider()) {
        return contents;
    }
    return parsePkcs12(*der, passwordText);
}

Result<std::string> signPss(std::string_view text, std::string_view privateKeyPem) {
    ErrorQueueScope errors;
    auto key = readPrivateKey(privateKeyPem);
    if (!key) {
        return Result<std::string>::failure(key.error());
    }
    MdCtxPtr digest(EVP_MD_CTX_new());
    EVP_PKEY_CTX* keyContext = nullptr;  // owned by digest
    // The init call fills keyContext, so it must come before configurePss(). The salt takes all
    // the room the key leaves: with 2048 bits and SHA-256, 256 - 32 - 2 = 222 bytes. It is random,
    // so signing the same text twice gives different signatures.
    if (!digest ||
        EVP_DigestSignInit_ex(digest.get(), &keyContext, kDigest, nullptr, nullptr,
                              key.value().get(), nullptr) != 1 ||
        !configurePss(keyContext, RSA_PSS_SALTLEN_MAX)) {
        return Result<std::string>::failure(describeFailure("cannot prepare RSA-PSS signing"));
    }
    // The first call, with no buffer, only asks for the largest signature size; the second signs
    // and sets the real length.
    std::size_t length = 0;
    if (EVP_DigestSign(digest.get(), nullptr, &length, bytesOf(text), text.size()) != 1) {
        return Result<std::string>::failure(describeFailure("cannot sign"));
    }
    std::string signature(length, '\0');
    if (EVP_DigestSign(digest.get(), bytesOf(signature), &length, bytesOf(text), text.size()) !=
        1) {
        return Result<std::string>::failure(describeFailure("cannot sign"));
    }
    signature.resize(length);
    return Result<std::string>::success(encodeBase64(signature));
}

// Gives a plain yes or no: bad Base64, an empty signature, an unreadable key and a mismatch all
// return false.
bool verifyPss(std::string_view text, std::string_view signatureBase64,
               std::string_view publicKeyPem) {
    ErrorQueueScope errors;
    const auto signature = decodeBase64(signatureBase64, false);
    if (!signature || signature->empty()) {
        return false;
    }
    auto key = readPublicKey(publicKeyPem);
    if (!key) {
        return false;
    }
    MdCtxPtr digest(EVP_MD_CTX_new());
    EVP_PKEY_CTX* keyContext = nullptr;  // owned by digest
    // AUTO reads the salt length from the signature, so it need not be the maximum that signPss()
    // uses.
    if (!digest ||
        EVP_DigestVerifyInit_ex(digest.get(), &keyContext, kDigest, nullptr, nullptr,
                                key.value().get(), nullptr) != 1 ||
        !configurePss(keyContext, RSA_PSS_SALTLEN_AUTO)) {
        return false;
    }
    return EVP_DigestVerify(digest.get(), bytesOf(*signature), signature->size(), bytesOf(text),
                            text.size()) == 1;
}

Result<std::string> encryptOaep(std::string_view text, std::string_view publicKeyPem) {
    ErrorQueueScope errors;
    auto key = readPublicKey(publicKeyPem);
    if (!key) {
        return Result<std::string>::failure(key.error());
    }
    const auto keyBytes = static_cast<std::size_t>(EVP_PKEY_get_size(key.value().get()));
    const std::size_t chunkSize = oaepChunkSize(keyBytes);
    // OAEP with SHA-256 uses 2 * 32 + 2 = 66 bytes of a block, so a key of 66 bytes or fewer has
    // no room for text. A zero would also be the divisor below.
    if (chunkSize == 0) {
        return Result<std::string>::failure("the key is too small for RSA-OAEP with SHA-256");
    }
    PkeyCtxPtr context(EVP_PKEY_CTX_new_from_pkey(nullptr, key.value().get(), nullptr));
    if (!context || EVP_PKEY_encrypt_init(context.get()) != 1 || !configureOaep(context.get())) {
        return Result<std::string>::failure(describeFailure("cannot prepare RSA-OAEP encryption"));
    }
    // An empty text still makes one block, because decryptOaep() refuses an empty cipher. With
    // chunks of 190 bytes, 400 bytes make (400 + 189) / 190 = 3 blocks, holding 190, 190 and 20.
    const std::size_t blockCount = text.empty() ? 1 : (text.size() + chunkSize - 1) / chunkSize;
    std::string cipher(blockCount * keyBytes, '\0');
    for (std::size_t block = 0; block < blockCount; ++block) {
        // The cut is by bytes and may split a UTF-8 character; decryptOaep() joins the blocks
        // before it returns the text.
        const std::string_view chunk = text.substr(block * chunkSize, chunkSize);
        // Goes in as the room for one block and comes out as the bytes written. That must be a
        // full block, since decryptOaep() finds the blocks by fixed steps of the key size.
        std::size_t length = keyBytes;
        if (EVP_PKEY_encrypt(context.get(), bytesOf(cipher) + block * keyBytes, &length,
                             bytesOf(chunk), chunk.size()) != 1 ||
            length != keyBytes) {
            return Result<std::string>::failure(describeFailure("cannot encrypt"));
        }
    }
    return Result<std::string>::success(encodeBase64(cipher));
}

Result<std::string> decryptOaep(std::string_view cipherBase64, std::string_view privateKeyPem) {
    ErrorQueueScope errors;
    auto key = readPrivateKey(privateKeyPem);
    if (!key) {
        return Result<std::string>::failure(key.error());
    }
    const auto cipher = decodeBase64(cipherBase64, false);
    if (!cipher) {
        return Result<std::string>::failure("the cipher text is not Base64");
    }
    const auto keyBytes = static_cast<std::size_t>(EVP_PKEY_get_size(key.value().get()));
    if (cipher->empty() || cipher->size() % keyBytes != 0) {
        return Result<std::string>::failure(
            "the cipher text is " + std::to_string(cipher->size()) +
            " bytes long, not a positive multiple of the key size " + std::to_string(keyBytes));
    }
    PkeyCtxPtr context(EVP_PKEY_CTX_new_from_pkey(nullptr, key.value().get(), nullptr));
    if (!context || EVP_PKEY_decrypt_init(context.get()) != 1 || !configureOaep(context.get())) {
        return Result<std::string>::failure(describeFailure("cannot prepare RSA-OAEP decryption"));
    }
    const std::size_t blockCount = cipher->size() / keyBytes;
    std::string text;
    text.reserve(blockCount * oaepChunkSize(keyBytes));
    // A whole key size of room, although the text of a block is shorter: OpenSSL may refuse a
    // smaller output buffer.
    std::string chunk(keyBytes, '\0');
    for (std::size_t block = 0; block < blockCount; ++block) {
        // Set anew for each block, since the call before has lowered it to the length of its text.
        std::size_t length = chunk.size();
        if (EVP_PKEY_decrypt(context.get(), bytesOf(chunk), &length,
                             bytesOf(*cipher) + block * keyBytes, keyBytes) != 1) {
            // One bad block fails the whole call; what was decrypted so far is not returned.
            return Result<std::string>::failure(
                describeFailure("block " + std::to_string(block + 1) + " of " +
                                std::to_string(blockCount) + " does not decrypt"));
        }
        text.append(chunk.data(), length);
    }
    return Result<std::string>::success(std::move(text));
}

}  // namespace rsaops
