#include "native/tminput/src/win32/Win32KeyNames.h"

#include <windows.h>

#include <utility>

#include "native/tminput/src/common/KeyNameLookup.h"

namespace tminput {

namespace {

// The names that are not in a run of letters, digits or numbered keys.
constexpr std::pair<std::string_view, PlatformKey> kNamedKeys[] = {
    {"SPACE", VK_SPACE},
    {"QUOTE", VK_OEM_7},  // a double quote with Shift
    {"COMMA", VK_OEM_COMMA},
    {"MINUS", VK_OEM_MINUS},
    {"num.", VK_DECIMAL},
    {"SLASH", VK_OEM_2},
    {"SEMICOLON", VK_OEM_1},
    {"PLUS", VK_OEM_PLUS},  // the "=" key; "+" with Shift
    {"LBRACKET", VK_OEM_4},
    {"BACKSLASH", VK_OEM_5},
    {"RBRACKET", VK_OEM_6},
    {"BACKSPACE", VK_BACK},
    {"TAB", VK_TAB},
    {"ENTER", VK_RETURN},
    {"ESCAPE", VK_ESCAPE},
    {"DELETE", VK_DELETE},
    {"CAPITAL", VK_CAPITAL},
    {"DOWN", VK_DOWN},
    {"LEFT", VK_LEFT},
    {"RIGHT", VK_RIGHT},
    {"UP", VK_UP},
    {"END", VK_END},
    {"HOME", VK_HOME},
    {"PAGEDOWN", VK_NEXT},
    {"PAGEUP", VK_PRIOR},
    {"CLEAR", VK_CLEAR},
    {"INSERT", VK_INSERT},
    {"CANCEL", VK_CANCEL},
    {"EXECUTE", VK_EXECUTE},
    {"HELP", VK_HELP},
    {"PAUSE", VK_PAUSE},
    {"SELECT", VK_SELECT},
    {"PRINT", VK_SNAPSHOT},  // the Print Screen key, as on the X11 side
    // The input-method keys of Japanese and Korean keyboards.
    {"CONVERT", VK_CONVERT},
    {"FINAL", VK_FINAL},
    {"HANGUL", VK_HANGUL},
    {"HANJA", VK_HANJA},
    {"JUNJA", VK_JUNJA},
    {"KANA", VK_KANA},
    {"KANJI", VK_KANJI},
    {"Apps", VK_APPS},
    {"SLEEP", VK_SLEEP},
    {"num*", VK_MULTIPLY},
    {"num+", VK_ADD},
    {"num-", VK_SUBTRACT},
    {"num/", VK_DIVIDE},
    // Modifier keys.
    {"CONTROL", VK_LCONTROL},
    {"RControl", VK_RCONTROL},
    {"SHIFT", VK_LSHIFT},
    {"RShift", VK_RSHIFT},
    {"MENU", VK_LMENU},
    {"RAlt", VK_RMENU},
    {"Meta", VK_LWIN},
    // The on-screen special-keys row and its combinations use lower-case names.
    {"esc", VK_ESCAPE},
    {"insert", VK_INSERT},
    {"delete", VK_DELETE},
    {"home", VK_HOME},
    {"end", VK_END},
    {"pageUp", VK_PRIOR},
    {"pageDown", VK_NEXT},
    {"tab", VK_TAB},
    {"l", 'L'},
};

}  // namespace

std::optional<PlatformKey> virtualKeyForName(std::string_view name) {
    // The virtual keys of letters and digits are their upper-case ASCII codes.
    static constexpr KeyCodeLayout<PlatformKey> kLayout{'A', '0', VK_F1, VK_NUMPAD0, kNamedKeys};
    return codeForKeyName(name, kLayout);
}

std::optional<Modifier> modifierForVirtualKey(PlatformKey key) {
    switch (key) {
        case VK_LCONTROL:
        case VK_RCONTROL:
            return Modifier::Ctrl;
        case VK_LSHIFT:
        case VK_RSHIFT:
            return Modifier::Shift;
        case VK_LMENU:
        case VK_RMENU:
            return Modifier::Alt;
        case VK_LWIN:
        case VK_RWIN:
            return Modifier::Meta;
        default:
            return std::nullopt;
    }
}

FlagKeys win32FlagKeys() {
    return {VK_LCONTROL, VK_LSHIFT, VK_LMENU, VK_LWIN};
}

bool isExtendedKey(PlatformKey key) {
    switch (key) {
        case VK_INSERT:
        case VK_DELETE:
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case VK_RCONTROL:
        case VK_RMENU:
        case VK_DIVIDE:
        case VK_LWIN:
        case VK_RWIN:
        case VK_APPS:
        case VK_SNAPSHOT:
            return true;
        default:
            return false;
    }
}

}  // namespace tminput
