// The multipart form body: its boundary, its exact bytes and its reading in pieces.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/core/api/MultipartBody.h"

namespace {

using app::MultipartBody;
using app::MultipartForm;

// The number is padded with zeros to ten digits, the width of the largest quint32, so boundaries
// with the same prefix have the same length. 42 becomes 0000000042, and 4294967295 fills the width
// and would show up as -1 if it were printed as signed.
TEST(MultipartBoundary, PrefixDashAndTenDigitNumber) {
    struct Case {
        quint32 random;
        const char* expected;
    };
    const Case cases[] = {
        {0, "p-0000000000"},
        {42, "p-0000000042"},
        {1234567890, "p-1234567890"},
        {4294967295u, "p-4294967295"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::multipartBoundary("p", c.random), QByteArray(c.expected)) << c.random;
    }
}

// A quote or backslash gets a backslash before it, so a"b\c becomes "a\"b\\c". CR and LF are
// dropped, since a line break in a file name would start a header line of its own. Other text
// stays as UTF-8.
TEST(MultipartBoundary, QuotedParametersCannotLeaveTheirQuotes) {
    EXPECT_EQ(app::quotedParameter("20240105.log"), "\"20240105.log\"");
    EXPECT_EQ(app::quotedParameter("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(app::quotedParameter("x\r\nContent-Type: evil"), "\"xContent-Type: evil\"");
    EXPECT_EQ(app::quotedParameter("日志"), "\"" + QString("日志").toUtf8() + "\"");
}

class MultipartBodyTest : public ::testing::Test {
protected:
    QString write(const QByteArray& content) {
        const QString path = dir.filePath("20240105.log");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    // The length is given apart from the path, so a test can declare less or more than the file
    // holds.
    MultipartForm form(const QString& path, qint64 length) {
        return MultipartForm{{{"connId", "123456789"}}, "file", "20240105.log", path, length};
    }
    QTemporaryDir dir;
};

TEST_F(MultipartBodyTest, IsTheStandardFormWithTheFileCutAtItsLength) {
    const QString path = write("abc\ndef\nstill being written");
    QString error;
    // Eight bytes cover "abc\ndef\n", so "still being written" must not appear. The CRLF after the
    // file data belongs to the closing boundary and not to the file.
    auto body = MultipartBody::open(form(path, 8), "B-0000000001", &error);
    ASSERT_TRUE(body) << error.toStdString();
    const QByteArray expected =
        "--B-0000000001\r\n"
        "Content-Disposition: form-data; name=\"connId\"\r\n"
        "\r\n"
        "123456789\r\n"
        "--B-0000000001\r\n"
        "Content-Disposition: form-data; name=\"file\"; filename=\"20240105.log\"\r\n"
        "Content-Type: application/octet-stream\r\n"
        "\r\n"
        "abc\ndef\n"
        "\r\n--B-0000000001--\r\n";
    EXPECT_EQ(body->contentType(), "multipart/form-data; boundary=B-0000000001");
    EXPECT_EQ(body->size(), expected.size());
    EXPECT_EQ(body->readAll(), expected);
    EXPECT_TRUE(body->atEnd());
}

TEST_F(MultipartBodyTest, ReadsTheSameInAnyPieceSizeAndAfterASeek) {
    QByteArray content;
    // The values run from 0 to 250 and start again, a cycle that fits none of the piece sizes, so
    // a block read from the wrong offset differs from the expected one. With 5000 bytes even a
    // 4096-byte piece ends inside the file.
    for (int i = 0; i < 5000; ++i) {
        content += char(i % 251);
    }
    const QString path = write(content);
    QString error;
    auto whole = MultipartBody::open(form(path, content.size()), "B", &error);
    ASSERT_TRUE(whole);
    const QByteArray expected = whole->readAll();
    ASSERT_EQ(expected.size(), whole->size());
    // One-byte reads stop at each join between the form's text and the file, while the large
    // pieces have to cross a join within one read.
    for (const qint64 piece : {1, 7, 100, 4096}) {
        auto body = MultipartBody::open(form(path, content.size()), "B", &error);
        ASSERT_TRUE(body);
        QByteArray read;
        while (!body->atEnd()) {
            const QByteArray chunk = body->read(piece);
            // An empty piece before the end would make this loop run forever, so it stops the
            // test.
            ASSERT_FALSE(chunk.isEmpty()) << piece;
            read += chunk;
        }
        EXPECT_EQ(read, expected) << piece;
    }
    // The network layer rewinds a body it must send again.
    ASSERT_TRUE(whole->seek(3));
    // The body had been read to its end. Offset 3 lies just after "--B", so the rest of the
    // opening text and the whole file have to come out a second time.
    EXPECT_EQ(whole->readAll(), expected.mid(3));
    EXPECT_FALSE(whole->seek(whole->size() + 1));
}

TEST_F(MultipartBodyTest, AnEmptyFileStillMakesAFilePart) {
    const QString path = write("");
    QString error;
    auto body = MultipartBody::open(form(path, 0), "B", &error);
    ASSERT_TRUE(body);
    // Of the three CRLFs the first ends the header, the second is the blank line and the third
    // belongs to the closing boundary, with zero file bytes between the last two.
    EXPECT_TRUE(
        body->readAll().endsWith("Content-Type: application/octet-stream\r\n\r\n\r\n--B--\r\n"));
}

TEST_F(MultipartBodyTest, AMissingOrShortFileGivesNoBody) {
    QString error;
    EXPECT_FALSE(MultipartBody::open(form(dir.filePath("none.log"), 1), "B", &error));
    EXPECT_FALSE(error.isEmpty());
    const QString path = write("abc");
    // Cleared so that the message of the missing file cannot satisfy the check for the short one,
    // where 4 bytes are declared and 3 exist.
    error.clear();
    EXPECT_FALSE(MultipartBody::open(form(path, 4), "B", &error));
    EXPECT_FALSE(error.isEmpty());
}

// A file cut shorter while it is being sent ends the body with an error, never with made-up
// bytes.
TEST_F(MultipartBodyTest, AFileCutWhileReadingIsAnError) {
    const QString path = write(QByteArray(1000, 'x'));
    QString error;
    auto body = MultipartBody::open(form(path, 1000), "B", &error);
    ASSERT_TRUE(body);
    // The file shrinks after open() has accepted its 1000 bytes, so the size already announced can
    // no longer be met.
    ASSERT_TRUE(QFile::resize(path, 10));
    const QByteArray read = body->read(body->size());
    EXPECT_LT(read.size(), body->size());
    char byte = 0;
    // The result must be -1 and not 0, so that a reader can tell a broken body from one that has
    // just run out.
    EXPECT_EQ(body->read(&byte, 1), -1);
}

}  // namespace
