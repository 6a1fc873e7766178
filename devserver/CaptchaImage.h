// The picture of a login captcha: the digits drawn as slanted stroke figures over noise lines, as
// a PNG. The figures are drawn with lines only, so no font and no GUI application are needed.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRandomGenerator>
#include <QString>

namespace devserver {

class CaptchaImage {
public:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 80;

    // Draws the digits ('0' to '9'; anything else is left blank) with jitter from random.
    static QImage render(const QString& digits, QRandomGenerator& random);
    static QByteArray renderPng(const QString& digits, QRandomGenerator& random);
    // "data:image/png;base64,..." as the login page shows it.
    static QString dataUrl(const QByteArray& png);
};

}  // namespace devserver
