// Log uploads, use records, feedback and the information endpoints.
#include <gtest/gtest.h>

#include <QHttpMultiPart>
#include <QNetworkRequest>

#include "tests/devserver/DevServerTestClient.h"

namespace devserver::test {
namespace {

// Sends log uploads, use records, feedback and information requests to a running server and checks
// both the answer and what the server kept. The fixture signs in one account, and its token goes
// with most requests; the /__test/ hooks then show the stored data or set the version to offer.
// This helper turns a JSON value into text and gives "<not text>" for another kind, so a wrong
// type fails the comparison instead of throwing.
std::string text(const Json& value) {
    return value.is_string() ? value.get<std::string>() : std::string("<not text>");
}

class Records : public DevServerTest {
protected:
    // The base set-up comes first because it provides the server. The account is put straight into
    // the server's state, and the sign-in then gets a token as a client would.
    void SetUp() override {
        DevServerTest::SetUp();
        ASSERT_TRUE(server->state().accounts.addAccount(QStringLiteral("13800000021"),
                                                        QStringLiteral("pw-1")));
        token = signIn(QStringLiteral("13800000021"), QStringLiteral("pw-1"));
    }

    // Takes over the form, which must stay alive while the request is being sent. Making the reply
    // its parent ties the two together, so deleteLater() on the reply frees the form too; callers
    // create it with new and never delete it. Qt writes the Content-Type header with the boundary
    // itself.
    Answer upload(QHttpMultiPart* form) {
        QNetworkRequest request(url(QStringLiteral("/api/base/uploadLogs")));
        request.setSslConfiguration(trustingTestCa());
        request.setRawHeader("x-token", token.toUtf8());
        QNetworkReply* reply = nam.post(request, form);
        form->setParent(reply);
        waitFor(reply);
        Answer answer = answerOf(reply);
        reply->deleteLater();
        return answer;
    }

    QString token;
};

// Without a filename in the disposition the part counts as a plain field, not as a file.
QHttpPart textPart(const QByteArray& name, const QByteArray& value) {
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"" + name + "\"");
    part.setBody(value);
    return part;
}

TEST_F(Records, LogUploadIsParsedIntoConnIdFileNameAndExactContent) {
    // Content that looks like a boundary line and holds every byte value.
    QByteArray content = "line 1\r\n--not-the-boundary\r\n";
    // The counter is an int because a char could not reach 256. The content comes to 28 bytes of
    // text and 256 single bytes, 284 in all, and the size check below expects that number.
    for (int i = 0; i < 256; ++i) {
        content += char(i);
    }
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    form->append(textPart("connId", "123456789"));
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   "form-data; name=\"file\"; filename=\"20240101.log\"");
    file.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
    file.setBody(content);
    form->append(file);

    const Answer answer = upload(form);
    ASSERT_EQ(answer.code(), 0) << answer.body.data();
    EXPECT_FALSE(answer.msg().isEmpty());
    const Json uploads = hook("GET", QStringLiteral("/__test/uploads"));
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]["connId"], "123456789");
    EXPECT_EQ(uploads[0]["fileName"], "20240101.log");
    EXPECT_EQ(uploads[0]["size"], content.size());
    // The hook sends the bytes as Base64 since JSON text cannot carry arbitrary bytes. Comparing
    // the decoded content catches a changed or lost byte that the size alone would not show.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(text(uploads[0]["contentBase64"]))),
              content);
    // The request log shows the form's fields, not the file's bytes.
    EXPECT_TRUE(logLines.join('\n').contains(
        QStringLiteral("connId=123456789, file=file \"20240101.log\" (%1 bytes)")
            .arg(content.size())));
}

TEST_F(Records, UploadWithoutAFileOrNotAsAFormIsRefused) {
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    // A form that is well built but has no file part; its connId is empty as well.
    form->append(textPart("connId", ""));
    EXPECT_EQ(upload(form).code(), 7);
    // Here the body is JSON instead of a form, and the endpoint answers with the same code 7.
    EXPECT_EQ(api("POST", QStringLiteral("/base/uploadLogs"), Json{{"connId", "1"}}, token).code(),
              7);
    // A refused upload must not leave a partial entry behind.
    EXPECT_TRUE(hook("GET", QStringLiteral("/__test/uploads")).empty());
}

