/*
 * Pins down the byte layout of file chunks and the text of their acknowledgements. A chunk is a
 * JSON header, a newline and the raw payload, and the limit applies to the whole message, so the
 * room for payload shrinks as the header grows. The tests build messages with the encoder, read
 * them back with the parser, and also feed both parsers handwritten text. Parsers report failure
 * through an empty optional with an error text, or through a kind, so callers have to look at that
 * first. File names are checked separately.
 */
#include "app/session/files/transfer/FileChunkFrame.h"

#include <gtest/gtest.h>

namespace {

using namespace app;

// The comparison is on exact bytes, so a reordered key or an added space fails even though the
// JSON would mean the same.
TEST(FileChunkFrame, TheHeaderIsCompactJsonInWireOrderFollowedByANewline) {
    EXPECT_EQ(chunkHeaderBytes(QStringLiteral("a.txt"), 0, 10),
              QByteArray(R"({"version":1,"filename":"a.txt","messageSize":16000,"chunkStart":0,)"
                         R"("fileSize":10,"meta":{"type":"file"}})"
                         "\n"));
}

// The header has no fixed length, so capacity has to be worked out for each chunk from its own
// name, offset and size. For a.txt at 0 of 10 the header takes 105 bytes; out of a 16000-byte
// message that leaves 15895.
TEST(FileChunkFrame, HeaderLengthCountsBytesNotCharactersAndAFullChunkIsTheMessageSize) {
    struct Case {
        const char* name;  // UTF-8
        qint64 chunkStart;
        qint64 fileSize;
        qint64 headerBytes;  // with the separator
    };
    // The rows differ by bytes that can be counted: the Chinese name adds 5 to 105, giving 110.
    // Going from 0 to 123456 adds 5 digits and from 10 to 999999999 adds 7, giving 122.
    const Case cases[] = {
        {"a.txt", 0, 10, 105},
        // Two Chinese characters: 6 characters, 10 bytes.
        {"报告.pdf", 0, 10, 110},
        // More digits in the offsets make the header longer still.
        {"报告.pdf", 123456, 999999999, 122},
        {"a.txt", 15897, 40000, 112},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(chunkHeaderBytes(name, c.chunkStart, c.fileSize).size(), c.headerBytes);
        const qint64 capacity = payloadCapacity(name, c.chunkStart, c.fileSize);
        EXPECT_EQ(capacity, kChunkMessageSize - c.headerBytes);
        // Filling the payload to exactly the capacity shows that header, separator and payload
        // together hit the limit, with no byte wasted or over.
        const QByteArray full =
            encodeChunk(name, c.chunkStart, c.fileSize, QByteArray(capacity, 'x'));
        EXPECT_EQ(full.size(), kChunkMessageSize);
    }
}

TEST(FileChunkFrame, AChunkReadsBackWithItsPayloadWhateverItsSize) {
    const QString name = QStringLiteral("报告.pdf");
    const qint64 capacity = payloadCapacity(name, 0, 100000);
    // Payload sizes around the capacity and none at all; bytes include the separator value.
    for (const qint64 size : {qint64{0}, qint64{1}, capacity - 1, capacity}) {
        // A payload full of newlines proves that the parser splits at the first newline only. The
        // header itself holds no raw newline, because JSON escapes it inside strings.
        QByteArray payload(size, '\n');
        if (size > 0) {
            // A leading zero byte would cut the payload short if it were ever handled as a C
            // string.
            payload[0] = '\0';
        }
        const FileChunkParse parsed = parseChunk(encodeChunk(name, 0, 100000, payload));
        ASSERT_TRUE(parsed.chunk) << size << " " << parsed.error.toStdString();
        EXPECT_EQ(parsed.chunk->filename, name);
        EXPECT_EQ(parsed.chunk->chunkStart, 0);
        EXPECT_EQ(parsed.chunk->fileSize, 100000);
        EXPECT_EQ(parsed.chunk->payload, payload);
        // With chunkStart 0 the end offset equals the payload size.
        EXPECT_EQ(parsed.chunk->end(), size);
        EXPECT_EQ(parsed.chunk->meta.value(QStringLiteral("type")), QStringLiteral("file"));
    }
    // One byte more than fits is no chunk message any more.
    EXPECT_FALSE(parseChunk(encodeChunk(name, 0, 100000, QByteArray(capacity + 1, 'x'))).chunk);
}

// A file of 0 bytes still needs one message, otherwise the other side would hear nothing of it.
// That chunk starts and ends at 0, which equals the file size.
TEST(FileChunkFrame, AnEmptyFileIsOneChunkWithHeaderOnly) {
    const QByteArray message = encodeChunk(QStringLiteral("empty"), 0, 0, {});
    EXPECT_TRUE(message.endsWith('\n'));
    const FileChunkParse parsed = parseChunk(message);
    ASSERT_TRUE(parsed.chunk);
    EXPECT_TRUE(parsed.chunk->payload.isEmpty());
    EXPECT_EQ(parsed.chunk->end(), parsed.chunk->fileSize);
}

TEST(FileChunkFrame, MalformedHeadersAreRefused) {
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is not a continuation byte, so the name
    // cannot be decoded.
    const QByteArray invalidUtf8 = QByteArray(R"({"filename":"a)") + char(0xC3) + char(0x28) +
                                   R"(","chunkStart":0,"fileSize":1})";
    // Apart from the first row each message has its separator, so the refusal comes from the
    // header. Numbers have to be whole, not negative and within qint64: 18446744073709551615 is
    // 2^64 - 1 and does not fit. A meta value, when present, has to be an object with plain string
    // values.
    const QByteArray cases[] = {
        "no separator at all",
        "\npayload",
        "not json\nx",
        "[1,2]\nx",
        invalidUtf8 + "\nx",
        R"({"chunkStart":0,"fileSize":1})"
        "\n",
        R"({"filename":5,"chunkStart":0,"fileSize":1})"
        "\n",
        R"({"filename":"a","fileSize":1})"
        "\n",
        R"({"filename":"a","chunkStart":-1,"fileSize":1})"
        "\n",
        R"({"filename":"a","chunkStart":1.5,"fileSize":3})"
        "\n",
        R"({"filename":"a","chunkStart":"0","fileSize":1})"
        "\n",
        R"({"filename":"a","chunkStart":0})"
        "\n",
        R"({"filename":"a","chunkStart":0,"fileSize":-4})"
        "\n",
        R"({"filename":"a","chunkStart":0,"fileSize":18446744073709551615})"
        "\n",
        R"({"filename":"a","chunkStart":0,"fileSize":1,"meta":{"type":1}})"
        "\n",
        R"({"filename":"a","chunkStart":0,"fileSize":1,"meta":"file"})"
        "\n",
        R"({"filename":"a","chunkStart":0,"fileSize":1,"meta":{"t":{"deep":[]}}})"
        "\n",
    };
    for (const QByteArray& message : cases) {
        const FileChunkParse parsed = parseChunk(message);
        EXPECT_FALSE(parsed.chunk) << message.toStdString();
        EXPECT_FALSE(parsed.error.isEmpty()) << message.toStdString();
    }
}

