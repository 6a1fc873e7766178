/*
 * Runs one stream with both ends in this object. start() fills the window, and from then on only
 * events move it: handleEvent() sends a binary message to receiveChunk(), which hashes it and
 * acknowledges it, and a text message to receiveAck(), which frees a place in the window and sends
 * again. A failure or the final acknowledgement leads to finish(), after which events are ignored
 * and the result stays fixed.
 */
#include "bench/files/window_transfer.h"

#include <QPointer>
#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>

#include "plugins/media/media_channel.h"

namespace filesbench {

namespace {

using Json = nlohmann::ordered_json;

// Picks an actual sample by rounding to the nearest rank, without interpolating. With 10 values, a
// share of 0.95 gives 0.95 * 9 + 0.5 = 9.05, so index 9, the largest. The vector is a copy, so the
// sort leaves the caller's order alone.
double percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto index = size_t(share * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

}  // namespace

// Each step of the state yields 8 bytes. A tail shorter than 8 still uses up a whole step, so the
// stream depends on how it is divided into calls, not on the seed alone.
void ByteStream::fill(char* data, qsizetype size) {
    qsizetype at = 0;
    while (at < size) {
        state_ += 0x9e3779b97f4a7c15ULL;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        z ^= z >> 31;
        const qsizetype take = std::min<qsizetype>(8, size - at);
        std::memcpy(data + at, &z, size_t(take));
        at += take;
    }
}

StreamHash::StreamHash() : context_(EVP_MD_CTX_new()) {
    EVP_DigestInit_ex(context_, EVP_sha256(), nullptr);
}

StreamHash::~StreamHash() {
    EVP_MD_CTX_free(context_);
}

void StreamHash::add(const char* data, qsizetype size) {
    EVP_DigestUpdate(context_, data, size_t(size));
}

// Finalises the context, so it can be called once and no add() may follow. finish() is its only
// caller here.
QByteArray StreamHash::result() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_, digest, &length);
    return QByteArray(reinterpret_cast<const char*>(digest), qsizetype(length));
}

WindowTransfer::WindowTransfer(telmora::Messenger& messenger, ChannelEnd sender,
                               ChannelEnd receiver, TransferSettings settings, QObject* parent)
    : QObject(parent),
      messenger_(messenger),
      sender_(std::move(sender)),
      receiver_(std::move(receiver)),
      settings_(settings) {}

// The clock must run before the first chunk goes out, since sendChunk() takes its send times from
// it.
void WindowTransfer::start() {
    clock_.start();
    sendMore();
}

void WindowTransfer::handleEvent(const QString& event, const QVariantMap& payload) {
    // Events can still arrive after the end; dropping them keeps the hashes and the result as
    // finish() left them.
    if (finished_ || event != app::media::event::dataChannelMessage) {
        return;
    }
    const QString peer = payload.value(QStringLiteral("peerConnectionId")).toString();
    const QString channel = payload.value(QStringLiteral("dataChannelId")).toString();
    if (peer == receiver_.peerConnectionId && channel == receiver_.dataChannelId) {
        if (!payload.contains(QStringLiteral("binary"))) {
            fail(QStringLiteral("the receiving end got a text message"));
            return;
        }
        receiveChunk(payload.value(QStringLiteral("binary")).toByteArray());
    } else if (peer == sender_.peerConnectionId && channel == sender_.dataChannelId) {
        // A message without text arrives here as an empty string, which does not parse and so
        // fails the transfer.
        receiveAck(payload.value(QStringLiteral("text")).toString());
    }
}

void WindowTransfer::sendMore() {
    // finished_ is tested again for each chunk, so a failure reported during a send stops the
    // loop.
    while (!finished_ && !lastSent_ && inFlight_ < settings_.window) {
        sendChunk();
    }
}

void WindowTransfer::sendChunk() {
    const Json header{{"version", 1},
                      {"filename", "bench.bin"},
                      {"messageSize", settings_.messageSize},
                      {"chunkStart", nextStart_},
                      {"fileSize", settings_.bytes},
                      {"meta", {{"type", "file"}}}};
    // dump() without indentation writes no raw line break, so this newline is the first in the
    // message and marks where the payload starts.
    const std::string headerText = header.dump() + '\n';
    const qint64 room = settings_.messageSize - qint64(headerText.size());
    // The payload shrinks as the numbers in the header grow. For 20000 bytes in messages of 16000,
    // the first header takes 112 bytes with its newline and leaves 15888; the second, with
    // chunkStart 15888, takes 116 and leaves room for 15884, of which the remaining 4112 are used.
    const qint64 payload = std::min(room, settings_.bytes - nextStart_);
    QByteArray message(qsizetype(headerText.size() + size_t(payload)), Qt::Uninitialized);
    std::memcpy(message.data(), headerText.data(), headerText.size());
    char* bytes = message.data() + headerText.size();
    bytes_.fill(bytes, payload);
    sentHash_.add(bytes, payload);
    // All the bookkeeping comes before the send, so an answer handled during that call would find
    // this chunk already counted.
    sentAtNs_.insert(nextStart_, clock_.nsecsElapsed());
    ++inFlight_;
    ++result_.messages;
    // Must be worked out before nextStart_ moves on. The >= makes a chunk that fits exactly the
    // last one, so no empty chunk follows; a stream of 0 bytes still sends one, whose
    // acknowledgement ends it.
    lastSent_ = nextStart_ + room >= settings_.bytes;
    nextStart_ += payload;
    send(sender_, QStringLiteral("binary"), message);
}

