#include "plugins/media/sdp_utils.h"

namespace mediaplugin {

namespace {

// The attribute lines ("a=...", without the "a=") of the m-line at index.
QStringList attributesOfMLine(const QString& sdp, int mlineIndex) {
    QStringList attributes;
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
        if (space <= 0) {
            continue;
        }
        const QString name = value.mid(space + 1).section(QLatin1Char('/'), 0, 0);
        if (name.compare(encodingName, Qt::CaseInsensitive) != 0) {
            continue;
        }
        bool ok = false;
        const int payloadType = value.left(space).toInt(&ok);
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

}  // namespace mediaplugin
