/*
 * Keeps a selection as two cells in the order they were given and sorts them only when it is read,
 * so a drag upwards works like one downwards. The secondary tap ties the parts together: it copies
 * and drops a selection, or else pastes through the model, whose output signal carries the text
 * on.
 */
#include "app/session/terminal/TerminalController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>

#include "app/session/terminal/TerminalModel.h"

namespace app {

TerminalClipboard TerminalClipboard::system() {
    return TerminalClipboard{
        .text = [] { return QGuiApplication::clipboard()->text(); },
        .setText = [](const QString& text) { QGuiApplication::clipboard()->setText(text); },
    };
}

TerminalController::TerminalController(TerminalModel& terminal, TerminalClipboard clipboard,
                                       QObject* parent)
    : QObject(parent), terminal_(terminal), clipboard_(std::move(clipboard)) {}

// The cells are stored as given, even outside the terminal; the reading methods cope with that.
void TerminalController::select(QPoint anchor, QPoint extent) {
    hasSelection_ = true;
    anchor_ = anchor;
    extent_ = extent;
    emit selectionChanged();
}

void TerminalController::clearSelection() {
    if (!hasSelection_) {
        return;
    }
    hasSelection_ = false;
    emit selectionChanged();
}

// The line decides first and the column only within one line: anchor (5, 3) with extent (2, 1)
// gives (2, 1) first.
std::pair<QPoint, QPoint> TerminalController::ordered() const {
    const bool anchorFirst =
        anchor_.y() < extent_.y() || (anchor_.y() == extent_.y() && anchor_.x() <= extent_.x());
    return anchorFirst ? std::pair{anchor_, extent_} : std::pair{extent_, anchor_};
}

bool TerminalController::isSelected(int column, int line) const {
    if (!hasSelection_) {
        return false;
    }
    const auto [first, last] = ordered();
    if (line < first.y() || line > last.y()) {
        return false;
    }
    if (line == first.y() && column < first.x()) {
        return false;
    }
    return !(line == last.y() && column > last.x());
}

QString TerminalController::selectedText() const {
    if (!hasSelection_) {
        return QString();
    }
    const auto [first, last] = ordered();
    QStringList lines;
    for (int index = first.y(); index <= last.y(); ++index) {
        const TerminalLine cells = terminal_.line(index);
        const int from = index == first.y() ? first.x() : 0;
        const int to = index == last.y() ? last.x() : int(cells.size()) - 1;
        QString text;
        // Both ends are held to the cells there are; a line outside the terminal has none and
        // yields an empty text line.
        for (int column = std::max(0, from); column <= to && column < int(cells.size()); ++column) {
            const TerminalCell& cell = cells[size_t(column)];
            if (cell.character != 0) {
                text += cell.text();
            } else if (cell.width > 0) {
                // An empty cell counts as a blank so that columns keep their distance; a cell of
                // width 0 adds nothing.
                text += QLatin1Char(' ');
            }
        }
        while (text.endsWith(QLatin1Char(' '))) {
            text.chop(1);
        }
        lines << text;
    }
    return lines.join(QLatin1Char('\n'));
}

void TerminalController::secondaryTap() {
    if (hasSelection_) {
        // The text must be taken before the selection is cleared, since selectedText is empty
        // without one.
        clipboard_.setText(selectedText());
        clearSelection();
        return;
    }
    const QString text = clipboard_.text();
    if (!text.isEmpty()) {
        terminal_.paste(text);
    }
}

}  // namespace app
