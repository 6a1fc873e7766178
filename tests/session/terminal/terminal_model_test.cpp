// The terminal model: the shell's output in cells, colours and cursor, the kept scroll-back,
// clipboard escapes left undone, and the bytes a terminal sends for keys and pastes.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/session/terminal/TerminalModel.h"

namespace {

using app::TerminalLine;
using app::TerminalModel;

// Keeps one entry for each emission, so a comparison also fails when a text was sent in two pieces
// or twice.
QStringList outputs(const QSignalSpy& spy) {
    QStringList texts;
    for (const QList<QVariant>& call : spy) {
        texts << call.at(0).toString();
    }
    return texts;
}

TEST(TerminalModel, StartsAtEightyByTwentyFour) {
    TerminalModel terminal;
    EXPECT_EQ(terminal.columns(), 80);
    EXPECT_EQ(terminal.rows(), 24);
    EXPECT_EQ(terminal.scrollbackSize(), 0);
}

TEST(TerminalModel, OutputShowsInCellsAndMovesTheCursor) {
    TerminalModel terminal;
    QSignalSpy changed(&terminal, &TerminalModel::contentChanged);
    terminal.write(QStringLiteral("hello\r\nworld"));
    EXPECT_EQ(terminal.lineText(0), QStringLiteral("hello"));
    EXPECT_EQ(terminal.lineText(1), QStringLiteral("world"));
    // cell() takes row, then column, while cursor() is a QPoint with the column as x and the row
    // as y. After "world" on the second line the cursor is therefore QPoint(5, 1).
    EXPECT_EQ(terminal.cell(1, 0).text(), QStringLiteral("w"));
    EXPECT_EQ(terminal.cursor(), QPoint(5, 1));
    // Only at least one signal is asked for, so the model stays free to report a write in one or
    // several steps.
    EXPECT_GE(changed.count(), 1);

    // The escape counts from 1 and gives the row first: row 5, column 10 is QPoint(9, 4) in the
    // model's count from 0.
    terminal.write(QByteArray("\x1b[5;10H"));
    EXPECT_EQ(terminal.cursor(), QPoint(9, 4));
    EXPECT_TRUE(terminal.cursorVisible());
    // This escape hides the cursor; the position is not what it changes.
    terminal.write(QByteArray("\x1b[?25l"));
    EXPECT_FALSE(terminal.cursorVisible());
}

TEST(TerminalModel, ACharacterSplitAcrossTwoWritesIsReadWhole) {
    TerminalModel terminal;
    // U+4E2D is E4 B8 AD in UTF-8; the shell's reads may cut it anywhere.
    terminal.write(QByteArray("a\xe4\xb8"));
    // The literal is split because a hex escape takes in all hex digits that follow: "\xadb" would
    // be read as one escape that is too large for a char.
    terminal.write(
        QByteArray("\xad"
                   "b"));
    EXPECT_EQ(terminal.cell(0, 0).text(), QStringLiteral("a"));
    EXPECT_EQ(terminal.cell(0, 1).character, U'\u4e2d');
    // A wide character takes two cells: the left one has the character and width 2, the right one
    // width 0. That puts "b" in column 3 of the cells, although it is the third character of the
    // line's text, which leaves the right half out.
    EXPECT_EQ(terminal.cell(0, 1).width, 2);
    EXPECT_EQ(terminal.cell(0, 2).width, 0);
    EXPECT_EQ(terminal.cell(0, 3).text(), QStringLiteral("b"));
    EXPECT_EQ(terminal.lineText(0), QStringLiteral("a\u4e2db"));
}

// The count covers the bytes at the end that begin a character without finishing it, and so must
// wait for the next write. F0 announces four bytes: F0 9F 98 leaves 3 waiting, and with 80 added
// nothing waits. Plain text and escape sequences leave 0.
TEST(TerminalModel, TheIncompleteEndOfAWriteIsCounted) {
    const std::vector<std::pair<QByteArray, int>> cases = {
        {"", 0},
        {"abc", 0},
        {"a\xe4", 1},
        {"a\xe4\xb8", 2},
        {"a\xe4\xb8\xad", 0},
        {"\xc3", 1},
        {"\xc3\xa9", 0},
        {"\xf0\x9f\x98", 3},
        {"\xf0\x9f\x98\x80", 0},
        {"\x1b[31m", 0},
        // Stray continuation bytes complete nothing: the terminal shows them as bad at once.
        {"\xad\xad", 0},
    };
    for (const auto& [bytes, tail] : cases) {
        // The bytes are traced in hex since the incomplete ones cannot be printed as text.
        SCOPED_TRACE(bytes.toHex().toStdString());
        EXPECT_EQ(app::incompleteUtf8Tail(bytes), tail);
    }
}

TEST(TerminalModel, AFourByteCharacterCutThreeTimesIsReadWhole) {
    TerminalModel terminal;
    // The first three writes complete nothing, so the held bytes must grow from one to two to
    // three across writes. The last piece finishes the character and also brings a "!" that must
    // not be lost.
    for (const char* piece : {"\xf0", "\x9f", "\x98", "\x80!"}) {
        terminal.write(QByteArray(piece));
    }
    EXPECT_EQ(terminal.cell(0, 0).character, U'\U0001F600');
    EXPECT_EQ(terminal.lineText(0), QString::fromUtf8("\xf0\x9f\x98\x80!"));
}

TEST(TerminalModel, CellsCarryBoldAndColours) {
    TerminalModel terminal;
    // 1;31 is bold with red text, 44 a blue background, and 0 resets both. The three letters thus
    // show the two looks and the plain one after them.
    terminal.write(QByteArray("\x1b[1;31mR\x1b[0m\x1b[44mB\x1b[0mn"));
    const app::TerminalCell red = terminal.cell(0, 0);
    const app::TerminalCell onBlue = terminal.cell(0, 1);
    const app::TerminalCell plain = terminal.cell(0, 2);
    EXPECT_TRUE(red.bold);
    // The channels are compared with each other, not with exact values, so the shade of the
    // palette's red and blue can change without breaking the test.
    EXPECT_GT(qRed(red.foreground), qGreen(red.foreground));
    EXPECT_GT(qRed(red.foreground), qBlue(red.foreground));
    EXPECT_TRUE(red.defaultBackground);
    EXPECT_FALSE(onBlue.bold);
    EXPECT_FALSE(onBlue.defaultBackground);
    EXPECT_GT(qBlue(onBlue.background), qRed(onBlue.background));
    EXPECT_FALSE(plain.bold);
    EXPECT_EQ(plain.foreground, TerminalModel::kDefaultForeground);
    EXPECT_TRUE(plain.defaultBackground);
}

TEST(TerminalModel, KeepsTheNewestTenThousandLinesOfScrollBack) {
    TerminalModel terminal;
    QByteArray text;
    for (int n = 0; n < 10050; ++n) {
        text += "line " + QByteArray::number(n) + "\r\n";
    }
    terminal.write(text);
    // 24 rows: the last 23 lines are on the screen above the empty cursor row, the 10,027
    // before them went to the scroll-back, which keeps the newest 10,000.
    ASSERT_EQ(terminal.scrollbackSize(), TerminalModel::kScrollbackLimit);
    EXPECT_EQ(terminal.lineText(0), QStringLiteral("line 27"));
    EXPECT_EQ(terminal.lineText(9999), QStringLiteral("line 10026"));
    EXPECT_EQ(terminal.lineText(10000), QStringLiteral("line 10027"));
    EXPECT_EQ(terminal.lineText(10022), QStringLiteral("line 10049"));
    // The cursor's row is counted on the screen, not from the start of the scroll-back.
    EXPECT_EQ(terminal.cursor(), QPoint(0, 23));
}

TEST(TerminalModel, ScrolledOffLinesKeepWhatTheyShowedOnceTheScrollBackIsFull) {
    TerminalModel terminal(20, 2);
    QByteArray text;
    // Fill the scroll-back, so that the lines below reuse what leaves it.
    for (int n = 0; n < TerminalModel::kScrollbackLimit; ++n) {
        // The 19 fixed characters and one digit fill the width of 20 exactly, which is why n is
        // taken modulo 10. Each stored line is then full to the last cell, and leftovers in a
        // shorter line that replaces it would show.
        text += "a long line number " + QByteArray::number(n % 10) + "\r\n";
    }
    // Reverse video on the trailing blanks, a wide character, a short line; the screen's two
    // rows are left empty.
    text += "ab\x1b[7m   \x1b[0m\r\n";
    text += "x\xe4\xb8\xad\r\n";
    text += "z\r\n\r\n";
    terminal.write(text);
    ASSERT_EQ(terminal.scrollbackSize(), TerminalModel::kScrollbackLimit);
    // The newest scrolled-off line is "z", before it the wide one, and before that the one with
    // reversed blanks. The two rows on the screen are empty.
    const int last = terminal.scrollbackSize() - 1;

    const TerminalLine reversed = terminal.line(last - 2);
    ASSERT_EQ(reversed.size(), 20u) << "padded to the width";
    EXPECT_EQ(terminal.lineText(last - 2), QStringLiteral("ab"));
    // lineText() leaves these blanks out, so only the cells can show that their reversed
    // background was kept.
    for (int column = 2; column < 5; ++column) {
        EXPECT_FALSE(reversed[size_t(column)].defaultBackground) << "coloured blank " << column;
    }
    EXPECT_TRUE(reversed[5].defaultBackground) << "the blanks after it are the terminal's own";
    EXPECT_EQ(reversed[5].character, 0u);

    EXPECT_EQ(terminal.lineText(last - 1), QStringLiteral("x\u4e2d"));
    EXPECT_EQ(terminal.line(last - 1)[1].width, 2);
    EXPECT_EQ(terminal.lineText(last), QStringLiteral("z"))
        << "nothing left over from the longer line it replaced";
    // The line stored here before had a character in this column, so 0 shows that the cell was
    // cleared and not just left out of the text.
    EXPECT_EQ(terminal.line(last)[1].character, 0u);
    EXPECT_EQ(terminal.line(last).size(), 20u);
}

TEST(TerminalModel, ResizingKeepsTheTextAndTellsTheSize) {
    TerminalModel terminal;
    for (int n = 0; n < 24; ++n) {
        // The last row gets no line break, so the 24 rows fill the screen exactly, nothing scrolls
        // off yet and the cursor stays on "row 23".
        terminal.write("row " + QByteArray::number(n) + (n < 23 ? "\r\n" : ""));
    }
    QSignalSpy sized(&terminal, &TerminalModel::sizeChanged);
    terminal.setSize(40, 10);
    // Columns and rows change together, yet one signal reports both.
    EXPECT_EQ(sized.count(), 1);
    EXPECT_EQ(terminal.columns(), 40);
    EXPECT_EQ(terminal.rows(), 10);
    // The rows that no longer fit went up into the scroll-back; the cursor's row stays shown.
    EXPECT_EQ(terminal.lineText(terminal.scrollbackSize() + terminal.cursor().y()),
              QStringLiteral("row 23"));
    EXPECT_EQ(terminal.lineText(0), QStringLiteral("row 0"));

    // Sizes below one are raised to one, so that the grid always keeps a cell for the cursor.
    terminal.setSize(0, -3);
    EXPECT_EQ(terminal.columns(), 1);
    EXPECT_EQ(terminal.rows(), 1);
}

TEST(TerminalModel, ClipboardEscapesAreNeitherShownNorAnswered) {
    TerminalModel terminal;
    // An answer to the query would leave through output, the same signal that carries typed keys.
    // No emission means the clipboard's content does not go to the host.
    QSignalSpy output(&terminal, &TerminalModel::output);
    // Set the clipboard to "hello", then ask for its content, with both terminators.
    terminal.write(QByteArray("\x1b]52;c;aGVsbG8=\x07"));
    terminal.write(QByteArray("\x1b]52;c;?\x1b\\"));
    terminal.write(QByteArray("ok"));
    EXPECT_EQ(output.count(), 0);
    // "ok" at the start of the first row also shows that no part of the escapes was printed or
    // moved the cursor.
    EXPECT_EQ(terminal.lineText(0), QStringLiteral("ok"));
}

TEST(TerminalModel, QueriesOfTheShellAreAnsweredAsInput) {
    TerminalModel terminal;
    QSignalSpy output(&terminal, &TerminalModel::output);
    // The shell asks for the cursor's position. After "ab" it is at column 2 of row 0, and the
    // answer counts from 1, hence row 1 and column 3.
    terminal.write(QByteArray("ab\x1b[6n"));
    EXPECT_EQ(outputs(output), QStringList{QStringLiteral("\x1b[1;3R")});
}

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    QString sent;
};

