/*
 * Turns file chunks and their acknowledgements into messages and back, and checks file names that
 * come from a peer. On the way out a JSON header is closed with a newline and followed by the raw
 * payload; on the way in the message is cut at its first newline, the front parsed as JSON and the
 * rest kept as bytes. A refusal is reported in the returned value, and no state is kept between
 * calls. Whether a chunk fits the running transfer is left to the caller.
 */
#include "app/session/files/transfer/FileChunkFrame.h"

#include <limits>

#include "app/core/json/BoundedJson.h"
#include "app/core/json/JsonReads.h"

namespace app {

namespace {

// A header holds one nested object ("meta").
constexpr int kHeaderNesting = 2;

// A missing key, a value of another kind and a negative number all come out as nullopt. Zero
// passes: the first chunk starts at 0 and an empty file has size 0.
std::optional<qint64> nonNegativeInteger(const Json& object, const char* key) {
    const JsonRead<qint64> read = readInteger(object, key);
    if (!read || *read.value < 0) {
        return std::nullopt;
    }
    return read.value;
}

}  // namespace

Json chunkHeaderJson(const QString& filename, qint64 chunkStart, qint64 fileSize) {
    Json header = Json::object();
    header["version"] = 1;
    header["filename"] = filename.toStdString();
    header["messageSize"] = kChunkMessageSize;
    header["chunkStart"] = chunkStart;
    header["fileSize"] = fileSize;
    header["meta"] = Json{{"type", "file"}};
    return header;
}

QByteArray chunkHeaderBytes(const QString& filename, qint64 chunkStart, qint64 fileSize) {
    QByteArray bytes =
        QByteArray::fromStdString(chunkHeaderJson(filename, chunkStart, fileSize).dump());
    // JSON escapes a line feed inside a string, so even a name holding one puts no raw 0x0A into
    // the compact header. Dumping with indentation would break this, as the parser cuts at the
    // first such byte.
    bytes.append('\n');
    return bytes;
}

qint64 payloadCapacity(const QString& filename, qint64 chunkStart, qint64 fileSize) {
    // Depends on the digits of chunkStart: for the same name and size, a chunk at 15900 has 4
    // bytes less room than the one at 0. The capacity therefore has to be worked out anew for each
    // chunk.
    return kChunkMessageSize - chunkHeaderBytes(filename, chunkStart, fileSize).size();
}

QByteArray encodeChunk(const QString& filename, qint64 chunkStart, qint64 fileSize,
                       const QByteArray& payload) {
    return chunkHeaderBytes(filename, chunkStart, fileSize) + payload;
}

FileChunkParse parseChunk(const QByteArray& message) {
    if (message.size() > kChunkMessageSize) {
        return {std::nullopt,
                QStringLiteral("chunk message longer than %1 bytes").arg(kChunkMessageSize)};
    }
    const qsizetype separator = message.indexOf('\n');
    if (separator < 0) {
        return {std::nullopt, QStringLiteral("chunk message without a header separator")};
    }
    // The parser refuses bytes that are not UTF-8, so the header is read strictly.
    const BoundedJson parsed = parseBoundedJson(
        std::string_view(message.constData(), static_cast<std::size_t>(separator)), kHeaderNesting);
    if (!parsed.ok()) {
        return {std::nullopt, QString::fromStdString("chunk header is " + parsed.faultText())};
    }
    const Json& header = parsed.value;
    if (!header.is_object()) {
        return {std::nullopt, QStringLiteral("chunk header is not a JSON object")};
    }
    FileChunk chunk;
    const JsonRead<QString> filename = readText(header, "filename");
    if (!filename) {
        return {std::nullopt, QStringLiteral("chunk header: ") + filename.error};
    }
    chunk.filename = *filename.value;
    const auto chunkStart = nonNegativeInteger(header, "chunkStart");
    if (!chunkStart) {
        return {std::nullopt, QStringLiteral("chunk header lacks a valid \"chunkStart\"")};
    }
    const auto fileSize = nonNegativeInteger(header, "fileSize");
    if (!fileSize) {
        return {std::nullopt, QStringLiteral("chunk header lacks a valid \"fileSize\"")};
    }
    // The two numbers are not compared with each other or with the payload length here, so a chunk
    // reaching past fileSize still parses.
    chunk.chunkStart = *chunkStart;
    chunk.fileSize = *fileSize;
    // An absent or null "meta" leaves the map empty, while one value that is not text refuses the
    // whole message.
    if (const auto meta = header.find("meta"); meta != header.end() && !meta->is_null()) {
        if (!meta->is_object()) {
            return {std::nullopt, QStringLiteral("chunk header \"meta\" is not an object")};
        }
        for (const auto& [key, value] : meta->items()) {
            if (!value.is_string()) {
                return {std::nullopt,
                        QStringLiteral("chunk header \"meta\" holds a value that is not text")};
            }
            chunk.meta.insert(QString::fromStdString(key),
                              QString::fromStdString(value.get<std::string>()));
        }
    }
    // Later 0x0A bytes belong to the payload. With the separator at index 120, a message of 16000
    // bytes leaves 15879; with the separator as the last byte the payload is empty, which is how
    // an empty file arrives.
    chunk.payload = message.mid(separator + 1);
    return {std::move(chunk), {}};
}

QString chunkAckText(qint64 chunkStart, bool fileComplete) {
    Json ack = Json::object();
    ack["version"] = 1;
    ack["type"] = "acknowledge";
    ack["acknowledgeChunk"] = chunkStart;
    ack["acknowledgeFile"] = fileComplete;
    return QString::fromStdString(ack.dump());
}

ChunkAckParse parseChunkAck(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // An acknowledgement is a flat object, hence a nesting limit one lower than for a chunk
    // header.
    const BoundedJson parsed = parseBoundedJson(utf8, 1);
    if (!parsed.ok() || !parsed.value.is_object()) {
        return {};
    }
    const Json& json = parsed.value;
    const JsonRead<QString> type = readText(json, "type");
    if (!type) {
        return {};
    }
    // Decided before the other fields are read, so a text of another type is told apart from a
    // broken acknowledgement. The plain empty returns mean Malformed, the default kind.
    if (*type.value != QLatin1String("acknowledge")) {
        return {ChunkAckParse::Kind::OtherType, {}};
    }
    const auto chunk = nonNegativeInteger(json, "acknowledgeChunk");
    const JsonRead<bool> complete = readBool(json, "acknowledgeFile");
    if (!chunk || !complete) {
        return {};
    }
    return {ChunkAckParse::Kind::Ack, {*chunk, *complete.value}};
}

// Refuses a name as a whole and does not repair it. A backslash is refused under either setting,
// but "a:b.txt" passes unless windowsRules is set.
bool isSafeFileName(const QString& name, bool windowsRules) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        return false;
    }
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(u'\0')) {
            return false;
        }
        if (windowsRules && c == QLatin1Char(':')) {
            return false;
        }
    }
    return true;
}

}  // namespace app