TEST_F(Records, UseRecordsAreListedNewestFirstPageByPageAndOnlyForTheirAccount) {
    // Twelve records fill one page of ten and leave two for the next. The notes n1 to n12 record
    // the order of creation, which the page checks read back.
    for (int i = 1; i <= 12; ++i) {
        const Answer created = api("POST", QStringLiteral("/useRecord/createMyUseRecord"),
                                   Json{{"ID", nullptr},
                                        {"fromConnId", "111111111"},
                                        {"toConnId", "222222222"},
                                        {"module", "requestShell"},
                                        {"note", "n" + std::to_string(i)},
                                        {"status", 1}},
                                   token);
        ASSERT_EQ(created.code(), 0) << created.body.data();
    }
    Answer page1 =
        apiNoBody("GET", QStringLiteral("/useRecord/getMyUseRecordList?page=1&pageSize=10"), token);
    ASSERT_EQ(page1.code(), 0);
    const Json& data = page1.json["data"];
    // The total counts the account's records, 12, and not the 10 items on this page.
    EXPECT_EQ(data["total"], 12);
    EXPECT_EQ(data["page"], 1);
    EXPECT_EQ(data["pageSize"], 10);
    ASSERT_EQ(data["items"].size(), 10u);
    EXPECT_EQ(data["items"][0]["note"], "n12");
    EXPECT_EQ(data["items"][0]["module"], "requestShell");
    EXPECT_TRUE(data["items"][0]["CreatedAt"].is_string());

    const Answer page2 =
        apiNoBody("GET", QStringLiteral("/useRecord/getMyUseRecordList?page=2&pageSize=10"), token);
    // Newest first, page 2 holds n2 and n1, so the oldest record is at index 1.
    ASSERT_EQ(page2.json["data"]["items"].size(), 2u);
    EXPECT_EQ(page2.json["data"]["items"][1]["note"], "n1");

    ASSERT_TRUE(
        server->state().accounts.addAccount(QStringLiteral("13800000022"), QStringLiteral("pw-2")));
    const QString otherToken = signIn(QStringLiteral("13800000022"), QStringLiteral("pw-2"));
    // The second account has created nothing. A total of 12 would mean that the list is not
    // limited to the account behind the token.
    EXPECT_EQ(apiNoBody("GET", QStringLiteral("/useRecord/getMyUseRecordList?page=1&pageSize=10"),
                        otherToken)
                  .json["data"]["total"],
              0);
}

TEST_F(Records, FeedbackIsKept) {
    const Answer answer = api("POST", QStringLiteral("/base/createFeedbackByApp"),
                              Json{{"content", "画面卡顿"}, {"email", ""}, {"phone", ""}}, token);
    EXPECT_EQ(answer.code(), 0);
    const Json feedback = hook("GET", QStringLiteral("/__test/feedback"));
    ASSERT_EQ(feedback.size(), 1u);
    EXPECT_EQ(feedback[0]["content"], "画面卡顿");
    // An empty address is accepted and comes back as an empty string, not as null or a missing
    // field.
    EXPECT_EQ(feedback[0]["email"], "");
}

TEST_F(Records, PolicyAndCommonQuestions) {
    const Answer policy = apiNoBody("GET", QStringLiteral("/base/GetPolicy"));
    ASSERT_EQ(policy.code(), 0);
    EXPECT_TRUE(toQString(text(policy.json["data"]["content"])).contains(QStringLiteral("隐私")));

    const Answer questions = apiNoBody("GET", QStringLiteral("/base/GetCommonQuestions"));
    ASSERT_EQ(questions.code(), 0);
    const Json& list = questions.json["data"]["commonQuestions"];
    // Has to be an ASSERT: with an empty list the loop below would check nothing and pass.
    ASSERT_GT(list.size(), 4u) << "more than one page of four, so a reshuffle shows others";
    for (const Json& question : list) {
        EXPECT_FALSE(text(question["title"]).empty());
        EXPECT_FALSE(text(question["content"]).empty());
    }
    EXPECT_EQ(text(questions.json["data"]["url"]).rfind("https://", 0), 0u);
}

TEST_F(Records, VersionCheckOffersOnlyANewerConfiguredVersion) {
    // Only versionCode varies, through %1. arg() returns a new string, so the same pattern serves
    // each request.
    const QString check = QStringLiteral(
        "/base/checkAppVersion?appName=telmora_remote&packageName=p&versionName=2.0.1"
        "&versionCode=%1&os=linux");
    // Nothing is configured yet, and the answer is then an empty object, not null.
    EXPECT_EQ(apiNoBody("GET", check.arg(201)).json["data"], Json::object());

    hook("POST", QStringLiteral("/__test/upgradeVersion"),
         Json{{"versionName", "2.1.0"}, {"versionCode", "300"}, {"title", "新版本"}});
    const Answer offered = apiNoBody("GET", check.arg(201));
    ASSERT_EQ(offered.code(), 0);
    const Json& upgrade = offered.json["data"]["upgradeVersion"];
    EXPECT_EQ(upgrade["versionCode"], "300") << "as text, not a number";
    EXPECT_EQ(upgrade["versionName"], "2.1.0");
    EXPECT_EQ(upgrade["title"], "新版本");
    // Three fields were posted but 15 come back, so the server fills in the others and the client
    // gets a complete offer.
    EXPECT_EQ(upgrade.size(), 15u);
    // The running version equals the offered one, and an offer needs a higher code: 300 is offered
    // to 201 but not to 300.
    EXPECT_EQ(apiNoBody("GET", check.arg(300)).json["data"], Json::object());

    // offerToAll lifts the comparison, so the same code 300 is now offered to a client that
    // already runs 300.
    hook("POST", QStringLiteral("/__test/upgradeVersion"),
         Json{{"versionCode", "300"}, {"offerToAll", true}});
    EXPECT_TRUE(apiNoBody("GET", check.arg(300)).json["data"].contains("upgradeVersion"));
    // After the delete even the older 201 gets the empty object again.
    hook("DELETE", QStringLiteral("/__test/upgradeVersion"));
    EXPECT_EQ(apiNoBody("GET", check.arg(201)).json["data"], Json::object());
}

}  // namespace
}  // namespace devserver::test
