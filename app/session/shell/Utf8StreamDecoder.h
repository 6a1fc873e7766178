// Decodes a byte stream as UTF-8 piece by piece: a character whose bytes arrive in two pieces
// comes out whole with the second, and malformed bytes come out as U+FFFD (one for each maximal
// malformed run, as the Unicode standard recommends) without ending the stream.
//
// Written by hand: Qt's stateful decoder drops the byte that follows a character cut off at the
// end of the previous piece when that byte does not continue it.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace app {

class Utf8StreamDecoder {
public:
    // The text of the bytes so far that completes here; the start of a character cut off at the
    // end is held for the next piece.
    QString decode(QByteArrayView bytes);

private:
    void reset();

    char32_t codePoint_ = 0;
    int needed_ = 0;  // continuation bytes still to come
    std::uint8_t lower_ = 0x80;
    std::uint8_t upper_ = 0xBF;
};

}  // namespace app
