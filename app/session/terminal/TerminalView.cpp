/*
 * Turns the terminal's cells into pixels and the user's input into keys, selections and scrolling.
 * The constructor measures the font once, and the resulting cell size serves the painting, the hit
 * test and the terminal's columns and rows alike. New content goes through a timer that spaces the
 * frames, while scrolling, selection and size changes ask for a repaint directly. Painting and hit
 * testing count lines the same way, from the oldest kept line, so a selected cell is the one under
 * the pointer.
 */
#include "app/session/terminal/TerminalView.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>

#include "app/session/terminal/TerminalRepaintRules.h"
#include "app/session/terminal/TerminalTextRuns.h"

namespace app {

QStringList TerminalView::fontFamilies() {
    return {QStringLiteral("monospace"),
            QStringLiteral("Menlo"),
            QStringLiteral("Monaco"),
            QStringLiteral("Consolas"),
            QStringLiteral("Liberation Mono"),
            QStringLiteral("Courier New"),
            QStringLiteral("Noto Sans Mono CJK SC"),
            QStringLiteral("Noto Sans Mono CJK TC"),
            QStringLiteral("Noto Sans Mono CJK KR"),
            QStringLiteral("Noto Sans Mono CJK JP"),
            QStringLiteral("Noto Sans Mono CJK HK"),
            QStringLiteral("Noto Color Emoji"),
            QStringLiteral("Noto Sans Symbols"),
            QStringLiteral("monospace"),
            QStringLiteral("sans-serif")};
}

TerminalView::TerminalView(QQuickItem* parent) : QQuickPaintedItem(parent) {
    font_.setFamilies(fontFamilies());
    font_.setStyleHint(QFont::TypeWriter);
    font_.setPixelSize(kTextSize);
    // Characters sit on their cells: no pair of them moves closer.
    font_.setKerning(false);
    boldFont_ = font_;
    boldFont_.setBold(true);
    const QFontMetricsF metrics(font_);
    // The lower bound of one pixel keeps the divisions by the cell size valid even if the font
    // reports no width.
    cellWidth_ = std::max<qreal>(1, metrics.horizontalAdvance(QLatin1Char('M')));
    // The height is a whole number of pixels: 13 * 1.2 = 15.6 gives 16, or more if the font itself
    // is taller.
    cellHeight_ = std::max<qreal>(std::ceil(kTextSize * kLineHeight), std::ceil(metrics.height()));
    // Spare height is split evenly above and below the text: a 16 pixel cell with a font 15 high
    // and an ascent of 12 has its baseline at 12.5.
    baseline_ = (cellHeight_ - metrics.height()) / 2 + metrics.ascent();
    // A run of text is laid out by the font: it lands on the cells only when every printable
    // ASCII character and the blank, bold or not, is one cell wide.
    const QFontMetricsF boldMetrics(boldFont_);
    plainRunsAlign_ = true;
    // Covers the characters that a merged run can hold. A single one of another width, as in a
    // proportional font, makes the view draw character by character.
    for (char16_t character = 0x20; character < 0x7f; ++character) {
        plainRunsAlign_ =
            plainRunsAlign_ &&
            qFuzzyCompare(metrics.horizontalAdvance(QChar(character)), cellWidth_) &&
            qFuzzyCompare(boldMetrics.horizontalAdvance(QChar(character)), cellWidth_);
    }
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setFlag(ItemIsFocusScope, false);
    setFlag(ItemAcceptsInputMethod, false);
    setActiveFocusOnTab(true);
    setCursor(Qt::IBeamCursor);
    // The background is translucent, so the item must be blended with what lies behind it.
    setOpaquePainting(false);
    repaintTimer_.setSingleShot(true);
    // The clock restarts with the delayed frame too, so that the next change is spaced from this
    // one.
    connect(&repaintTimer_, &QTimer::timeout, this, [this] {
        sinceRepaint_.restart();
        update();
    });
}

void TerminalView::setTerminal(TerminalModel* terminal) {
    if (terminal_ == terminal) {
        return;
    }
    if (terminal_) {
        disconnect(terminal_, nullptr, this, nullptr);
    }
    // Set before the calls below, because the scroll limit and the resize both read the new
    // terminal.
    terminal_ = terminal;
    if (terminal_) {
        connect(terminal_, &TerminalModel::contentChanged, this, [this] { repaintContent(); });
        connect(terminal_, &TerminalModel::sizeChanged, this, [this] { update(); });
    }
    setScrolledBack(0);
    fitTerminal();
    emit terminalChanged();
    update();
}

void TerminalView::repaintContent() {
    // Dropping the call loses nothing: the pending frame paints whatever the terminal holds by
    // then.
    if (repaintTimer_.isActive()) {
        return;  // a repaint is due already
    }
    const int delay = repaintDelayMs(sinceRepaint_.isValid() ? sinceRepaint_.elapsed() : -1);
    if (delay > 0) {
        repaintTimer_.start(delay);
        return;
    }
    sinceRepaint_.restart();
    update();
}

void TerminalView::setController(TerminalController* controller) {
    if (controller_ == controller) {
        return;
    }
    if (controller_) {
        disconnect(controller_, nullptr, this, nullptr);
    }
    controller_ = controller;
    if (controller_) {
        connect(controller_, &TerminalController::selectionChanged, this, [this] { update(); });
    }
    emit controllerChanged();
    update();
}

void TerminalView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A mere move leaves the columns and rows as they are.
    if (newGeometry.size() != oldGeometry.size()) {
        fitTerminal();
    }
}

