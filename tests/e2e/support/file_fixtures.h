// Files for the whole-program transfer tests: made on disk with known bytes, compared by their
// SHA-256, and sized against the chunk format the two sides speak.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace e2e {

// Writes size pseudo-random bytes (the same for the same seed) to path, making its folder.
bool writeRandomFile(const QString& path, qint64 size, quint32 seed);
// The SHA-256 of the file's bytes in hex, or nothing when it cannot be read.
std::optional<QByteArray> fileSha256(const QString& path);

// The payload bytes that fit into the first chunk message of a file of that name and size: a
// message is at most 16000 bytes, made of the compact JSON header
// {"version":1,"filename":...,"messageSize":16000,"chunkStart":0,"fileSize":...,
// "meta":{"type":"file"}}, the byte 0x0A and the payload.
qint64 firstChunkPayload(const QString& name, qint64 fileSize);
// The size of a file of that name whose bytes fill its first chunk exactly.
qint64 onePayloadFileSize(const QString& name);

// A stand-in for the desktop's opener: an executable "xdg-open" in folder that appends each
// argument it gets as one line to logFile. Put folder first on PATH.
bool writeStandInOpener(const QString& folder, const QString& logFile);

}  // namespace e2e