TEST(TerminalModel, KeysSendWhatATerminalSends) {
    const QString esc = QStringLiteral("\x1b");
    // Keys with a meaning of their own override their text: Backspace comes with "\b" but sends
    // 0x7f. Ctrl with a letter works without text too: D is the fourth letter, so it sends 4. Alt
    // puts an escape before the text, and Ctrl on an arrow adds the parameter 5 (1 plus 4 for
    // Ctrl). With key 0 only the text counts, as for the wide character.
    const std::vector<KeyCase> cases = {
        {"letter", Qt::Key_A, Qt::NoModifier, "a", "a"},
        {"shifted letter", Qt::Key_A, Qt::ShiftModifier, "A", "A"},
        {"wide character", 0, Qt::NoModifier, QStringLiteral("\u4e2d"), QStringLiteral("\u4e2d")},
        {"enter", Qt::Key_Return, Qt::NoModifier, "\r", "\r"},
        {"keypad enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", "\r"},
        {"backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", "\x7f"},
        {"tab", Qt::Key_Tab, Qt::NoModifier, "\t", "\t"},
        {"shift tab", Qt::Key_Backtab, Qt::ShiftModifier, "", esc + "[Z"},
        {"escape", Qt::Key_Escape, Qt::NoModifier, esc, esc},
        {"up", Qt::Key_Up, Qt::NoModifier, "", esc + "[A"},
        {"down", Qt::Key_Down, Qt::NoModifier, "", esc + "[B"},
        {"right", Qt::Key_Right, Qt::NoModifier, "", esc + "[C"},
        {"left", Qt::Key_Left, Qt::NoModifier, "", esc + "[D"},
        {"ctrl right", Qt::Key_Right, Qt::ControlModifier, "", esc + "[1;5C"},
        {"home", Qt::Key_Home, Qt::NoModifier, "", esc + "[H"},
        {"end", Qt::Key_End, Qt::NoModifier, "", esc + "[F"},
        {"delete", Qt::Key_Delete, Qt::NoModifier, "", esc + "[3~"},
        {"page up", Qt::Key_PageUp, Qt::NoModifier, "", esc + "[5~"},
        {"f1", Qt::Key_F1, Qt::NoModifier, "", esc + "OP"},
        {"f5", Qt::Key_F5, Qt::NoModifier, "", esc + "[15~"},
        {"ctrl c", Qt::Key_C, Qt::ControlModifier, "\x03", "\x03"},
        {"ctrl d without text", Qt::Key_D, Qt::ControlModifier, "", "\x04"},
        {"ctrl z", Qt::Key_Z, Qt::ControlModifier, "\x1a", "\x1a"},
        {"alt x", Qt::Key_X, Qt::AltModifier, "x", esc + "x"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new terminal and spy for each case keep one key's output out of the next comparison.
        TerminalModel terminal;
        QSignalSpy output(&terminal, &TerminalModel::output);
        EXPECT_TRUE(terminal.sendKey(c.key, c.modifiers, c.text));
        EXPECT_EQ(outputs(output), QStringList{c.sent});
    }
}

TEST(TerminalModel, AKeyWithoutTextOrMeaningSendsNothing) {
    TerminalModel terminal;
    QSignalSpy output(&terminal, &TerminalModel::output);
    // A modifier pressed alone has neither text nor a sequence. The result is false and nothing is
    // emitted, not even an empty string.
    EXPECT_FALSE(terminal.sendKey(Qt::Key_Shift, Qt::ShiftModifier, QString()));
    EXPECT_FALSE(terminal.sendKey(Qt::Key_Control, Qt::ControlModifier, QString()));
    EXPECT_EQ(output.count(), 0);
}

TEST(TerminalModel, APasteGoesOutInOnePieceAsItIs) {
    TerminalModel terminal;
    QSignalSpy output(&terminal, &TerminalModel::output);
    // The text is sent without markers around it and without turning "\n" into "\r". The empty
    // paste emits nothing, which is why the list has one entry.
    terminal.paste(QStringLiteral("echo a\necho b\n"));
    terminal.paste(QString());
    EXPECT_EQ(outputs(output), QStringList{QStringLiteral("echo a\necho b\n")});
}

}  // namespace