void TerminalView::fitTerminal() {
    // Without a size there is nothing to fit yet; geometryChange comes back here once the item
    // gets one.
    if (!terminal_ || width() <= 0 || height() <= 0) {
        return;
    }
    // Part cells are cut off: a width of 805 with cells 8 wide gives 100 columns and leaves 5
    // pixels bare.
    terminal_->setSize(int(width() / cellWidth_), int(height() / cellHeight_));
}

void TerminalView::setScrolledBack(int lines) {
    const int limit = terminal_ ? terminal_->scrollbackSize() : 0;
    // A request past either end stops there: with 100 kept lines, 120 becomes 100 and -3 becomes
    // 0.
    lines = std::clamp(lines, 0, limit);
    if (lines == scrolledBack_) {
        return;
    }
    scrolledBack_ = lines;
    emit scrolledBackChanged();
    update();
}

QPoint TerminalView::cellAt(QPointF position) const {
    const int rows = terminal_ ? terminal_->rows() : 1;
    const int columns = terminal_ ? terminal_->columns() : 1;
    // A drag may leave the view, so a point outside it counts as the nearest border cell.
    const int row = std::clamp(int(position.y() / cellHeight_), 0, rows - 1);
    const int column = std::clamp(int(position.x() / cellWidth_), 0, columns - 1);
    const int firstLine = (terminal_ ? terminal_->scrollbackSize() : 0) - scrolledBack_;
    return QPoint(column, firstLine + row);
}

void TerminalView::paint(QPainter* painter) {
    QColor background = QColor::fromRgb(TerminalModel::kDefaultBackground);
    background.setAlphaF(kBackgroundOpacity);
    painter->fillRect(boundingRect(), background);
    if (!terminal_) {
        return;
    }
    const int rows = terminal_->rows();
    const int firstLine = terminal_->scrollbackSize() - scrolledBack_;
    const QPoint cursor = terminal_->cursor();
    const bool showCursor = terminal_->cursorVisible() && scrolledBack_ == 0;
    std::vector<QRgb> foregrounds;
    const QFont* currentFont = nullptr;
    for (int row = 0; row < rows; ++row) {
        const int lineIndex = firstLine + row;
        const TerminalLine line = terminal_->line(lineIndex);
        const qreal y = row * cellHeight_;
        foregrounds.assign(line.size(), 0);
        for (int column = 0; column < int(line.size()); ++column) {
            const TerminalCell& cell = line[size_t(column)];
            QRgb foreground = cell.foreground;
            QRgb backgroundRgb = cell.background;
            bool fill = !cell.defaultBackground;
            const bool selected = controller_ && controller_->isSelected(column, lineIndex);
            const bool cursorHere = showCursor && row == cursor.y() && column == cursor.x();
            // The colours are swapped once even where the cursor stands on a selected cell. The
            // fill is forced, since the swapped background must show on default cells too.
            if (selected || cursorHere) {
                std::swap(foreground, backgroundRgb);
                fill = true;
            }
            foregrounds[size_t(column)] = foreground;
            // The right half of a wide character has width 0 and is skipped: the box of its left
            // half already spans both cells.
            if (fill && cell.width > 0) {
                const QRectF box(column * cellWidth_, y, cellWidth_ * std::max(1, cell.width),
                                 cellHeight_);
                painter->fillRect(box, QColor::fromRgb(backgroundRgb));
            }
        }
        // The text comes after all the fills of the line, so that no cell's background covers a
        // glyph reaching over from its neighbour.
        for (const TerminalTextRun& run : terminalTextRuns(line, foregrounds, plainRunsAlign_)) {
            const QFont* font = run.bold ? &boldFont_ : &font_;
            if (font != currentFont) {
                painter->setFont(*font);
                currentFont = font;
            }
            painter->setPen(QColor::fromRgb(run.foreground));
            painter->drawText(QPointF(run.column * cellWidth_, y + baseline_), run.text);
        }
    }
}

void TerminalView::keyPressEvent(QKeyEvent* event) {
    if (!terminal_) {
        event->ignore();
        return;
    }
    // A key that the terminal takes brings the view back to the newest screen; one it refuses is
    // left to the parent items.
    if (terminal_->sendKey(event->key(), event->modifiers(), event->text())) {
        setScrolledBack(0);
        event->accept();
    } else {
        event->ignore();
    }
}

void TerminalView::mousePressEvent(QMouseEvent* event) {
    forceActiveFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::RightButton) {
        if (controller_) {
            controller_->secondaryTap();
        }
        event->accept();
        return;
    }
    selecting_ = true;
    // The anchor is a line of the terminal, not a row of the view, so turning the wheel during a
    // drag does not shift it.
    selectionAnchor_ = cellAt(event->position());
    if (controller_) {
        controller_->clearSelection();
    }
    event->accept();
}

void TerminalView::mouseMoveEvent(QMouseEvent* event) {
    if (!selecting_ || !controller_) {
        return;
    }
    const QPoint extent = cellAt(event->position());
    // A click that trembles within its cell selects nothing. Once there is a selection, going back
    // to the anchor still updates it.
    if (extent != selectionAnchor_ || controller_->hasSelection()) {
        controller_->select(selectionAnchor_, extent);
    }
}

void TerminalView::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing the right button during a left drag does not end the drag.
    if (event->button() == Qt::LeftButton) {
        selecting_ = false;
    }
}

void TerminalView::wheelEvent(QWheelEvent* event) {
    // Three lines a notch, as most terminals scroll.
    const int notches = event->angleDelta().y() / 120;
    // Qt reports 120 units a notch, so a delta of 240 goes 6 lines back; a negative one returns
    // towards the newest screen.
    setScrolledBack(scrolledBack_ + notches * 3);
    event->accept();
}

}  // namespace app
