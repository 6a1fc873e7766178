#include "native/tminput/src/x11/X11KeyNames.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <utility>

#include "native/tminput/src/common/KeyNameLookup.h"

namespace tminput {

namespace {

// The names that are not in a run of letters, digits or numbered keys.
constexpr std::pair<std::string_view, KeySym> kNamedKeys[] = {
    {"SPACE", XK_space},
    {"QUOTE", XK_apostrophe},  // a double quote with Shift
    {"COMMA", XK_comma},
    {"MINUS", XK_minus},
    {"num.", XK_period},
    {"SLASH", XK_slash},
    {"SEMICOLON", XK_semicolon},
    {"PLUS", XK_equal},  // the "=" key; "+" with Shift
    {"LBRACKET", XK_bracketleft},
    {"BACKSLASH", XK_backslash},
    {"RBRACKET", XK_bracketright},
    {"BACKSPACE", XK_BackSpace},
    {"TAB", XK_Tab},
    {"ENTER", XK_Return},
    {"ESCAPE", XK_Escape},
    {"DELETE", XK_Delete},
    {"CAPITAL", XK_Caps_Lock},
    {"DOWN", XK_Down},
    {"LEFT", XK_Left},
    {"RIGHT", XK_Right},
    {"UP", XK_Up},
    {"END", XK_End},
    {"HOME", XK_Home},
    {"PAGEDOWN", XK_Next},
    {"PAGEUP", XK_Prior},
    {"CLEAR", XK_Clear},
    {"INSERT", XK_Insert},
    {"CANCEL", XK_Cancel},
    {"EXECUTE", XK_Execute},
    {"HELP", XK_Help},
    {"PAUSE", XK_Pause},
    {"SELECT", XK_Select},
    {"PRINT", XK_Print},
    // The input-method keys of Japanese and Korean keyboards.
    {"CONVERT", XK_Henkan},
    {"FINAL", XK_Hangul_End},  // ends Hangul composition: the nearest to the IME's final mode
    {"HANGUL", XK_Hangul},
    {"HANJA", XK_Hangul_Hanja},
    {"JUNJA", XK_Hangul_Jeonja},
    {"KANA", XK_Katakana},  // the key that standard keymaps bind (Kana_Lock usually has none)
    {"KANJI", XK_Kanji},
    {"Apps", XK_Menu},
    {"SLEEP", XF86XK_Sleep},
    {"num*", XK_KP_Multiply},
    {"num+", XK_KP_Add},
    {"num-", XK_KP_Subtract},
    {"num/", XK_KP_Divide},
    // Modifier keys.
    {"CONTROL", XK_Control_L},
    {"RControl", XK_Control_R},
    {"SHIFT", XK_Shift_L},
    {"RShift", XK_Shift_R},
    {"MENU", XK_Alt_L},
    {"RAlt", XK_Alt_R},
    {"Meta", XK_Super_L},
    // The on-screen special-keys row and its combinations use lower-case names.
    {"esc", XK_Escape},
    {"insert", XK_Insert},
    {"delete", XK_Delete},
    {"home", XK_Home},
    {"end", XK_End},
    {"pageUp", XK_Prior},
    {"pageDown", XK_Next},
    {"tab", XK_Tab},
    {"l", XK_l},
};

}  // namespace

std::optional<KeySym> keysymForName(std::string_view name) {
    static constexpr KeyCodeLayout<KeySym> kLayout{XK_a, XK_0, XK_F1, XK_KP_0, kNamedKeys};
    return codeForKeyName(name, kLayout);
}

std::optional<Modifier> modifierForKeysym(KeySym keysym) {
    switch (keysym) {
        case XK_Control_L:
        case XK_Control_R:
            return Modifier::Ctrl;
        case XK_Shift_L:
        case XK_Shift_R:
            return Modifier::Shift;
        case XK_Alt_L:
        case XK_Alt_R:
            return Modifier::Alt;
        case XK_Super_L:
        case XK_Super_R:
            return Modifier::Meta;
        default:
            return std::nullopt;
    }
}

FlagKeys x11FlagKeys() {
    return {XK_Control_L, XK_Shift_L, XK_Alt_L, XK_Super_L};
}

}  // namespace tminput
