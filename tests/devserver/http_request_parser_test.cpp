// The HTTP/1.1 request parser: what it takes from the byte stream and what it refuses.
#include <gtest/gtest.h>

#include "devserver/HttpRequestParser.h"

namespace devserver {
namespace {

// Puts the decoding rules into one request, then checks that nothing is left over after it.
TEST(HttpRequestParser, ReadsRequestLineHeadersQueryAndBody) {
    HttpRequestParser parser;
    parser.feed(
        "PUT /api/x?name=%E5%B0%8F+A&flag&n=1&n=2 HTTP/1.1\r\n"
        "Host: localhost\r\n"
        "X-Token: abc\r\n"
        "Accept: a\r\n"
        "accept: b\r\n"
        "Content-Length: 7\r\n\r\n"
        "{\"a\":1}");
    const auto request = parser.next();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "PUT");
    EXPECT_EQ(request->path, QStringLiteral("/api/x"));
    // The percent sequence is decoded as UTF-8 and the plus sign as a space.
    EXPECT_EQ(request->queryValue(QStringLiteral("name")), QStringLiteral("小 A"));
    EXPECT_TRUE(request->hasQuery(QStringLiteral("flag")));
    // The first value wins when a query name is repeated.
    EXPECT_EQ(request->queryValue(QStringLiteral("n")), QStringLiteral("1"));
    EXPECT_EQ(request->header("x-token"), "abc");
    // Repeated headers are joined in order with a comma, and "Accept" and "accept" count as the
    // same name.
    EXPECT_EQ(request->header("accept"), "a, b");
    EXPECT_EQ(request->body, "{\"a\":1}");
    EXPECT_TRUE(request->keepAlive());
    EXPECT_FALSE(parser.next());
    // next() also returns nothing when it merely needs more bytes. A status of 0 tells that apart
    // from a refusal.
    EXPECT_EQ(parser.errorStatus(), 0);
}

TEST(HttpRequestParser, WaitsForBytesThatArriveOneByOneAndSplitsPipelinedRequests) {
    const QByteArray stream =
        "POST /a HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc"
        "GET /b HTTP/1.1\r\n\r\n"
        "POST /c HTTP/1.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    HttpRequestParser parser;
    QList<HttpRequest> requests;
    // next() is asked after every single byte, so it has to hold back a request until its last
    // byte is in. Content-Length decides where "abc" ends and the following GET begins.
    for (const char byte : stream) {
        parser.feed(QByteArray(1, byte));
        while (auto request = parser.next()) {
            requests.append(*request);
        }
    }
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].path, QStringLiteral("/a"));
    EXPECT_EQ(requests[0].body, "abc");
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_TRUE(requests[1].body.isEmpty());
    EXPECT_FALSE(requests[2].keepAlive());
}

TEST(HttpRequestParser, KeepAliveFollowsVersionAndConnectionHeader) {
    // The head comes without its last line break: the first added pair ends that line and the
    // second ends the head. It must be complete and valid, since the result of next() is used
    // unchecked.
    const auto keepAlive = [](const QByteArray& head) {
        HttpRequestParser parser;
        parser.feed(head + "\r\n\r\n");
        return parser.next()->keepAlive();
    };
    // HTTP/1.1 stays open unless told to close, and HTTP/1.0 closes unless told to stay. The
    // header's value is compared without regard to case.
    EXPECT_TRUE(keepAlive("GET / HTTP/1.1"));
    EXPECT_FALSE(keepAlive("GET / HTTP/1.1\r\nConnection: Close"));
    EXPECT_FALSE(keepAlive("GET / HTTP/1.0"));
    EXPECT_TRUE(keepAlive("GET / HTTP/1.0\r\nConnection: keep-alive"));
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
struct Refusal {
    const char* name;
    QByteArray stream;
    int status;
};

class RefusedRequests : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedRequests, AnswerWithTheirStatus) {
    HttpRequestParser parser;
    parser.feed(GetParam().stream);
    // A refusal yields no request; its reason is only in errorStatus().
    EXPECT_FALSE(parser.next());
    EXPECT_EQ(parser.errorStatus(), GetParam().status);
    // Nothing after a refusal is read.
    parser.feed("GET / HTTP/1.1\r\n\r\n");
    EXPECT_FALSE(parser.next());
}

// Two cases are refused before all the bytes are in: bodyTooLarge on the announced length alone,
// with no body sent, and headTooLarge although the blank line that ends a head never came. With
// conflicting lengths, neither value is preferred to the other.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRequests,
    ::testing::Values(
        Refusal{"chunked", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 411},
        Refusal{"notARequestLine", "hello\r\n\r\n", 400},
        Refusal{"blankInTarget", "GET /a b HTTP/1.1\r\n\r\n", 400},
        Refusal{"http2", "GET / HTTP/2.0\r\n\r\n", 505},
        Refusal{"badLength", "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", 400},
        Refusal{"conflictingLengths",
                "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400},
        Refusal{"headerWithoutColon", "GET / HTTP/1.1\r\nHost localhost\r\n\r\n", 400},
        Refusal{"bodyTooLarge", "POST / HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n", 413},
        Refusal{"headTooLarge",
                "GET / HTTP/1.1\r\nX: " + QByteArray(HttpRequestParser::kMaxHeadBytes + 1, 'a'),
                431}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace devserver
