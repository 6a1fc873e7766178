// One chunk of a file on its data channel, and the receiver's acknowledgement of it. A chunk
// message is a compact JSON header, the byte 0x0A, then the payload; the whole message is at most
// kChunkMessageSize bytes, so the payload shrinks as the header grows (longer names, more digits).
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "app/core/json/Json.h"

namespace app {

inline constexpr qint64 kChunkMessageSize = 16000;
// Chunks the sender may have unacknowledged, and so the most a receiver ever needs to hold.
inline constexpr int kMaxChunksInFlight = 10;

// {"version":1,"filename","messageSize":16000,"chunkStart","fileSize","meta":{"type":"file"}}
Json chunkHeaderJson(const QString& filename, qint64 chunkStart, qint64 fileSize);
// The header's UTF-8 and the separator byte.
QByteArray chunkHeaderBytes(const QString& filename, qint64 chunkStart, qint64 fileSize);
// How many payload bytes fit after that header; 0 or less when the header alone fills a message.
qint64 payloadCapacity(const QString& filename, qint64 chunkStart, qint64 fileSize);
// The whole message. The caller keeps the payload within payloadCapacity.
QByteArray encodeChunk(const QString& filename, qint64 chunkStart, qint64 fileSize,
                       const QByteArray& payload);

struct FileChunk {
    QString filename;
    qint64 chunkStart = 0;
    qint64 fileSize = 0;
    QMap<QString, QString> meta;
    QByteArray payload;

    // The file offset just past this chunk's payload.
    qint64 end() const { return chunkStart + payload.size(); }
};

struct FileChunkParse {
    std::optional<FileChunk> chunk;
    QString error;  // empty when there is a chunk
};

// Reads a chunk message: the header up to the first 0x0A must be strict UTF-8 JSON, an object with
// "filename" (text), "chunkStart" and "fileSize" (integers, not negative) and optionally "meta"
// (an object of texts). A message longer than kChunkMessageSize is refused.
FileChunkParse parseChunk(const QByteArray& message);

// {"version":1,"type":"acknowledge","acknowledgeChunk","acknowledgeFile"} as compact text.
QString chunkAckText(qint64 chunkStart, bool fileComplete);

struct ChunkAck {
    qint64 chunkStart = 0;
    bool fileComplete = false;
};

// What a text from the receiver is.
struct ChunkAckParse {
    enum class Kind { Ack, OtherType, Malformed };
    Kind kind = Kind::Malformed;
    ChunkAck ack;  // when kind is Ack
};

ChunkAckParse parseChunkAck(const QString& text);

// Whether a name from a peer can be used as one entry inside a folder: one path component, not
// empty, not "." or "..", no "/", "\\" or NUL, and under Windows rules no ":" (a drive or a
// stream name).
bool isSafeFileName(const QString& name, bool windowsRules);

}  // namespace app
