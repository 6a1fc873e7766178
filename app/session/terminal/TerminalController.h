// The terminal view's controller: the selection over the terminal's lines and the secondary tap,
// which copies the selection or, without one, pastes the clipboard's text into the terminal.
#pragma once

#include <qqmlintegration.h>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>

namespace app {

class TerminalModel;

// The system clipboard's text; tests give their own.
struct TerminalClipboard {
    std::function<QString()> text;
    std::function<void(const QString&)> setText;

    static TerminalClipboard system();
};

class TerminalController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the session")
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)
public:
    TerminalController(TerminalModel& terminal, TerminalClipboard clipboard,
                       QObject* parent = nullptr);

    // A cell is (column, line), lines counted as TerminalModel counts them. The selection runs
    // in reading order from one cell to the other, both included.
    void select(QPoint anchor, QPoint extent);
    void clearSelection();
    bool hasSelection() const { return hasSelection_; }
    bool isSelected(int column, int line) const;
    // One text line per terminal line, without trailing blanks.
    QString selectedText() const;

    // Right click or a touch screen's secondary tap.
    Q_INVOKABLE void secondaryTap();

signals:
    void selectionChanged();

private:
    // The selection's first and last cell in reading order.
    std::pair<QPoint, QPoint> ordered() const;

    TerminalModel& terminal_;
    TerminalClipboard clipboard_;
    bool hasSelection_ = false;
    QPoint anchor_;
    QPoint extent_;
};

}  // namespace app
