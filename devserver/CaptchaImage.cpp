/*
 * Draws a digit string as seven-stroke figures between two layers of noise and encodes the picture
 * as PNG, or as text for a URL. The painting order matters: six noise lines go under the figures,
 * 80 dots over them. Every position, slant, width and figure colour comes from the caller's
 * generator, and nothing is kept between calls.
 */
#include "devserver/CaptchaImage.h"

#include <QBuffer>
#include <QLineF>
#include <QPainter>
#include <QTransform>
#include <array>

namespace devserver {

namespace {

// The seven strokes of a figure: top, upper right, lower right, bottom, lower left, upper left,
// middle; bit i of a mask below selects stroke i.
constexpr std::array<unsigned, 10> kStrokeMasks = {
    0b0111111,  // 0
    0b0000110,  // 1
    0b1011011,  // 2
    0b1001111,  // 3
    0b1100110,  // 4
    0b1101101,  // 5
    0b1111101,  // 6
    0b0000111,  // 7
    0b1111111,  // 8
    0b1101111,  // 9
};

// The order of the lines must match the mask bits. Mask 0b0000110 for 1 selects entries 1 and 2,
// the two halves of the right edge.
std::array<QLineF, 7> strokes(qreal w, qreal h) {
    const QPointF tl(0, 0), tr(w, 0), ml(0, h / 2), mr(w, h / 2), bl(0, h), br(w, h);
    return {QLineF(tl, tr), QLineF(tr, mr), QLineF(mr, br), QLineF(bl, br),
            QLineF(ml, bl), QLineF(tl, ml), QLineF(ml, mr)};
}

qreal between(QRandomGenerator& random, qreal low, qreal high) {
    return low + random.generateDouble() * (high - low);
}

// bounded() excludes its upper end, so 150 and 220 give channel values from 150 to 219.
QColor randomColor(QRandomGenerator& random, int low, int high) {
    return QColor(random.bounded(low, high), random.bounded(low, high), random.bounded(low, high));
}

}  // namespace

QImage CaptchaImage::render(const QString& digits, QRandomGenerator& random) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(238, 242, 248));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    for (int i = 0; i < 6; ++i) {
        painter.setPen(QPen(randomColor(random, 150, 220), between(random, 1, 2.5)));
        painter.drawLine(QPointF(between(random, 0, kWidth), between(random, 0, kHeight)),
                         QPointF(between(random, 0, kWidth), between(random, 0, kHeight)));
    }

    // Four digits get cells 60 wide; qMax keeps the divisor at one for an empty string.
    const qreal cell = qreal(kWidth) / qMax<qsizetype>(digits.size(), 1);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const int digit = digits[i].digitValue();
        // digitValue() gives -1 for a character that is no digit. Its cell stays empty, since
        // positions follow i.
        if (digit < 0 || digit > 9) {
            continue;
        }
        const qreal w = cell * 0.5, h = kHeight * 0.6;
        QTransform place;
        place.translate(cell * i + (cell - w) / 2 + between(random, -3, 3),
                        (kHeight - h) / 2 + between(random, -5, 5));
        // The shear acts before the translation, so a figure slants about its own top left corner:
        // -0.25 over a height of 48 moves the foot 12 pixels left.
        place.shear(between(random, -0.25, 0.1), 0);
        painter.setTransform(place);
        QPen pen(randomColor(random, 20, 110), between(random, 3.5, 5));
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        const auto lines = strokes(w, h);
        for (size_t s = 0; s < lines.size(); ++s) {
            if (kStrokeMasks[static_cast<size_t>(digit)] & (1u << s)) {
                painter.drawLine(lines[s]);
            }
        }
    }
    // Without this the dots would land in the slanted coordinates of the last figure.
    painter.resetTransform();
    for (int i = 0; i < 80; ++i) {
        painter.setPen(QPen(randomColor(random, 100, 200), 1.5));
        painter.drawPoint(QPointF(between(random, 0, kWidth), between(random, 0, kHeight)));
    }
    // The painter must let go of the image before it is returned.
    painter.end();
    return image;
}

QByteArray CaptchaImage::renderPng(const QString& digits, QRandomGenerator& random) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    render(digits, random).save(&buffer, "PNG");
    return png;
}

QString CaptchaImage::dataUrl(const QByteArray& png) {
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

}  // namespace devserver
