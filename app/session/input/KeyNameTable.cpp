/*
 * Finds the host's name for a key event in up to four steps: modifier keys, keypad keysyms, Qt's
 * keypad flag, then the main keys. The first step that recognises the event settles the result,
 * even when that result is no name. Main keys are first mapped from the shifted character to the
 * key it sits on, and the keypad's navigation keys borrow their names from the main table. Nothing
 * here keeps state, and the returned views point at string literals, so they stay valid for the
 * whole run.
 */
#include "app/session/input/KeyNameTable.h"

#include <array>

#include "app/session/input/ModifierKey.h"
#include "app/session/input/XKeysyms.h"

namespace app {

namespace {

// Indexed by the distance from Qt::Key_A, so the order must follow Qt's consecutive key values;
// the tables below work the same way from their own first key.
constexpr std::array<std::string_view, 26> kLetters = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                                       "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                                       "S", "T", "U", "V", "W", "X", "Y", "Z"};
constexpr std::array<std::string_view, 10> kDigits = {"0", "1", "2", "3", "4",
                                                      "5", "6", "7", "8", "9"};
// Shared by both keypad lookups: one indexes it from the keypad keysym for 0, the other from
// Qt::Key_0.
constexpr std::array<std::string_view, 10> kKeypadDigits = {"NUM0", "NUM1", "NUM2", "NUM3", "NUM4",
                                                            "NUM5", "NUM6", "NUM7", "NUM8", "NUM9"};
constexpr std::array<std::string_view, 12> kFunctionKeys = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                            "F7", "F8", "F9", "F10", "F11", "F12"};

KeyName modifierName(ModifierKey key) {
    const bool left = key.side == ModifierSide::Left;
    switch (key.family) {
        case ModifierFamily::Ctrl:
            return left ? "CONTROL" : "RControl";
        case ModifierFamily::Shift:
            return left ? "SHIFT" : "RShift";
        case ModifierFamily::Alt:
            // MENU names the Alt key here; the context menu key is called Apps in mainKeyName.
            return left ? "MENU" : "RAlt";
        case ModifierFamily::Meta:
            return "Meta";  // one name for both sides: the host presses its own left one
    }
    return std::nullopt;
}

// The key a character sits on, for the characters a US layout types with Shift. Qt reports the
// shifted character (Qt::Key_Exclam for Shift+1); the host wants the key.
int unshiftedUsKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Exclam:
            return Qt::Key_1;
        case Qt::Key_At:
            return Qt::Key_2;
        case Qt::Key_NumberSign:
            return Qt::Key_3;
        case Qt::Key_Dollar:
            return Qt::Key_4;
        case Qt::Key_Percent:
            return Qt::Key_5;
        case Qt::Key_AsciiCircum:
            return Qt::Key_6;
        case Qt::Key_Ampersand:
            return Qt::Key_7;
        case Qt::Key_Asterisk:
            return Qt::Key_8;
        case Qt::Key_ParenLeft:
            return Qt::Key_9;
        case Qt::Key_ParenRight:
            return Qt::Key_0;
        case Qt::Key_Underscore:
            return Qt::Key_Minus;
        case Qt::Key_Plus:
            return Qt::Key_Equal;
        case Qt::Key_BraceLeft:
            return Qt::Key_BracketLeft;
        case Qt::Key_BraceRight:
            return Qt::Key_BracketRight;
        case Qt::Key_Bar:
            return Qt::Key_Backslash;
        case Qt::Key_Colon:
            return Qt::Key_Semicolon;
        case Qt::Key_QuoteDbl:
            return Qt::Key_Apostrophe;
        case Qt::Key_Less:
            return Qt::Key_Comma;
        case Qt::Key_Greater:
            return Qt::Key_Period;
        case Qt::Key_Question:
            return Qt::Key_Slash;
        case Qt::Key_AsciiTilde:
            return Qt::Key_QuoteLeft;
        case Qt::Key_Backtab:  // Shift+Tab
            return Qt::Key_Tab;
        default:
            return qtKey;
    }
}

