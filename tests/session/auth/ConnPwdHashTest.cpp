/*
 * Checks how connection passwords are hashed with bcrypt and verified against a hash. bcryptHash
 * makes the hashes, isAcceptableBcryptHash judges a hash by its form and cost, and verifyConnPwd
 * must refuse whatever that check refuses, even when the password is right. Hashes that bcryptHash
 * will not make come straight from libxcrypt through cryptDirect. Many tests use cost 4 to stay
 * quick, because each step in cost doubles the work.
 */
#include <crypt.h>
#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <optional>

#include "app/session/auth/ConnPwdHash.h"

namespace {

// The wrong passwords in the tests are close variations of this one, such as another last digit,
// one digit more or one digit less.
const QString kPassword = QStringLiteral("482913");

// A hash made straight with libxcrypt, for settings bcryptHash will not produce (other schemes,
// costs above the accepted limit).
QString cryptDirect(const QString& plain, const char* prefix, unsigned long cost) {
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    // With no random bytes passed in, libxcrypt takes the salt from the system's random source. A
    // cost of 0 selects the scheme's default.
    if (!crypt_gensalt_rn(prefix, cost, nullptr, 0, salt, sizeof salt)) {
        ADD_FAILURE() << "crypt_gensalt_rn failed for " << prefix;
        return {};
    }
    // crypt_data takes up tens of kilobytes, so it is kept off the stack. make_unique also zeroes
    // it, which the crypt functions need before first use.
    auto data = std::make_unique<crypt_data>();
    const char* out = crypt_rn(plain.toUtf8().constData(), salt, data.get(), sizeof(crypt_data));
    if (!out) {
        ADD_FAILURE() << "crypt_rn failed for " << prefix;
        return {};
    }
    // The result points into data, so it is copied before data is freed.
    return QString::fromLatin1(out);
}

// A made-up salt (22 characters) and digest (31) that complete a seven-character prefix such as
// "$2a$10$" to a well-formed 60. It is for tests of form and cost, not for matching a password.
QString bcryptBody() {
    // 53 characters of the bcrypt alphabet.
    return QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXY./");
}

TEST(BcryptHash, DefaultIsA2aCost10HashWithAFreshSaltEachTime) {
    const auto first = app::bcryptHash(kPassword);
    const auto second = app::bcryptHash(kPassword);
    ASSERT_TRUE(first && second);
    for (const QString& hash : {*first, *second}) {
        EXPECT_TRUE(hash.startsWith(QStringLiteral("$2a$10$"))) << hash.toStdString();
        // 7 characters of prefix and cost, 22 of salt and 31 of digest.
        EXPECT_EQ(hash.size(), 60);
        EXPECT_TRUE(app::isAcceptableBcryptHash(hash));
        EXPECT_TRUE(app::verifyConnPwd(kPassword, hash));
        EXPECT_FALSE(app::verifyConnPwd(QStringLiteral("482914"), hash));
    }
    // Different salts (the first 22 characters after "$2a$10$") give different hashes.
    EXPECT_NE(first->mid(7, 22), second->mid(7, 22));
    EXPECT_NE(*first, *second);
}

TEST(BcryptHash, UsesTheRequestedCostWithinTheAcceptedRange) {
    const auto cheap = app::bcryptHash(kPassword, 4);
    ASSERT_TRUE(cheap);
    EXPECT_TRUE(cheap->startsWith(QStringLiteral("$2a$04$")));
    EXPECT_TRUE(app::verifyConnPwd(kPassword, *cheap));

    // Costs a host would refuse, or bcrypt cannot do, give nothing.
    EXPECT_FALSE(app::bcryptHash(kPassword, 3));
    EXPECT_FALSE(app::bcryptHash(kPassword, 0));
    EXPECT_FALSE(app::bcryptHash(kPassword, app::kMaxAcceptedBcryptCost + 1));
    EXPECT_FALSE(app::bcryptHash(kPassword, 31));
}

TEST(BcryptHash, HashesNonAsciiPasswordsAsUtf8) {
    const QString password = QStringLiteral("密码-пароль");
    const auto hash = app::bcryptHash(password, 4);
    ASSERT_TRUE(hash);
    EXPECT_TRUE(app::verifyConnPwd(password, *hash));
    // Only the last letter is missing, so a match would mean that the end of the password was
    // ignored.
    EXPECT_FALSE(app::verifyConnPwd(QStringLiteral("密码-парол"), *hash));
}

TEST(BcryptHash, RefusesAPasswordWithANulCharacter) {
    // bcrypt reads a C string: only "abc" would be hashed.
    EXPECT_FALSE(app::bcryptHash(QStringLiteral("abc") + QChar(u'\0') + QStringLiteral("def"), 4));
}

// verifyConnPwd against one real hash of kPassword and variations of it.
class VerifyConnPwd : public ::testing::Test {
protected:
    // The hash is made once and shared by the suite's tests, which only read it and build their
    // variations as copies.
    static void SetUpTestSuite() {
        const auto hash = app::bcryptHash(kPassword, 4);
        ASSERT_TRUE(hash);
        goodHash = *hash;
    }
    // Swaps the four characters "$2a$" and keeps cost, salt and digest: with "$2b$", a hash
    // starting "$2a$04$" starts "$2b$04$" instead.
    static QString withPrefix(const QString& prefix) { return prefix + goodHash.mid(4); }

