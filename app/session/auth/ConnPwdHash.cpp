#include "app/session/auth/ConnPwdHash.h"

#include <crypt.h>

#include <QByteArray>
#include <array>
#include <cstring>
#include <memory>

namespace app {

namespace {

// "$2a$" + two-digit cost + "$" + 22 salt characters + 31 hash characters.
constexpr qsizetype kBcryptPrefixLength = 7;
constexpr qsizetype kBcryptBodyLength = 53;
constexpr qsizetype kBcryptHashLength = kBcryptPrefixLength + kBcryptBodyLength;

bool isBcryptAlphabet(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'.' || u == u'/';
}

bool isAsciiDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Runs crypt_rn on the password with the setting (a salt, or a full hash to check against).
// Nothing when the library refuses. The work area is about 32 KiB, too large for the stack of
// every thread that may call this, so it lives on the heap and is wiped before release because it
// held the password.
std::optional<QByteArray> runCrypt(const QByteArray& phrase, const char* setting) {
    auto data = std::make_unique<crypt_data>();  // value-initialised: all zero, as crypt_rn wants
    const char* result = crypt_rn(phrase.constData(), setting, data.get(), sizeof(crypt_data));
    std::optional<QByteArray> out;
    if (result) {
        out = QByteArray(result);
    }
    explicit_bzero(data.get(), sizeof(crypt_data));
    return out;
}

// Equal lengths and equal bytes, looking at every byte whatever the first difference, so the time
// taken does not tell a peer how much of its hash was right.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    }
    return diff == 0;
}

}  // namespace

std::optional<QString> bcryptHash(const QString& plain, int cost) {
    if (cost < kMinBcryptCost || cost > kMaxAcceptedBcryptCost || plain.contains(QChar(u'\0'))) {
        return std::nullopt;
    }
    std::array<char, CRYPT_GENSALT_OUTPUT_SIZE> salt{};
    // A null random pointer makes libxcrypt read the salt bytes from the system's secure source.
    if (!crypt_gensalt_rn("$2a$", static_cast<unsigned long>(cost), nullptr, 0, salt.data(),
                          static_cast<int>(salt.size()))) {
        return std::nullopt;
    }
    QByteArray phrase = plain.toUtf8();
    const auto hashed = runCrypt(phrase, salt.data());
    explicit_bzero(phrase.data(), static_cast<size_t>(phrase.size()));
    if (!hashed || hashed->size() != kBcryptHashLength) {
        return std::nullopt;
    }
    return QString::fromLatin1(*hashed);
}

bool isAcceptableBcryptHash(const QString& hash) {
    if (hash.size() != kBcryptHashLength) {
        return false;
    }
    if (!(hash.startsWith(u"$2a$") || hash.startsWith(u"$2b$") || hash.startsWith(u"$2y$"))) {
        return false;
    }
    if (!isAsciiDigit(hash[4]) || !isAsciiDigit(hash[5]) || hash[6] != u'$') {
        return false;
    }
    const int cost = (hash[4].unicode() - u'0') * 10 + (hash[5].unicode() - u'0');
    if (cost < kMinBcryptCost || cost > kMaxAcceptedBcryptCost) {
        return false;
    }
    for (qsizetype i = kBcryptPrefixLength; i < hash.size(); ++i) {
        if (!isBcryptAlphabet(hash[i])) {
            return false;
        }
    }
    return true;
}

bool verifyConnPwd(const QString& plainPwd, const QString& hash) {
    if (plainPwd.isEmpty() || plainPwd.contains(QChar(u'\0')) || !isAcceptableBcryptHash(hash)) {
        return false;
    }
    // The shape check leaves only ASCII characters, so Latin-1 is the hash's exact byte form.
    const QByteArray expected = hash.toLatin1();
    QByteArray phrase = plainPwd.toUtf8();
    const auto computed = runCrypt(phrase, expected.constData());
    explicit_bzero(phrase.data(), static_cast<size_t>(phrase.size()));
    return computed && constantTimeEquals(*computed, expected);
}

}  // namespace app