// Keys off the keypad (and the keypad's navigation keys, which Qt reports like the others).
KeyName mainKeyName(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        return kLetters[qtKey - Qt::Key_A];
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        return kDigits[qtKey - Qt::Key_0];
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) {
        return kFunctionKeys[qtKey - Qt::Key_F1];
    }
    switch (qtKey) {
        case Qt::Key_Space:
            return "SPACE";
        // The apostrophe key also types the double quote: one key, one name.
        case Qt::Key_Apostrophe:
            return "QUOTE";
        case Qt::Key_Comma:
            return "COMMA";
        case Qt::Key_Minus:
            return "MINUS";
        case Qt::Key_Period:
            return "num.";
        case Qt::Key_Slash:
            return "SLASH";
        case Qt::Key_Semicolon:
            return "SEMICOLON";
        case Qt::Key_Equal:
            // With Shift this key arrives as Qt::Key_Plus and is mapped back to Qt::Key_Equal, so
            // both give PLUS.
            return "PLUS";
        case Qt::Key_BracketLeft:
            return "LBRACKET";
        case Qt::Key_Backslash:
            return "BACKSLASH";
        case Qt::Key_BracketRight:
            return "RBRACKET";
        case Qt::Key_Backspace:
            return "BACKSPACE";
        case Qt::Key_Tab:
            return "TAB";
        case Qt::Key_Return:
        // The keypad's Enter reaches this case only when neither a keypad keysym nor
        // Qt::KeypadModifier marks it; otherwise it stays unnamed.
        case Qt::Key_Enter:
            return "ENTER";
        case Qt::Key_Escape:
            return "ESCAPE";
        case Qt::Key_Delete:
            return "DELETE";
        case Qt::Key_CapsLock:
            return "CAPITAL";
        case Qt::Key_Down:
            return "DOWN";
        case Qt::Key_Left:
            return "LEFT";
        case Qt::Key_Right:
            return "RIGHT";
        case Qt::Key_Up:
            return "UP";
        case Qt::Key_End:
            return "END";
        case Qt::Key_Home:
            return "HOME";
        case Qt::Key_PageDown:
            return "PAGEDOWN";
        case Qt::Key_PageUp:
            return "PAGEUP";
        case Qt::Key_Clear:
            return "CLEAR";
        case Qt::Key_Insert:
            return "INSERT";
        case Qt::Key_Cancel:
            return "CANCEL";
        case Qt::Key_Execute:
            return "EXECUTE";
        case Qt::Key_Help:
            return "HELP";
        case Qt::Key_Pause:
            return "PAUSE";
        case Qt::Key_Select:
            return "SELECT";
        case Qt::Key_Print:
            return "PRINT";
        case Qt::Key_Menu:
            return "Apps";
        case Qt::Key_Sleep:
            return "SLEEP";
        // Input method keys of Japanese and Korean keyboards.
        case Qt::Key_Henkan:
            return "CONVERT";
        case Qt::Key_Hangul:
            return "HANGUL";
        case Qt::Key_Hangul_Hanja:
            return "HANJA";
        case Qt::Key_Hangul_Jeonja:
            return "JUNJA";
        case Qt::Key_Kana_Lock:
        case Qt::Key_Kana_Shift:
            return "KANA";
        case Qt::Key_Kanji:
            return "KANJI";
        default:
            return std::nullopt;
    }
}

// Names a keypad key from its keysym alone, so the state of Num Lock shows in the result: the same
// physical key gives NUM7 as kKp7 and HOME as kKpHome.
KeyName keypadNameForKeysym(quint32 keysym) {
    if (keysym >= xkeysym::kKp0 && keysym <= xkeysym::kKp9) {
        return kKeypadDigits[keysym - xkeysym::kKp0];
    }
    switch (keysym) {
        case xkeysym::kKpMultiply:
            return "num*";
        case xkeysym::kKpAdd:
            return "num+";
        case xkeysym::kKpSubtract:
            return "num-";
        case xkeysym::kKpDecimal:
            return "num.";
        case xkeysym::kKpDivide:
            return "num/";
        // With Num Lock off the keypad works as navigation keys.
        case xkeysym::kKpHome:
            return mainKeyName(Qt::Key_Home);
        case xkeysym::kKpLeft:
            return mainKeyName(Qt::Key_Left);
        case xkeysym::kKpUp:
            return mainKeyName(Qt::Key_Up);
        case xkeysym::kKpRight:
            return mainKeyName(Qt::Key_Right);
        case xkeysym::kKpDown:
            return mainKeyName(Qt::Key_Down);
        case xkeysym::kKpPageUp:
            return mainKeyName(Qt::Key_PageUp);
        case xkeysym::kKpPageDown:
            return mainKeyName(Qt::Key_PageDown);
        case xkeysym::kKpEnd:
            return mainKeyName(Qt::Key_End);
        case xkeysym::kKpBegin:
            return mainKeyName(Qt::Key_Clear);
        case xkeysym::kKpInsert:
            return mainKeyName(Qt::Key_Insert);
        case xkeysym::kKpDelete:
            return mainKeyName(Qt::Key_Delete);
        case xkeysym::kKpSpace:
            return mainKeyName(Qt::Key_Space);
        case xkeysym::kKpTab:
            return mainKeyName(Qt::Key_Tab);
        default:  // keypad Enter, "=", the separator, KP_F1..KP_F4
            return std::nullopt;
    }
}

