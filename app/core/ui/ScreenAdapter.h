// Converts lengths and font sizes from the 750 x 1334 design canvas the screens are drawn on into
// logical pixels of the view. The splash page measures the view once with init(); the scales it
// finds then hold for the whole run, so a later resize does not reflow the screens.
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace app {

class ScreenAdapter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal widthScale READ widthScale NOTIFY scalesChanged)
    Q_PROPERTY(qreal heightScale READ heightScale NOTIFY scalesChanged)
    Q_PROPERTY(qreal textScale READ textScale NOTIFY scalesChanged)

public:
    static constexpr qreal kDesignWidth = 750;
    static constexpr qreal kDesignHeight = 1334;

    explicit ScreenAdapter(QObject* parent = nullptr);

    // Measures the view (logical pixels). A size that is not positive in both directions is
    // ignored, as it would collapse every length to nothing.
    Q_INVOKABLE void init(qreal logicalWidth, qreal logicalHeight);

    qreal widthScale() const { return m_widthScale; }
    qreal heightScale() const { return m_heightScale; }
    qreal textScale() const { return m_textScale; }

    // Horizontal lengths (and corner radii).
    Q_INVOKABLE qreal w(qreal x) const { return x * m_widthScale; }
    // Vertical lengths.
    Q_INVOKABLE qreal h(qreal y) const { return y * m_heightScale; }
    // Font sizes: the smaller scale, so text fits on both long and wide screens.
    Q_INVOKABLE qreal sp(qreal size) const { return size * m_textScale; }
    // Corner radii follow the width, like the horizontal lengths they round.
    Q_INVOKABLE qreal radius(qreal r) const { return r * m_widthScale; }

signals:
    void scalesChanged();

private:
    qreal m_widthScale = 1;
    qreal m_heightScale = 1;
    qreal m_textScale = 1;
};

}  // namespace app
