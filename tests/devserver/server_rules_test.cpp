// Rules of the server that need no connection: paths, log redaction, one-time codes, stored
// passwords, version comparison and the captcha picture.
#include <gtest/gtest.h>

#include <QImage>

#include "devserver/ApiPath.h"
#include "devserver/CaptchaImage.h"
#include "devserver/InfoContent.h"
#include "devserver/LogRedaction.h"
#include "devserver/OneTimeCodes.h"
#include "devserver/PasswordHash.h"

namespace devserver {
namespace {

// Calls the server's small rule functions directly and compares their results, with no server
// running. The subjects are independent: mapping request paths to endpoints, hiding secrets in log
// text, issuing and using up codes, hashing passwords, ordering version codes and drawing the
// captcha. The code stores are the ones with state, and there the order of the calls is what is
// tested.
TEST(ApiPath, EndpointPathUnderApiWithSlashesCollapsed) {
    // The prefix has to be a whole path segment followed by a slash: "/apix/base/login" merely
    // shares its letters, and "/api" alone lacks the slash, while "/api/" gives the root "/".
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"/api/base/login", QStringLiteral("/base/login")},
        {"/api//base/login", QStringLiteral("/base/login")},
        {"//api///app/login/appRegister", QStringLiteral("/app/login/appRegister")},
        {"/api/", QStringLiteral("/")},
        {"/apix/base/login", std::nullopt},
        {"/base/login", std::nullopt},
        {"/api", std::nullopt},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(apiEndpointPath(QString::fromLatin1(path)), expected) << path;
    }
    EXPECT_TRUE(isTestHookPath(QStringLiteral("//__test/requests")));
    // Test hooks live at the root; the same name under /api is an ordinary endpoint path.
    EXPECT_FALSE(isTestHookPath(QStringLiteral("/api/__test/requests")));
}

TEST(LogRedaction, SecretsAreHiddenAtAnyDepthAndNowhereElse) {
    // The keys are spread over the top level, a nested object and an object inside an array,
    // because the redaction has to walk into both kinds of container. "Password" with a capital
    // checks that case does not matter.
    const Json body = {{"username", "138"},
                       {"Password", "p1"},
                       {"nested", {{"newPassword", "p2"}, {"list", {{{"connPwd", "123"}}}}}},
                       {"cryptConnPwd", nullptr},
                       {"smsCode", "654321"}};
    const Json redacted = redactSecrets(body);
    EXPECT_EQ(redacted["username"], "138");
    EXPECT_EQ(redacted["Password"], "***");
    EXPECT_EQ(redacted["nested"]["newPassword"], "***");
    EXPECT_EQ(redacted["nested"]["list"][0]["connPwd"], "***");
    // A null stays null, so the log still shows that no value was sent.
    EXPECT_TRUE(redacted["cryptConnPwd"].is_null());
    EXPECT_EQ(redacted["smsCode"], "***");

    HttpRequest request;
    request.method = "GET";
    request.path = QStringLiteral("/api/x");
    // The token's value must vanish from the query while page=2 stays readable; the header value
    // must not appear either.
    request.query = {{QStringLiteral("token"), QStringLiteral("t-123")},
                     {QStringLiteral("page"), QStringLiteral("2")}};
    request.headers = {{"x-token", "secret-token"}};
    const QString line = describeRequest(request);
    EXPECT_FALSE(line.contains(QStringLiteral("t-123")));
    EXPECT_FALSE(line.contains(QStringLiteral("secret-token")));
    EXPECT_TRUE(line.contains(QStringLiteral("page=2")));
}

TEST(OneTimeCodes, CaptchaIsUsedUpByAnyAttemptSmsOnlyByTheRightOne) {
    OneTimeCodes captchas;
    const QString captcha = captchas.issue(QStringLiteral("111111"));
    // The wrong answer already uses the captcha up, so the right one on the next line fails as
    // well. A picture therefore allows a single guess.
    EXPECT_FALSE(captchas.consume(captcha, QStringLiteral("222222")));
    EXPECT_FALSE(captchas.consume(captcha, QStringLiteral("111111")));

    OneTimeCodes sms;
    const QString id = sms.issue(QStringLiteral("333333"), QStringLiteral("13800000000"));
    // consumeIfMatches removes the code just when both the code and the phone match. The two
    // failed attempts leave it in place, the third call succeeds and uses it up, and the fourth
    // finds nothing.
    EXPECT_FALSE(sms.consumeIfMatches(id, QStringLiteral("444444"), QStringLiteral("13800000000")));
    EXPECT_FALSE(sms.consumeIfMatches(id, QStringLiteral("333333"), QStringLiteral("13900000000")))
        << "the code belongs to the phone it was sent to";
    EXPECT_TRUE(sms.consumeIfMatches(id, QStringLiteral("333333"), QStringLiteral("13800000000")));
    EXPECT_FALSE(sms.consumeIfMatches(id, QStringLiteral("333333"), QStringLiteral("13800000000")));
    EXPECT_FALSE(sms.consume(QStringLiteral("unknown"), QString()));
}