// Fallback for events without a keypad keysym, where Qt::KeypadModifier marks the keypad. It must
// get the key as Qt reported it: unshiftedUsKey would turn the keypad's asterisk into the 8 key
// and its plus into the equals key.
KeyName keypadNameForQtKey(int qtKey) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        return kKeypadDigits[qtKey - Qt::Key_0];
    }
    switch (qtKey) {
        case Qt::Key_Asterisk:
            return "num*";
        case Qt::Key_Plus:
            return "num+";
        case Qt::Key_Minus:
            return "num-";
        case Qt::Key_Period:
            return "num.";
        case Qt::Key_Slash:
            return "num/";
        // Listed so that they do not reach the default, where mainKeyName would give ENTER, PLUS
        // and COMMA, the names of main keys. The keysym lookup leaves keypad Enter and equals
        // unnamed as well.
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Equal:
        case Qt::Key_Comma:
            return std::nullopt;
        default:
            return mainKeyName(qtKey);
    }
}

// Both ends belong to the range. It is wider than the set of keys keypadNameForKeysym can name, so
// a match does not promise a name.
bool isKeypadKeysym(quint32 keysym) {
    return keysym >= xkeysym::kKeypadFirst && keysym <= xkeysym::kKeypadLast;
}

// Latin keysyms equal the character's code point; Qt keys of letters are the upper-case ones.
int qtKeyFromLatinKeysym(quint32 keysym) {
    // For example, 'q' is 113, and 113 - 97 + 65 gives 81, the value of Qt::Key_Q.
    if (keysym >= 'a' && keysym <= 'z') {
        return static_cast<int>(keysym - 'a' + 'A');
    }
    // Printable ASCII has the same values in Qt, so digits, capitals and punctuation need no
    // change. An exclamation mark is still the shifted character here; unshiftedUsKey handles it
    // afterwards.
    if (keysym >= 0x20 && keysym <= 0x7e) {
        return static_cast<int>(keysym);
    }
    // Zero matches no range or case in mainKeyName, so the key ends up unnamed.
    return 0;
}

}  // namespace

KeyName keyNameFor(int qtKey, quint32 keysym, Qt::KeyboardModifiers modifiers) {
    // Modifiers go first because the tables further down have no entry for them: Shift would end
    // up without a name.
    if (const auto modifier = modifierKeyOf(qtKey, keysym)) {
        return modifierName(*modifier);
    }
    // Returns even when the lookup finds nothing. Falling through could let keypad Enter become
    // ENTER, as if the main key had been pressed.
    if (isKeypadKeysym(keysym)) {
        return keypadNameForKeysym(keysym);
    }
    // Without this, a keypad 5 with no keysym would be named 5 instead of NUM5.
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        return keypadNameForQtKey(qtKey);
    }
    // The keysym stands in only when Qt could not identify the key; a keysym outside printable
    // ASCII then gives 0 and no name.
    const int key = (qtKey == 0 || qtKey == Qt::Key_unknown) ? qtKeyFromLatinKeysym(keysym) : qtKey;
    // Qt::Key_BraceLeft becomes Qt::Key_BracketLeft and then LBRACKET, the same name as without
    // Shift.
    return mainKeyName(unshiftedUsKey(key));
}

}  // namespace app