void WindowTransfer::receiveChunk(const QByteArray& message) {
    // Payload bytes may contain newlines too, so only the first one counts.
    const qsizetype newline = message.indexOf('\n');
    if (newline < 0) {
        fail(QStringLiteral("a chunk without its header"));
        return;
    }
    const Json header =
        Json::parse(message.constData(), message.constData() + newline, nullptr, false);
    // A failed parse throws nothing and yields a value that is not an object. That test must come
    // first, because value() throws on anything but an object; a missing key becomes null and
    // fails the integer test.
    if (!header.is_object() || !header.value("chunkStart", Json()).is_number_integer() ||
        !header.value("fileSize", Json()).is_number_integer()) {
        fail(QStringLiteral("a chunk header that does not read"));
        return;
    }
    const qint64 start = header["chunkStart"].get<qint64>();
    const qint64 size = header["fileSize"].get<qint64>();
    // There is no reordering or retransmission here: a lost, repeated or early chunk ends the
    // transfer, as does a different total size.
    if (start != expected_ || size != settings_.bytes) {
        fail(QStringLiteral("a chunk at %1 where %2 was due").arg(start).arg(expected_));
        return;
    }
    const qsizetype payload = message.size() - newline - 1;
    receivedHash_.add(message.constData() + newline + 1, payload);
    expected_ += payload;
    // A chunk is acknowledged by its start, the key under which the sending end stored its send
    // time. expected_ has already moved past the payload, so the last chunk makes it equal to
    // size.
    const Json ack{{"version", 1},
                   {"type", "acknowledge"},
                   {"acknowledgeChunk", start},
                   {"acknowledgeFile", expected_ == size}};
    send(receiver_, QStringLiteral("text"), QString::fromStdString(ack.dump()));
}

void WindowTransfer::receiveAck(const QString& text) {
    const Json ack = Json::parse(text.toStdString(), nullptr, false);
    if (!ack.is_object() || ack.value("type", Json()) != "acknowledge" ||
        !ack.value("acknowledgeChunk", Json()).is_number_integer() ||
        !ack.value("acknowledgeFile", Json()).is_boolean()) {
        fail(QStringLiteral("an acknowledgement that does not read: %1").arg(text));
        return;
    }
    const qint64 chunk = ack["acknowledgeChunk"].get<qint64>();
    // A repeated or older acknowledgement must not free a second place in the window. lastAcked_
    // starts at -1 so that the chunk at 0 counts.
    if (chunk <= lastAcked_) {
        return;
    }
    lastAcked_ = chunk;
    --inFlight_;
    if (const auto sent = sentAtNs_.constFind(chunk); sent != sentAtNs_.constEnd()) {
        ackDelaysMs_.push_back(double(clock_.nsecsElapsed() - sent.value()) / 1e6);
        sentAtNs_.erase(sent);
    }
    if (ack["acknowledgeFile"].get<bool>()) {
        result_.bytes = settings_.bytes;
        result_.complete = true;
        finish();
        return;
    }
    sendMore();
}

void WindowTransfer::send(const ChannelEnd& end, const QString& key, const QVariant& value) {
    // The reply may come after this object is gone; the QPointer is null by then and the reply is
    // ignored. A successful reply does nothing, as only acknowledgements advance the stream.
    QPointer<WindowTransfer> self(this);
    messenger_.invokeMethod(
        app::media::kChannel, app::media::method::dataChannelSend,
        QVariantMap{{QStringLiteral("peerConnectionId"), end.peerConnectionId},
                    {QStringLiteral("dataChannelId"), end.dataChannelId},
                    {key, value}},
        [self](const telmora::MethodResult& result) {
            if (self && !result.ok()) {
                self->fail(QStringLiteral("a send was refused: %1").arg(result.error().message));
            }
        });
}

void WindowTransfer::fail(const QString& error) {
    // Keeps the first error, and keeps finish() from running again on hashes already finalised.
    if (finished_) {
        return;
    }
    result_.error = error;
    finish();
}

void WindowTransfer::finish() {
    finished_ = true;
    result_.seconds = double(clock_.nsecsElapsed()) / 1e9;
    // An incomplete stream leaves both hashes unread and counts as no match.
    result_.hashesMatch = result_.complete && sentHash_.result() == receivedHash_.result();
    result_.ackMedianMs = percentile(ackDelaysMs_, 0.5);
    result_.ackP95Ms = percentile(ackDelaysMs_, 0.95);
}

}  // namespace filesbench