TEST(OneTimeCodes, OnlyTheNewestAreKept) {
    OneTimeCodes codes;
    const QString oldest = codes.issue(QStringLiteral("1"));
    // With the first code, kMaxKept + 1 codes are issued, one more than the store keeps, so the
    // oldest has to go.
    for (int i = 0; i < OneTimeCodes::kMaxKept; ++i) {
        codes.issue(QStringLiteral("2"));
    }
    EXPECT_FALSE(codes.find(oldest));
}

TEST(PasswordHash, SaltedSoEqualPasswordsStoreDifferently) {
    const PasswordHash a = PasswordHash::make(QStringLiteral("same"));
    const PasswordHash b = PasswordHash::make(QStringLiteral("same"));
    // Each call to make() uses its own salt, so comparing digests cannot tell whether two
    // passwords are equal; matches() has to be used for that.
    EXPECT_NE(a.digest, b.digest);
    EXPECT_TRUE(a.matches(QStringLiteral("same")));
    EXPECT_FALSE(a.matches(QStringLiteral("Same")));
    EXPECT_FALSE(a.matches(QString()));
}

TEST(InfoContent, NewerVersionCodes) {
    EXPECT_TRUE(InfoContent::isNewer(QStringLiteral("300"), QStringLiteral("201")));
    EXPECT_FALSE(InfoContent::isNewer(QStringLiteral("201"), QStringLiteral("300")));
    EXPECT_FALSE(InfoContent::isNewer(QStringLiteral("300"), QStringLiteral("300")));
    // When the running version is not known, the offered one counts as newer.
    EXPECT_TRUE(InfoContent::isNewer(QStringLiteral("300"), QString())) << "unknown running";
    // Codes that are not whole numbers can be ordered as well.
    EXPECT_TRUE(InfoContent::isNewer(QStringLiteral("2.1"), QStringLiteral("2.0")));
}

TEST(CaptchaImage, DigitsMakeVisiblyDifferentPictures) {
    QRandomGenerator random(7);
    const QImage image = CaptchaImage::render(QStringLiteral("123456"), random);
    EXPECT_EQ(image.size(), QSize(CaptchaImage::kWidth, CaptchaImage::kHeight));

    // The same noise (same seed) with other digits: the figures must change many pixels.
    QRandomGenerator sameA(11), sameB(11);
    const QImage eights = CaptchaImage::render(QStringLiteral("888888"), sameA);
    const QImage ones = CaptchaImage::render(QStringLiteral("111111"), sameB);
    int darkEights = 0, darkOnes = 0;
    for (int y = 0; y < eights.height(); ++y) {
        for (int x = 0; x < eights.width(); ++x) {
            // Each comparison adds 0 or 1, which counts the pixels whose grey value, from 0 for
            // black to 255 for white, is under 120.
            darkEights += qGray(eights.pixel(x, y)) < 120;
            darkOnes += qGray(ones.pixel(x, y)) < 120;
        }
    }
    EXPECT_GT(darkOnes, 200) << "strokes are drawn";
    // Seven strokes against two would be 3.5 times the dark pixels; asking for more than twice
    // leaves room for noise and for strokes of unequal length.
    EXPECT_GT(darkEights, darkOnes * 2) << "an 8 has seven strokes, a 1 two";

    // Two digits instead of six: the text may be shorter than a usual captcha. Decoding the result
    // shows that the bytes are a readable PNG.
    const QByteArray png = CaptchaImage::renderPng(QStringLiteral("42"), random);
    QImage decoded;
    EXPECT_TRUE(decoded.loadFromData(png, "PNG"));
}

}  // namespace
}  // namespace devserver
