// Draws the terminal and takes its input: keys as a terminal sends them, a left drag selects, a
// right click copies the selection or pastes, the wheel scrolls back through the kept lines. The
// terminal's columns and rows follow the view's size.
#pragma once

#include <qqmlintegration.h>
#include <QElapsedTimer>
#include <QFont>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QTimer>

#include "app/session/terminal/TerminalController.h"
#include "app/session/terminal/TerminalModel.h"

namespace app {

class TerminalView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(app::TerminalModel* terminal READ terminal WRITE setTerminal NOTIFY terminalChanged)
    Q_PROPERTY(app::TerminalController* controller READ controller WRITE setController NOTIFY
                   controllerChanged)
    Q_PROPERTY(qreal cellWidth READ cellWidth CONSTANT)
    Q_PROPERTY(qreal cellHeight READ cellHeight CONSTANT)
    // Lines scrolled back from the newest screen.
    Q_PROPERTY(int scrolledBack READ scrolledBack NOTIFY scrolledBackChanged)
public:
    static constexpr int kTextSize = 13;
    static constexpr qreal kLineHeight = 1.2;
    static constexpr qreal kBackgroundOpacity = 0.7;

    explicit TerminalView(QQuickItem* parent = nullptr);

    TerminalModel* terminal() const { return terminal_; }
    void setTerminal(TerminalModel* terminal);
    TerminalController* controller() const { return controller_; }
    void setController(TerminalController* controller);
    qreal cellWidth() const { return cellWidth_; }
    qreal cellHeight() const { return cellHeight_; }
    int scrolledBack() const { return scrolledBack_; }

    void paint(QPainter* painter) override;

    // The font families the terminal asks for, in order of preference.
    static QStringList fontFamilies();

signals:
    void terminalChanged();
    void controllerChanged();
    void scrolledBackChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void fitTerminal();
    // New content of the terminal: drawn at once or, while output streams in, with the next
    // spaced-out frame (see TerminalRepaintRules).
    void repaintContent();
    void setScrolledBack(int lines);
    // The cell under a point of the view: (column, line) in the terminal's line count.
    QPoint cellAt(QPointF position) const;

    QPointer<TerminalModel> terminal_;
    QPointer<TerminalController> controller_;
    QFont font_;
    QFont boldFont_;
    qreal cellWidth_ = 8;
    qreal cellHeight_ = 16;
    qreal baseline_ = 12;
    // Whether runs of plain characters may be drawn with one text call (see TerminalTextRuns).
    bool plainRunsAlign_ = false;
    QTimer repaintTimer_;
    QElapsedTimer sinceRepaint_;
    int scrolledBack_ = 0;
    bool selecting_ = false;
    QPoint selectionAnchor_;
};

}  // namespace app