    static inline QString goodHash;
};

TEST_F(VerifyConnPwd, AcceptsTheRightPasswordOnly) {
    EXPECT_TRUE(app::verifyConnPwd(kPassword, goodHash));
    EXPECT_FALSE(app::verifyConnPwd(QStringLiteral("482912"), goodHash));
    EXPECT_FALSE(app::verifyConnPwd(kPassword + QStringLiteral("0"), goodHash));
    EXPECT_FALSE(app::verifyConnPwd(kPassword.left(5), goodHash));
}

// For a short ASCII password the three variants compute the same digest, so changing the prefix
// alone still gives a correct hash.
TEST_F(VerifyConnPwd, AcceptsThe2bAnd2yVariantsOfTheSameHash) {
    for (const char* prefix : {"$2b$", "$2y$"}) {
        const QString hash = withPrefix(QString::fromLatin1(prefix));
        EXPECT_TRUE(app::isAcceptableBcryptHash(hash)) << prefix;
        EXPECT_TRUE(app::verifyConnPwd(kPassword, hash)) << prefix;
        EXPECT_FALSE(app::verifyConnPwd(QStringLiteral("482912"), hash)) << prefix;
    }
}

TEST_F(VerifyConnPwd, AnEmptyHostPasswordAcceptsNothing) {
    // A host without a password must not be opened by a hash of the empty password.
    const auto emptyHash = app::bcryptHash(QString(), 4);
    ASSERT_TRUE(emptyHash);
    // This hash really does belong to the empty password, so comparing digests would accept it;
    // the refusal has to come from the host password being empty. A null QString and an empty one
    // are treated alike.
    EXPECT_FALSE(app::verifyConnPwd(QString(), *emptyHash));
    EXPECT_FALSE(app::verifyConnPwd(QStringLiteral(""), *emptyHash));
    EXPECT_FALSE(app::verifyConnPwd(QString(), goodHash));
}

TEST_F(VerifyConnPwd, RefusesHashesThatAreNotBcrypt) {
    // Drops "$2a$04$" and leaves the 53 characters of salt and digest, to be joined to other
    // prefixes.
    const QString body = goodHash.mid(7);
    // Some rows keep the right length on purpose. "NUL inside" joins 30 characters, the NUL and
    // the 29 from position 31 on, again 60, so a length check alone would let it through.
    // "Trailing NUL" has 61 characters, though read as a C string it would be the valid hash.
    const struct {
        const char* why;
        QString hash;
    } cases[] = {
        {"empty", QString()},
        {"failure token", QStringLiteral("*0")},
        {"md5-crypt", QStringLiteral("$1$abcdefgh$") + body.left(22)},
        {"sha512-crypt shape", QStringLiteral("$6$saltsalt$") + body},
        {"truncated to 59", goodHash.left(59)},
        {"one extra character", goodHash + QStringLiteral("a")},
        {"character outside the alphabet", goodHash.left(59) + QStringLiteral("-")},
        {"non-ASCII character", goodHash.left(59) + QStringLiteral("é")},
        {"$2x$ prefix", withPrefix(QStringLiteral("$2x$"))},
        {"$2$ prefix", QStringLiteral("$2$04$") + body},
        {"one-digit cost", QStringLiteral("$2a$4$") + body},
        {"cost below 04", QStringLiteral("$2a$03$") + body},
        {"non-digit cost", QStringLiteral("$2a$1a$") + body},
        {"missing $ after cost", QStringLiteral("$2a$04a") + body},
        {"trailing NUL", goodHash + QChar(u'\0')},
        {"NUL then junk", goodHash + QChar(u'\0') + QStringLiteral("junk")},
        {"NUL inside", goodHash.left(30) + QChar(u'\0') + goodHash.mid(31)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(app::isAcceptableBcryptHash(c.hash)) << c.why;
        EXPECT_FALSE(app::verifyConnPwd(kPassword, c.hash)) << c.why;
    }
}

TEST_F(VerifyConnPwd, RefusesCorrectHashesOfOtherSchemes) {
    // Real hashes of the right password: a peer must not get in with a scheme other than bcrypt.
    const struct {
        const char* prefix;
        // For the two SHA schemes this is a number of rounds, not a power of two as in bcrypt; 0
        // leaves md5-crypt at its fixed cost.
        unsigned long cost;
    } schemes[] = {{"$6$", 5000}, {"$5$", 5000}, {"$1$", 0}};
    for (const auto& scheme : schemes) {
        const QString hash = cryptDirect(kPassword, scheme.prefix, scheme.cost);
        // An empty hash would be refused as well and prove nothing about the scheme.
        ASSERT_FALSE(hash.isEmpty()) << scheme.prefix;
        EXPECT_FALSE(app::verifyConnPwd(kPassword, hash)) << scheme.prefix;
    }
}

TEST_F(VerifyConnPwd, RefusesAPlainPasswordWithANulCharacter) {
    // Read as a C string it would be "482913" and match.
    EXPECT_FALSE(app::verifyConnPwd(kPassword + QChar(u'\0') + QStringLiteral("x"), goodHash));
}

TEST(VerifyConnPwdCost, AcceptsCostsUpToTheLimitAndRefusesAboveIt) {
    // Pins the limit, because the "$2a$12$" and "$2a$13$" written out below depend on it.
    EXPECT_EQ(app::kMaxAcceptedBcryptCost, 12);

    const auto atLimit = app::bcryptHash(kPassword, app::kMaxAcceptedBcryptCost);
    ASSERT_TRUE(atLimit);
    EXPECT_TRUE(atLimit->startsWith(QStringLiteral("$2a$12$")));
    EXPECT_TRUE(app::verifyConnPwd(kPassword, *atLimit));

    // A real cost-13 hash of the right password: refused for its cost, not for a mismatch.
    const QString aboveLimit = cryptDirect(kPassword, "$2a$", app::kMaxAcceptedBcryptCost + 1);
    ASSERT_TRUE(aboveLimit.startsWith(QStringLiteral("$2a$13$"))) << aboveLimit.toStdString();
    EXPECT_FALSE(app::isAcceptableBcryptHash(aboveLimit));
    EXPECT_FALSE(app::verifyConnPwd(kPassword, aboveLimit));

    // Computing these would take the host minutes to days; they must be refused up front.
    for (const char* prefix : {"$2a$13$", "$2b$20$", "$2y$31$", "$2a$99$"}) {
        const QString hash = QString::fromLatin1(prefix) + bcryptBody();
        // The right length rules out a refusal for size, leaving the cost as what is wrong with
        // the hash.
        ASSERT_EQ(hash.size(), 60);
        EXPECT_FALSE(app::isAcceptableBcryptHash(hash)) << prefix;
        EXPECT_FALSE(app::verifyConnPwd(kPassword, hash)) << prefix;
    }
}

TEST(IsAcceptableBcryptHash, AcceptsEveryPrefixAndCostInRange) {
    for (const char* prefix : {"$2a$", "$2b$", "$2y$"}) {
        for (int cost = app::kMinBcryptCost; cost <= app::kMaxAcceptedBcryptCost; ++cost) {
            // The cost is padded to two digits, so 4 gives "04$" and 12 gives "12$", and the whole
            // is 60 characters for each cost in the range.
            const QString hash = QString::fromLatin1(prefix) +
                                 QStringLiteral("%1$").arg(cost, 2, 10, QChar(u'0')) + bcryptBody();
            EXPECT_TRUE(app::isAcceptableBcryptHash(hash)) << hash.toStdString();
        }
    }
}

}  // namespace
