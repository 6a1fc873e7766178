#include "bench/video/bare_pipeline.h"

namespace bench {

namespace {

// The factory name an element's text starts with (caps have none of their own: "video/x-raw,...").
QString factoryOf(const QString& element) {
    return element.section(QLatin1Char(' '), 0, 0);
}

// Splits on a separator that does not count inside double quotes.
QStringList splitOutsideQuotes(const QString& text, QChar separator) {
    QStringList parts;
    QString current;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        }
        if (c == separator && !quoted) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    return parts;
}

}  // namespace

QStringList pipelineElements(const QString& description) {
    QStringList elements;
    for (const QString& part : splitOutsideQuotes(description, QLatin1Char('!'))) {
        const QString element = part.trimmed();
        if (!element.isEmpty()) {
            elements << element;
        }
    }
    return elements;
}

QString withProperty(const QString& element, const QString& name, const QString& value) {
    QStringList words = splitOutsideQuotes(element, QLatin1Char(' '));
    words.removeAll(QString());
    const QString setting = name + QLatin1Char('=') + value;
    bool replaced = false;
    // The first word is the factory, never a property.
    for (qsizetype i = 1; i < words.size(); ++i) {
        if (words[i].startsWith(name + QLatin1Char('='))) {
            words[i] = setting;
            replaced = true;
        }
    }
    if (!replaced) {
        words << setting;
    }
    return words.join(QLatin1Char(' '));
}

QStringList gstLaunchArguments(const QString& description) {
    QStringList arguments;
    QString current;
    bool quoted = false;
    bool inWord = false;
    for (const QChar c : description) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inWord = true;
        } else if (c.isSpace() && !quoted) {
            if (inWord) {
                arguments << current;
                current.clear();
                inWord = false;
            }
        } else {
            current += c;
            inWord = true;
        }
    }
    if (inWord) {
        arguments << current;
    }
    return arguments;
}

std::optional<BarePipeline> barePipeline(const AppPipelineTexts& app, const BareSettings& settings,
                                         QString* error) {
    auto fail = [&](const QString& why) -> std::optional<BarePipeline> {
        *error = why;
        return std::nullopt;
    };
    QStringList capture = pipelineElements(app.capture);
    QStringList sender = pipelineElements(app.sender);
    QStringList receiver = pipelineElements(app.receiver);
    if (capture.size() < 2 || factoryOf(capture.last()) != QLatin1String("appsink")) {
        return fail(QStringLiteral("the capture does not end in an appsink: ") + app.capture);
    }
    if (sender.size() < 2 || factoryOf(sender.first()) != QLatin1String("appsrc")) {
        return fail(QStringLiteral("the sender does not start at an appsrc: ") + app.sender);
    }
    if (receiver.size() < 2 || factoryOf(receiver.last()) != QLatin1String("appsink")) {
        return fail(QStringLiteral("the receiver does not end in an appsink: ") + app.receiver);
    }
    if (app.rtpCaps.isEmpty() || settings.port <= 0 || settings.port > 65535) {
        return fail(QStringLiteral("no RTP caps or no port"));
    }
    capture.removeLast();
    sender.removeFirst();
    receiver.removeLast();

    // The app sets the rate and the key frame interval when it knows the capture's size and rate.
    bool encoderFound = false;
    for (QString& element : sender) {
        if (factoryOf(element) == QLatin1String("x264enc")) {
            element = withProperty(element, QStringLiteral("bitrate"),
                                   QString::number(settings.bitrateKbps));
            element = withProperty(element, QStringLiteral("key-int-max"),
                                   QString::number(settings.keyFrameInterval));
            encoderFound = true;
        }
    }
    if (!encoderFound) {
        return fail(QStringLiteral("the sender has no x264enc: ") + app.sender);
    }

    // Neither end waits for a clock: frames go out and are drawn as soon as they are there, as
    // the app's appsinks do.
    const QString port = QString::number(settings.port);
    BarePipeline bare;
    bare.sender =
        (capture + sender).join(QStringLiteral(" ! ")) +
        QStringLiteral(" ! udpsink host=127.0.0.1 port=%1 sync=false async=false").arg(port);
    // The converter before the sink passes frames through untouched when the decoder's format
    // is one the X server takes.
    bare.receiver =
        QStringLiteral("udpsrc address=127.0.0.1 port=%1 caps=\"%2\" ! ").arg(port, app.rtpCaps) +
        receiver.join(QStringLiteral(" ! ")) +
        QStringLiteral(" ! videoconvert ! %1 sync=false").arg(settings.videoSink);
    return bare;
}

}  // namespace bench
