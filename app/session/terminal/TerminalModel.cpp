/*
 * Runs a libvterm emulator and turns its callbacks into signals. Shell bytes go through write into
 * libvterm, which calls TerminalCallbacks during that call; these only fill the model's
 * scroll-back, flags and pending output. When libvterm has returned, settle or flushOutput emits
 * what was gathered, so that a receiver never runs in the middle of a parse. Keys take the same
 * way out: libvterm encodes them into the pending output. Readers see one list of lines, the
 * scroll-back first and the live screen after it.
 */
#include "app/session/terminal/TerminalModel.h"

#include <vterm.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace app {

namespace {

VTermColor rgbColor(QRgb rgb) {
    VTermColor color;
    vterm_color_rgb(&color, quint8(qRed(rgb)), quint8(qGreen(rgb)), quint8(qBlue(rgb)));
    return color;
}

// Gives nothing for keys that libvterm has no name for; sendKey then goes by the letter or the
// text. Backtab shares the Tab key here, and sendKey adds the Shift that tells them apart.
std::optional<VTermKey> vtermKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VTERM_KEY_ENTER;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return VTERM_KEY_TAB;
        case Qt::Key_Backspace:
            return VTERM_KEY_BACKSPACE;
        case Qt::Key_Escape:
            return VTERM_KEY_ESCAPE;
        case Qt::Key_Up:
            return VTERM_KEY_UP;
        case Qt::Key_Down:
            return VTERM_KEY_DOWN;
        case Qt::Key_Left:
            return VTERM_KEY_LEFT;
        case Qt::Key_Right:
            return VTERM_KEY_RIGHT;
        case Qt::Key_Insert:
            return VTERM_KEY_INS;
        case Qt::Key_Delete:
            return VTERM_KEY_DEL;
        case Qt::Key_Home:
            return VTERM_KEY_HOME;
        case Qt::Key_End:
            return VTERM_KEY_END;
        case Qt::Key_PageUp:
            return VTERM_KEY_PAGEUP;
        case Qt::Key_PageDown:
            return VTERM_KEY_PAGEDOWN;
        default:
            break;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) {
        // Function keys count from 1: F5 is four after F1 and becomes function 5.
        return VTermKey(VTERM_KEY_FUNCTION(qtKey - Qt::Key_F1 + 1));
    }
    return std::nullopt;
}

VTermModifier vtermModifiers(Qt::KeyboardModifiers modifiers) {
    int result = VTERM_MOD_NONE;
    if (modifiers & Qt::ShiftModifier) {
        result |= VTERM_MOD_SHIFT;
    }
    if (modifiers & Qt::AltModifier) {
        result |= VTERM_MOD_ALT;
    }
    if (modifiers & Qt::ControlModifier) {
        result |= VTERM_MOD_CTRL;
    }
    return VTermModifier(result);
}

// Whether two cells are drawn with the same colours and weight.
bool samePen(const VTermScreenCell& a, const VTermScreenCell& b) {
    // The bytes compared include the colour's type, so a default background never equals the same
    // colour set explicitly. onPushLine relies on this when it copies defaultBackground along a
    // run. A needless mismatch only costs one more conversion.
    return std::memcmp(&a.fg, &b.fg, sizeof a.fg) == 0 &&
           std::memcmp(&a.bg, &b.bg, sizeof a.bg) == 0 && a.attrs.bold == b.attrs.bold &&
           a.attrs.reverse == b.attrs.reverse;
}

}  // namespace

// Walks back to the last lead byte and compares the length it announces with the bytes present.
// For a text ending in E2 82, the byte 82 is skipped and E2 announces three bytes where two are
// there, so the result is 2. With AC after them all three are present and the result is 0.
int incompleteUtf8Tail(QByteArrayView bytes) {
    const int size = int(bytes.size());
    // A sequence is at most four bytes: its lead byte is among the last four.
    for (int back = 1; back <= std::min(4, size); ++back) {
        const auto byte = quint8(bytes[size - back]);
        if ((byte & 0xc0) == 0x80) {
            continue;  // a continuation byte: the lead is further back
        }
        const int length = (byte & 0xe0) == 0xc0   ? 2
                           : (byte & 0xf0) == 0xe0 ? 3
                           : (byte & 0xf8) == 0xf0 ? 4
                                                   : 1;
        return length > back ? back : 0;
    }
    // Empty input, or four continuation bytes without a lead, holds nothing back: broken text goes
    // on to libvterm instead of waiting for bytes that cannot complete it.
    return 0;
}

