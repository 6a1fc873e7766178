#include "app/session/shell/Utf8StreamDecoder.h"

namespace app {

namespace {

constexpr QChar kReplacement(0xFFFD);

void append(QString& text, char32_t codePoint) {
    if (QChar::requiresSurrogates(codePoint)) {
        text += QChar(QChar::highSurrogate(codePoint));
        text += QChar(QChar::lowSurrogate(codePoint));
    } else {
        text += QChar(char16_t(codePoint));
    }
}

}  // namespace

void Utf8StreamDecoder::reset() {
    codePoint_ = 0;
    needed_ = 0;
    lower_ = 0x80;
    upper_ = 0xBF;
}

QString Utf8StreamDecoder::decode(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        if (needed_ == 0 && byte <= 0x7F) {
            // Shell output is mostly ASCII: a run of it goes in at once.
            qsizetype end = i + 1;
            while (end < bytes.size() && static_cast<std::uint8_t>(bytes[end]) <= 0x7F) {
                ++end;
            }
            text += QLatin1StringView(bytes.data() + i, end - i);
            i = end - 1;
            continue;
        }
        if (needed_ == 0) {
            if (byte >= 0xC2 && byte <= 0xDF) {
                needed_ = 1;
                codePoint_ = byte & 0x1F;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                // The narrowed ranges keep out overlong forms and surrogates.
                lower_ = byte == 0xE0 ? 0xA0 : 0x80;
                upper_ = byte == 0xED ? 0x9F : 0xBF;
                needed_ = 2;
                codePoint_ = byte & 0x0F;
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                // ... and overlong forms and code points beyond U+10FFFF.
                lower_ = byte == 0xF0 ? 0x90 : 0x80;
                upper_ = byte == 0xF4 ? 0x8F : 0xBF;
                needed_ = 3;
                codePoint_ = byte & 0x07;
            } else {
                text += kReplacement;
            }
            continue;
        }
        if (byte < lower_ || byte > upper_) {
            // The character ends here unfinished; the byte starts afresh.
            reset();
            text += kReplacement;
            --i;
            continue;
        }
        lower_ = 0x80;
        upper_ = 0xBF;
        codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
        if (--needed_ == 0) {
            append(text, codePoint_);
            codePoint_ = 0;
        }
    }
    return text;
}

}  // namespace app
