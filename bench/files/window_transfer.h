// One stream of pseudo-random bytes from one end of an open data channel to the other, in chunk
// messages as a file travels: each binary message is a compact JSON header, a newline and as
// many payload bytes as fill the message; the receiving end hashes the payload, checks that each
// chunk starts where the last ended, and answers each with a text acknowledgement. The sending
// end keeps at most `window` chunks unacknowledged.
#pragma once

#include <openssl/evp.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <vector>

#include "telmora/messenger.h"

namespace filesbench {

// One end of a data channel: its connection and its ID there.
struct ChannelEnd {
    QString peerConnectionId;
    QString dataChannelId;
};

struct TransferSettings {
    qint64 bytes = 0;
    int window = 10;
    int messageSize = 16000;
};

struct TransferResult {
    bool complete = false;     // the last chunk was acknowledged as the end of the stream
    bool hashesMatch = false;  // what arrived is what was sent
    QString error;             // the first thing that went wrong, or empty
    double seconds = 0;        // from the first chunk sent to the last acknowledgement
    qint64 bytes = 0;          // payload bytes acknowledged
    qint64 messages = 0;
    double ackMedianMs = 0;  // from a chunk's send to its acknowledgement
    double ackP95Ms = 0;
};

// The pseudo-random bytes of the stream (splitmix64): cheap, so that making them costs little
// next to moving them.
class ByteStream {
public:
    explicit ByteStream(uint64_t seed) : state_(seed) {}
    void fill(char* data, qsizetype size);

private:
    uint64_t state_;
};

// A streaming SHA-256.
class StreamHash {
public:
    StreamHash();
    ~StreamHash();
    StreamHash(const StreamHash&) = delete;
    StreamHash& operator=(const StreamHash&) = delete;
    void add(const char* data, qsizetype size);
    QByteArray result();

private:
    EVP_MD_CTX* context_;
};

class WindowTransfer : public QObject {
    Q_OBJECT
public:
    WindowTransfer(telmora::Messenger& messenger, ChannelEnd sender, ChannelEnd receiver,
                   TransferSettings settings, QObject* parent = nullptr);

    void start();
    // A media channel event (dataChannelMessage of either end; others are ignored).
    void handleEvent(const QString& event, const QVariantMap& payload);

    bool finished() const { return finished_; }
    TransferResult result() const { return result_; }

private:
    void sendMore();
    void sendChunk();
    void receiveChunk(const QByteArray& message);
    void receiveAck(const QString& text);
    void send(const ChannelEnd& end, const QString& key, const QVariant& value);
    void fail(const QString& error);
    void finish();

    telmora::Messenger& messenger_;
    ChannelEnd sender_;
    ChannelEnd receiver_;
    TransferSettings settings_;
    ByteStream bytes_{0x5eed5eed5eedULL};
    StreamHash sentHash_;
    StreamHash receivedHash_;
    QElapsedTimer clock_;
    QHash<qint64, qint64> sentAtNs_;  // chunkStart -> send time, until acknowledged
    std::vector<double> ackDelaysMs_;
    qint64 nextStart_ = 0;  // where the next chunk to send starts
    qint64 expected_ = 0;   // where the next chunk to arrive must start
    qint64 lastAcked_ = -1;
    int inFlight_ = 0;
    bool lastSent_ = false;
    bool finished_ = false;
    TransferResult result_;
};

}  // namespace filesbench