// Static functions that libvterm can call through plain pointers; user is the TerminalModel
// registered in the constructor. They must not emit signals, as libvterm is still at work when
// they run. A result of 1 tells it that the event was handled.
struct TerminalCallbacks {
    static TerminalCell readCell(const VTermScreen* screen, const VTermScreenCell& raw);
    static int onDamage(VTermRect rect, void* user);
    static int onMoveCursor(VTermPos pos, VTermPos old, int visible, void* user);
    static int onTermProp(VTermProp prop, VTermValue* value, void* user);
    static int onPushLine(int columns, const VTermScreenCell* cells, void* user);
    static int onPopLine(int columns, VTermScreenCell* cells, void* user);
    static void onOutput(const char* bytes, size_t length, void* user);
};

QString TerminalCell::text() const {
    if (character == 0) {
        return QString();
    }
    // Going through UCS-4 turns a character above U+FFFF into its surrogate pair.
    return QString::fromUcs4(&character, 1);
}

TerminalModel::TerminalModel(int columns, int rows, QObject* parent)
    : QObject(parent), columns_(std::max(1, columns)), rows_(std::max(1, rows)) {
    // libvterm takes rows before columns, the reverse of this class's order.
    vt_ = vterm_new(rows_, columns_);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &TerminalCallbacks::onOutput, this);
    VTermState* state = vterm_obtain_state(vt_);
    const VTermColor foreground = rgbColor(TerminalModel::kDefaultForeground);
    const VTermColor background = rgbColor(TerminalModel::kDefaultBackground);
    vterm_state_set_default_colors(state, &foreground, &background);
    screen_ = vterm_obtain_screen(vt_);
    // libvterm keeps the pointer to this table and does not copy it, so the table must outlive
    // every model. It can be shared because what belongs to one model travels in the user pointer.
    static VTermScreenCallbacks callbacks = [] {
        VTermScreenCallbacks made{};
        made.damage = &TerminalCallbacks::onDamage;
        made.movecursor = &TerminalCallbacks::onMoveCursor;
        made.settermprop = &TerminalCallbacks::onTermProp;
        made.sb_pushline = &TerminalCallbacks::onPushLine;
        made.sb_popline = &TerminalCallbacks::onPopLine;
        return made;
    }();
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    // Damage is merged and held back until it is flushed, which is why write and setSize flush
    // before they settle.
    vterm_screen_set_damage_merge(screen_, VTERM_DAMAGE_SCROLL);
    vterm_screen_enable_altscreen(screen_, 1);
    // The screen needs a reset before its first use. Callbacks can already run here, so this stays
    // last, after the colours and the callback table are set.
    vterm_screen_reset(screen_, 1);
}

TerminalModel::~TerminalModel() {
    vterm_free(vt_);
}

void TerminalModel::write(const QByteArray& utf8) {
    // libvterm reads a character cut between two writes as two bad ones: the cut part waits
    // for the rest. Output comes in large pieces: it is fed as it is, not copied, unless a cut
    // character waits.
    QByteArray joined;
    // A view of either the caller's bytes or joined, which is declared outside the branch so that
    // it lives as long as the view.
    QByteArrayView bytes(utf8);
    if (!pendingInput_.isEmpty()) {
        joined = pendingInput_ + utf8;
        bytes = joined;
    }
    const int tail = incompleteUtf8Tail(bytes);
    // The tail is copied out, since the caller's bytes need not outlive this call. It is at most
    // three bytes, and replacing the old tail also empties it once the character is complete.
    pendingInput_ = bytes.last(tail).toByteArray();
    bytes.chop(tail);
    if (bytes.isEmpty()) {
        return;
    }
    vterm_input_write(vt_, bytes.data(), size_t(bytes.size()));
    vterm_screen_flush_damage(screen_);
    settle();
}