// The header also lacks version and messageSize, so the parser does without them too. One payload
// byte at offset 3 just reaches the file size of 4.
TEST(FileChunkFrame, AHeaderWithoutMetaHasAnEmptyMap) {
    const FileChunkParse parsed = parseChunk(R"({"filename":"a","chunkStart":3,"fileSize":4})"
                                             "\nz");
    ASSERT_TRUE(parsed.chunk);
    EXPECT_TRUE(parsed.chunk->meta.isEmpty());
    EXPECT_EQ(parsed.chunk->payload, QByteArray("z"));
}

TEST(FileChunkAck, IsCompactJsonInWireOrder) {
    EXPECT_EQ(chunkAckText(31790, true),
              QStringLiteral(R"({"version":1,"type":"acknowledge","acknowledgeChunk":31790,)"
                             R"("acknowledgeFile":true})"));
}

// The type decides first: a different string gives OtherType even without the acknowledge fields,
// while a type that is not a string is Malformed. Version may be absent, as the second row shows.
TEST(FileChunkAck, ReadsAcknowledgementsOtherTypesAndJunkApart) {
    struct Case {
        const char* text;
        ChunkAckParse::Kind kind;
        qint64 chunk;
        bool complete;
    };
    using K = ChunkAckParse::Kind;
    const Case cases[] = {
        {R"({"version":1,"type":"acknowledge","acknowledgeChunk":0,"acknowledgeFile":false})",
         K::Ack, 0, false},
        {R"({"type":"acknowledge","acknowledgeChunk":16000,"acknowledgeFile":true})", K::Ack, 16000,
         true},
        {R"({"type":"hello"})", K::OtherType, 0, false},
        {R"({"type":"acknowledge","acknowledgeChunk":"5","acknowledgeFile":true})", K::Malformed, 0,
         false},
        {R"({"type":"acknowledge","acknowledgeChunk":5})", K::Malformed, 0, false},
        {R"({"type":"acknowledge","acknowledgeChunk":-5,"acknowledgeFile":false})", K::Malformed, 0,
         false},
        {R"({"type":7})", K::Malformed, 0, false},
        {R"(["acknowledge"])", K::Malformed, 0, false},
        {"acknowledge", K::Malformed, 0, false},
    };
    for (const Case& c : cases) {
        const ChunkAckParse parsed = parseChunkAck(QString::fromUtf8(c.text));
        EXPECT_EQ(parsed.kind, c.kind) << c.text;
        // For the other kinds the expected chunk and complete values are only placeholders and are
        // not compared.
        if (c.kind == K::Ack) {
            EXPECT_EQ(parsed.ack.chunkStart, c.chunk) << c.text;
            EXPECT_EQ(parsed.ack.fileComplete, c.complete) << c.text;
        }
    }
}

// The second argument of isSafeFileName selects the Windows rules. The colon is what separates the
// two columns: "C:" passes as a POSIX name but is refused for Windows.
TEST(FileChunkFrame, OnlySinglePathComponentsAreSafeNames) {
    struct Case {
        QString name;
        bool posix;
        bool windows;
    };
    // Backslashes are refused under both rules, so a name cannot turn into a path on either
    // system. Only "." and ".." are refused among the names made of dots here; "..." and ".hidden"
    // pass. An embedded zero character is refused because system calls would end the name there.
    const Case cases[] = {
        {QStringLiteral("report.pdf"), true, true},
        {QStringLiteral("报告 (1).pdf"), true, true},
        {QStringLiteral(".hidden"), true, true},
        {QStringLiteral("..."), true, true},
        {QStringLiteral("a:b"), true, false},
        {QStringLiteral("C:"), true, false},
        {QString(), false, false},
        {QStringLiteral("."), false, false},
        {QStringLiteral(".."), false, false},
        {QStringLiteral("../x"), false, false},
        {QStringLiteral("a/b"), false, false},
        {QStringLiteral("/etc"), false, false},
        {QStringLiteral("a\\b"), false, false},
        {QStringLiteral("..\\x"), false, false},
        {QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isSafeFileName(c.name, false), c.posix) << c.name.toStdString();
        EXPECT_EQ(isSafeFileName(c.name, true), c.windows) << c.name.toStdString();
    }
}

}  // namespace
