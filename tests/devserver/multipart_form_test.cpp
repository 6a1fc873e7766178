// multipart/form-data parsing as the log upload needs it.
#include <gtest/gtest.h>

#include "devserver/MultipartForm.h"

namespace devserver {
namespace {

// Hands literal header values and request bodies to MultipartForm and checks what comes out. An
// upload is read in two steps: boundaryOf takes the boundary from the content type, and parse cuts
// the body at that boundary into parts that field() looks up by name. No state is shared between
// the tests, and a body that parse refuses gives a false result instead of a form.
TEST(MultipartForm, BoundaryFromTheContentType) {
    EXPECT_EQ(MultipartForm::boundaryOf("multipart/form-data; boundary=abc-123"), "abc-123");
    EXPECT_EQ(MultipartForm::boundaryOf("Multipart/Form-Data; charset=x; boundary=\"a b\""), "a b");
    EXPECT_EQ(MultipartForm::boundaryOf("application/json; boundary=abc"), "");
    EXPECT_EQ(MultipartForm::boundaryOf("multipart/form-data"), "");
}

TEST(MultipartForm, SplitsFieldsAndFilesKeepingContentExactly) {
    // The file's content holds a line that starts with "--XyZ" but goes on with "z", so a matching
    // prefix must not end the part. It closes with three CRLFs: the last belongs to the boundary
    // line after it, which leaves two in the expected content.
    const QByteArray body =
        "preamble\r\n"
        "--XyZ\r\n"
        "Content-Disposition: form-data; name=\"connId\"\r\n\r\n"
        "123456789\r\n"
        "--XyZ\r\n"
        "Content-Disposition: form-data; name=\"file\"; filename=\"20240101.log\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n"
        "a\r\n--XyZz not a boundary\r\n\r\n\r\n"
        "--XyZ--\r\n";
    const auto form = MultipartForm::parse(body, "XyZ");
    ASSERT_TRUE(form);
    ASSERT_EQ(form->parts().size(), 2);
    EXPECT_EQ(form->field(QStringLiteral("connId"))->content, "123456789");
    EXPECT_FALSE(form->field(QStringLiteral("connId"))->fileName);
    const FormPart* file = form->field(QStringLiteral("file"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->fileName, QStringLiteral("20240101.log"));
    EXPECT_EQ(file->contentType, "application/octet-stream");
    EXPECT_EQ(file->content, "a\r\n--XyZz not a boundary\r\n\r\n");
    EXPECT_EQ(form->field(QStringLiteral("missing")), nullptr);
}

TEST(MultipartForm, EmptyFileAndEscapedFileName) {
    // The body carries a backslash before each inner quote, which must not end the file name.
    // Between the blank line and "--b--" stands just the CRLF of the closing line, so the content
    // is zero bytes long; the part still exists.
    const QByteArray body =
        "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a \\\"q\\\".log\"\r\n\r\n"
        "\r\n--b--";
    const auto form = MultipartForm::parse(body, "b");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->field(QStringLiteral("file"))->fileName, QStringLiteral("a \"q\".log"));
    EXPECT_TRUE(form->field(QStringLiteral("file"))->content.isEmpty());
}

TEST(MultipartForm, MalformedBodiesAreRefused) {
    const char* part = "Content-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n";
    EXPECT_FALSE(MultipartForm::parse(QByteArray("--b\r\n") + part, "b")) << "no closing line";
    EXPECT_FALSE(MultipartForm::parse(QByteArray("--c\r\n") + part + "--c--", "b"))
        << "other boundary";
    EXPECT_FALSE(MultipartForm::parse("--b\r\nContent-Type: text/plain\r\n\r\nx\r\n--b--", "b"))
        << "part without a name";
    EXPECT_FALSE(MultipartForm::parse("--b\r\n--b--", ""));
}

}  // namespace
}  // namespace devserver