void TerminalModel::write(const QString& text) {
    write(text.toUtf8());
}

void TerminalModel::setSize(int columns, int rows) {
    columns = std::max(1, columns);
    rows = std::max(1, rows);
    if (columns == columns_ && rows == rows_) {
        return;
    }
    columns_ = columns;
    rows_ = rows;
    // libvterm may push lines into the scroll-back or pop them from it during this call, so line
    // indexes can shift with a resize.
    vterm_set_size(vt_, rows_, columns_);
    vterm_screen_flush_damage(screen_);
    // Set by hand so that contentChanged follows a new size whatever libvterm reports.
    changed_ = true;
    emit sizeChanged();
    settle();
}

TerminalLine TerminalModel::line(int index) const {
    TerminalLine cells;
    if (index < 0 || index >= lineCount()) {
        return cells;
    }
    if (index < scrollbackSize()) {
        // The stored line is copied and only the copy is fitted to the width. A line of 12 kept
        // cells gets 68 blanks at 80 columns, a longer one is cut, and widening the terminal again
        // brings the cut cells back.
        cells = scrollback_[size_t(index)];
        TerminalCell blank;
        blank.foreground = kDefaultForeground;
        blank.background = kDefaultBackground;
        cells.resize(size_t(columns_), blank);
        return cells;
    }
    // With 100 scroll-back lines, index 103 is row 3 of the screen.
    const int row = index - scrollbackSize();
    cells.reserve(size_t(columns_));
    for (int column = 0; column < columns_; ++column) {
        cells.push_back(cell(row, column));
    }
    return cells;
}

QString TerminalModel::lineText(int index) const {
    QString text;
    for (const TerminalCell& cell : line(index)) {
        if (cell.character != 0) {
            text += cell.text();
        } else if (cell.width > 0) {
            text += QLatin1Char(' ');
        }
    }
    while (text.endsWith(QLatin1Char(' '))) {
        text.chop(1);
    }
    return text;
}

TerminalCell TerminalModel::cell(int row, int column) const {
    VTermScreenCell raw;
    // The range is tested first, so libvterm is asked only about cells inside the screen; anything
    // else gives a default cell.
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_ ||
        !vterm_screen_get_cell(screen_, VTermPos{row, column}, &raw)) {
        return TerminalCell{};
    }
    TerminalCell result = TerminalCallbacks::readCell(screen_, raw);
    // The right half of a wide character draws nothing of its own.
    if (raw.chars[0] == uint32_t(-1)) {
        result.width = 0;
    } else if (column > 0 && raw.chars[0] == 0) {
        // A cell without a character may also be a right half; the width of its left neighbour
        // tells it from a plain blank.
        VTermScreenCell left;
        if (vterm_screen_get_cell(screen_, VTermPos{row, column - 1}, &left) && left.width == 2) {
            result.width = 0;
        }
    }
    return result;
}

TerminalCell TerminalCallbacks::readCell(const VTermScreen* screen, const VTermScreenCell& raw) {
    TerminalCell cell;
    cell.character = raw.chars[0] == uint32_t(-1) ? 0 : char32_t(raw.chars[0]);
    cell.width = raw.width;
    cell.bold = raw.attrs.bold != 0;
    VTermColor foreground = raw.fg;
    VTermColor background = raw.bg;
    // This must be read before the conversion below, which leaves plain RGB without the default
    // mark. A reversed cell shows its text colour as background, so it does not count as default.
    cell.defaultBackground = VTERM_COLOR_IS_DEFAULT_BG(&background) && !raw.attrs.reverse;
    vterm_screen_convert_color_to_rgb(screen, &foreground);
    vterm_screen_convert_color_to_rgb(screen, &background);
    cell.foreground = qRgb(foreground.rgb.red, foreground.rgb.green, foreground.rgb.blue);
    cell.background = qRgb(background.rgb.red, background.rgb.green, background.rgb.blue);
    if (raw.attrs.reverse) {
        // Reverse video is settled here by swapping the colours; TerminalCell carries no flag for
        // it.
        std::swap(cell.foreground, cell.background);
    }
    return cell;
}

