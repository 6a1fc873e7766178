// The screen of the remote shell on the controlling side: a terminal emulator (libvterm) fed with
// what the host's shell writes, with its scroll-back, its cursor and its cells' colours. What a
// terminal sends back (typed keys, pasted text, answers to the shell's queries) leaves through the
// output signal.
#pragma once

#include <qqmlintegration.h>
#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QPoint>
#include <QRgb>
#include <QString>
#include <deque>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace app {

struct TerminalCell {
    // 0 for an empty cell and for the right half of a wide character.
    char32_t character = 0;
    int width = 1;
    bool bold = false;
    QRgb foreground = 0;
    QRgb background = 0;
    // The terminal's own background: the view shows through it.
    bool defaultBackground = true;

    QString text() const;
};

using TerminalLine = std::vector<TerminalCell>;

// How many bytes at the end of the text begin a UTF-8 character that is not complete yet.
int incompleteUtf8Tail(QByteArrayView bytes);

class TerminalModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the session")
    Q_PROPERTY(int columns READ columns NOTIFY sizeChanged)
    Q_PROPERTY(int rows READ rows NOTIFY sizeChanged)
public:
    static constexpr int kScrollbackLimit = 10000;
    static constexpr QRgb kDefaultForeground = 0xffd4d4d4;
    static constexpr QRgb kDefaultBackground = 0xff1e1e1e;

    explicit TerminalModel(int columns = 80, int rows = 24, QObject* parent = nullptr);
    ~TerminalModel() override;
    TerminalModel(const TerminalModel&) = delete;
    TerminalModel& operator=(const TerminalModel&) = delete;

    // The shell's output, as UTF-8; a character split across two writes is read whole.
    void write(const QByteArray& utf8);
    void write(const QString& text);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    // A size below one cell is taken as one cell.
    Q_INVOKABLE void setSize(int columns, int rows);

    // Lines are counted from the oldest scroll-back line: scrollbackSize() + row is a row of the
    // screen.
    int scrollbackSize() const { return int(scrollback_.size()); }
    int lineCount() const { return scrollbackSize() + rows_; }
    // The cells of one line, padded to the current width; empty outside the lines there are.
    TerminalLine line(int index) const;
    // The line's text, without its trailing blanks.
    QString lineText(int index) const;
    TerminalCell cell(int row, int column) const;

    // Row and column of the cursor on the screen.
    QPoint cursor() const;
    bool cursorVisible() const { return cursorVisible_; }

    // A key typed into the terminal: what a terminal sends for it goes out through output().
    // Returns false for a key a terminal sends nothing for.
    bool sendKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);
    // Pasted text goes out as it is, in one piece.
    void paste(const QString& text);

signals:
    void output(const QString& text);
    void contentChanged();
    void sizeChanged();

private:
    // libvterm's callbacks, which fill the members below.
    friend struct TerminalCallbacks;

    // What libvterm wrote back during one call goes out as one piece.
    void flushOutput();
    void settle();

    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    int columns_;
    int rows_;
    bool cursorVisible_ = true;
    bool changed_ = false;
    QByteArray pendingOutput_;
    QByteArray pendingInput_;
    std::deque<TerminalLine> scrollback_;
};

}  // namespace app
