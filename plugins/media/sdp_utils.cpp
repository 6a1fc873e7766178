/*
 * Finds single values in an SDP text, and adds one, by working on its lines instead of a parsed
 * model. attributesOfMLine() cuts out the attributes of one m-line, and the readers pick the entry
 * they need from that list by its prefix. For the message size, applicationMLine() first finds the
 * section, and sendableMessageSize() turns what the peer named into the limit for sending. Nothing
 * is kept between calls, and the readers return an empty result for a value that is absent or
 * unreadable.
 */
#include "plugins/media/sdp_utils.h"

#include <algorithm>

namespace mediaplugin {

namespace {

// The attribute lines ("a=...", without the "a=") of the m-line at index.
QStringList attributesOfMLine(const QString& sdp, int mlineIndex) {
    QStringList attributes;
    // Before the first m-line the counter below is also -1, so a negative index would return the
    // session's own attributes. The check also lets maxMessageSizeOf() pass on the -1 of
    // applicationMLine().
    if (mlineIndex < 0) {
        return attributes;
    }
    int current = -1;
    const QStringList lines = sdp.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(QLatin1String("m="))) {
            ++current;
            if (current > mlineIndex) {
                break;
            }
        } else if (current == mlineIndex && line.startsWith(QLatin1String("a="))) {
            attributes.append(line.mid(2));
        }
    }
    return attributes;
}

// The index of the first m-line of the data channels, or -1.
int applicationMLine(const QString& sdp) {
    int index = -1;
    const QStringList lines = sdp.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("m="))) {
            ++index;
            if (line.startsWith(QLatin1String("m=application"))) {
                return index;
            }
        }
    }
    return -1;
}

const QString kMaxMessageSize = QStringLiteral("max-message-size:");

// A peer that names no limit takes what the data channel standard allows without one.
constexpr qint64 kUnnamedPeerLimit = 65536;

}  // namespace

QString midOfMLine(const QString& sdp, int mlineIndex) {
    for (const QString& attribute : attributesOfMLine(sdp, mlineIndex)) {
        if (attribute.startsWith(QLatin1String("mid:"))) {
            return attribute.mid(4).trimmed();
        }
    }
    return {};
}

std::optional<int> payloadTypeOf(const QString& sdp, int mlineIndex, const QString& encodingName) {
    for (const QString& attribute : attributesOfMLine(sdp, mlineIndex)) {
        if (!attribute.startsWith(QLatin1String("rtpmap:"))) {
            continue;
        }
        // "rtpmap:<pt> <name>/<clock rate>[/<channels>]"
        const QString value = attribute.mid(7);
        const qsizetype space = value.indexOf(QLatin1Char(' '));
        // For "rtpmap:96 VP8/90000" the space is at 2, the name is "VP8" and the type 96. A space
        // at 0 would leave no number to read.
        if (space <= 0) {
            continue;
        }
        const QString name = value.mid(space + 1).section(QLatin1Char('/'), 0, 0);
        if (name.compare(encodingName, Qt::CaseInsensitive) != 0) {
            continue;
        }
        bool ok = false;
        const int payloadType = value.left(space).toInt(&ok);
        // RTP has seven bits for the payload type; an entry outside them is passed over, and a
        // later one may still match.
        if (ok && payloadType >= 0 && payloadType <= 127) {
            return payloadType;
        }
    }
    return std::nullopt;
}

QStringList streamIdsOfMLine(const QString& sdp, int mlineIndex) {
    QStringList ids;
    for (const QString& attribute : attributesOfMLine(sdp, mlineIndex)) {
        if (!attribute.startsWith(QLatin1String("msid:"))) {
            continue;
        }
        const QString id = attribute.mid(5).section(QLatin1Char(' '), 0, 0).trimmed();
        if (!id.isEmpty() && id != QLatin1String("-") && !ids.contains(id)) {
            ids.append(id);
        }
    }
    return ids;
}

std::optional<qint64> maxMessageSizeOf(const QString& sdp) {
    const int mline = applicationMLine(sdp);
    for (const QString& attribute : attributesOfMLine(sdp, mline)) {
        if (attribute.startsWith(kMaxMessageSize)) {
            bool ok = false;
            const qint64 size = attribute.mid(kMaxMessageSize.size()).trimmed().toLongLong(&ok);
            // The first such attribute decides: a negative or unreadable number gives nothing,
            // even if another follows.
            return ok && size >= 0 ? std::optional<qint64>(size) : std::nullopt;
        }
    }
    return std::nullopt;
}

QString withMaxMessageSize(const QString& sdp, qint64 size) {
    QStringList lines = sdp.split(QLatin1Char('\n'));
    // A text that ends with a line end splits into a last, empty piece.
    const bool endsWithLineEnd = lines.last().isEmpty();
    qsizetype start = -1;
    // The new line belongs before the next m-line or at the end of the text, but ahead of its last
    // empty piece: a single line with a line end splits into two pieces, and end is 1.
    qsizetype end = endsWithLineEnd ? lines.size() - 1 : lines.size();
    for (qsizetype i = 0; i < end; ++i) {
        const QString line = lines[i].trimmed();
        if (start >= 0 && line.startsWith(QLatin1String("m="))) {
            end = i;
            break;
        }
        if (start < 0 && line.startsWith(QLatin1String("m=application"))) {
            start = i;
        }
        if (start >= 0 && line.startsWith(QLatin1String("a=") + kMaxMessageSize)) {
            return sdp;
        }
    }
    if (start < 0) {
        return sdp;
    }
    // The split leaves the carriage return on the lines of a CRLF text, so the new line needs its
    // own to match.
    const QString lineEnd =
        lines[start].endsWith(QLatin1Char('\r')) ? QStringLiteral("\r") : QString();
    const QString attribute = QLatin1String("a=") + kMaxMessageSize + QString::number(size);
    if (end == lines.size()) {
        // The last line had no line end: it gets one, the new line goes without.
        lines.last() += lineEnd;
        lines.append(attribute);
    } else {
        lines.insert(end, attribute + lineEnd);
    }
    return lines.join(QLatin1Char('\n'));
}

qint64 sendableMessageSize(qint64 ownLimit, const QString& remoteSdp) {
    if (remoteSdp.isEmpty() || applicationMLine(remoteSdp) < 0) {
        return ownLimit;
    }
    // An unreadable limit counts as unnamed too. With an own limit of 262144, a peer that names
    // none gives 65536, one that names 100000 gives 100000, and one that names 0 gives 262144.
    const qint64 peerLimit = maxMessageSizeOf(remoteSdp).value_or(kUnnamedPeerLimit);
    return peerLimit == 0 ? ownLimit : std::min(ownLimit, peerLimit);
}

}  // namespace mediaplugin