QPoint TerminalModel::cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    // x is the column and y the row.
    return QPoint(pos.col, pos.row);
}

bool TerminalModel::sendKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
    const VTermModifier mod = vtermModifiers(modifiers);
    // Named keys come before the text, because keys such as Return and Tab usually carry text too,
    // and libvterm has to choose their sequence by the terminal's mode.
    if (const std::optional<VTermKey> key = vtermKey(qtKey)) {
        const bool backtab = qtKey == Qt::Key_Backtab;
        vterm_keyboard_key(vt_, *key, backtab ? VTermModifier(mod | VTERM_MOD_SHIFT) : mod);
        flushOutput();
        return true;
    }
    // Ctrl and Alt with a letter: the letter itself, the terminal makes the control byte or
    // the escape prefix.
    if ((modifiers & (Qt::ControlModifier | Qt::AltModifier)) && qtKey >= Qt::Key_A &&
        qtKey <= Qt::Key_Z) {
        // The letter comes from the key code because with Ctrl the text may already be a control
        // character. Ctrl+C gives 'a' + 2, so 'c', which libvterm sends as byte 03. Shift is
        // masked out, so Ctrl+Shift+C sends the same.
        const uint32_t letter = uint32_t('a' + (qtKey - Qt::Key_A));
        vterm_keyboard_unichar(vt_, letter, VTermModifier(mod & (VTERM_MOD_CTRL | VTERM_MOD_ALT)));
        flushOutput();
        return true;
    }
    if (text.isEmpty()) {
        // A modifier pressed alone ends here, for instance.
        return false;
    }
    // Shift is already in the text.
    const VTermModifier textMod = VTermModifier(mod & VTERM_MOD_ALT);
    for (const char32_t character : text.toUcs4()) {
        if (character < 0x20 || character == 0x7f) {
            // A control character the key's text carries (Ctrl with a symbol key).
            const char byte = char(character);
            // The byte skips libvterm but joins the buffer that onOutput fills, so it keeps its
            // place among the other characters.
            pendingOutput_.append(&byte, 1);
        } else {
            vterm_keyboard_unichar(vt_, uint32_t(character), textMod);
        }
    }
    flushOutput();
    return true;
}

void TerminalModel::paste(const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    emit output(text);
}

void TerminalModel::flushOutput() {
    if (pendingOutput_.isEmpty()) {
        return;
    }
    const QString text = QString::fromUtf8(pendingOutput_);
    // Emptied before the signal: a receiver may write to the terminal again, and the same bytes
    // would then go out twice.
    pendingOutput_.clear();
    emit output(text);
}

void TerminalModel::settle() {
    // Answers to the shell's queries (cursor position, device attributes) go back as input.
    flushOutput();
    if (changed_) {
        // Cleared before the signal, so that a change made by a receiver is announced in its turn
        // and not lost.
        changed_ = false;
        emit contentChanged();
    }
}

int TerminalCallbacks::onDamage(VTermRect, void* user) {
    static_cast<TerminalModel*>(user)->changed_ = true;
    return 1;
}

int TerminalCallbacks::onMoveCursor(VTermPos, VTermPos, int visible, void* user) {
    auto* self = static_cast<TerminalModel*>(user);
    self->cursorVisible_ = visible != 0;
    self->changed_ = true;
    return 1;
}

int TerminalCallbacks::onTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<TerminalModel*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) {
        self->cursorVisible_ = value->boolean != 0;
        self->changed_ = true;
    }
    return 1;
}

// Called when a line leaves the top of the screen; it becomes the newest line of the scroll-back.
int TerminalCallbacks::onPushLine(int columns, const VTermScreenCell* cells, void* user) {
    auto* self = static_cast<TerminalModel*>(user);
    // Trailing blanks cost memory on every one of the kept lines and show nothing: they are
    // neither read nor kept.
    int kept = columns;
    // A blank is dropped only if it would look like the padding that line() adds: "ls" on 80
    // columns keeps 2 cells, while a coloured or reversed blank ends the trimming.
    while (kept > 0) {
        const VTermScreenCell& last = cells[kept - 1];
        const bool empty = last.chars[0] == 0 || last.chars[0] == uint32_t(-1);
        if (!empty || !VTERM_COLOR_IS_DEFAULT_BG(&last.bg) || last.attrs.reverse) {
            break;
        }
        --kept;
    }
    // Output streams through here line by line: once the scroll-back is full, the line that
    // leaves it lends its storage to the one that comes.
    TerminalLine line;
    if (self->scrollback_.size() >= size_t(TerminalModel::kScrollbackLimit)) {
        line = std::move(self->scrollback_.front());
        self->scrollback_.pop_front();
        // clear() keeps the capacity, which is what makes the reuse worthwhile.
        line.clear();
    }
    line.reserve(size_t(kept));
    for (int column = 0; column < kept; ++column) {
        const VTermScreenCell& raw = cells[column];
        if (column > 0 && samePen(raw, cells[column - 1])) {
            // Runs of cells share their colours: converted once for the run.
            TerminalCell cell = line.back();
            // The copy already has the previous cell's colours and weight; character and width are
            // the fields samePen does not compare. A new field in TerminalCell must be covered
            // here or in samePen as well as in readCell.
            cell.character = raw.chars[0] == uint32_t(-1) ? 0 : char32_t(raw.chars[0]);
            cell.width = raw.width;
            line.push_back(cell);
        } else {
            line.push_back(readCell(self->screen_, raw));
        }
    }
    self->scrollback_.push_back(std::move(line));
    self->changed_ = true;
    return 1;
}

// The reverse of onPushLine: libvterm takes the newest line back when the screen has room for it,
// and the line leaves the scroll-back so that it is not listed twice.
int TerminalCallbacks::onPopLine(int columns, VTermScreenCell* cells, void* user) {
    auto* self = static_cast<TerminalModel*>(user);
    if (self->scrollback_.empty()) {
        // Tells libvterm that there is no line to give.
        return 0;
    }
    const TerminalLine line = std::move(self->scrollback_.back());
    self->scrollback_.pop_back();
    for (int column = 0; column < columns; ++column) {
        VTermScreenCell& out = cells[column];
        out = VTermScreenCell{};
        // Cells beyond the kept ones are the trimmed blanks, or columns the line never had, and
        // are filled with the default colours.
        if (size_t(column) < line.size()) {
            const TerminalCell& cell = line[size_t(column)];
            out.chars[0] = uint32_t(cell.character);
            out.width = char(cell.width);
            out.attrs.bold = cell.bold ? 1 : 0;
            out.fg = rgbColor(cell.foreground);
            out.bg = rgbColor(cell.background);
        } else {
            out.width = 1;
            out.fg = rgbColor(TerminalModel::kDefaultForeground);
            out.bg = rgbColor(TerminalModel::kDefaultBackground);
        }
        if (size_t(column) >= line.size() || line[size_t(column)].defaultBackground) {
            // This has to follow rgbColor, which sets the type itself. With the mark restored, the
            // view shows through the cell again and its blanks can be trimmed when the line is
            // next pushed.
            out.bg.type = VTERM_COLOR_DEFAULT_BG;
        }
    }
    self->changed_ = true;
    return 1;
}

void TerminalCallbacks::onOutput(const char* bytes, size_t length, void* user) {
    // Only gathers the bytes: one key or query may produce several calls, and flushOutput sends
    // them as one text.
    static_cast<TerminalModel*>(user)->pendingOutput_.append(bytes, qsizetype(length));
}

}  // namespace app
