/*
 * Works out which modifier key an event belongs to by trying two tables in turn, first the X
 * keysym and then the Qt key. An ordinary key is in neither table and gets nothing, which is how
 * callers tell it from a modifier.
 */
#include "app/session/input/ModifierKey.h"

#include <Qt>

#include "app/session/input/XKeysyms.h"

namespace app {

namespace {

constexpr ModifierKey key(ModifierFamily family, ModifierSide side) {
    return ModifierKey{family, side};
}

std::optional<ModifierKey> fromKeysym(quint32 keysym) {
    using F = ModifierFamily;
    using S = ModifierSide;
    switch (keysym) {
        case xkeysym::kControlL:
            return key(F::Ctrl, S::Left);
        case xkeysym::kControlR:
            return key(F::Ctrl, S::Right);
        case xkeysym::kShiftL:
            return key(F::Shift, S::Left);
        case xkeysym::kShiftR:
            return key(F::Shift, S::Right);
        // On PC layouts Meta_L and Meta_R are what the Alt keys give while Shift is down, so they
        // are the Alt keys too (the Windows keys are Super_L and Super_R).
        case xkeysym::kAltL:
        case xkeysym::kMetaL:
            return key(F::Alt, S::Left);
        case xkeysym::kAltR:
        case xkeysym::kMetaR:
        // This is AltGr on many layouts; it counts as Right Alt, as Qt::Key_AltGr does in
        // fromQtKey.
        case xkeysym::kIsoLevel3Shift:
            return key(F::Alt, S::Right);
        case xkeysym::kSuperL:
            return key(F::Meta, S::Left);
        case xkeysym::kSuperR:
            return key(F::Meta, S::Right);
        default:
            return std::nullopt;
    }
}

std::optional<ModifierKey> fromQtKey(int qtKey) {
    using F = ModifierFamily;
    using S = ModifierSide;
    switch (qtKey) {
        case Qt::Key_Control:
            return key(F::Ctrl, S::Left);
        case Qt::Key_Shift:
            return key(F::Shift, S::Left);
        case Qt::Key_Alt:
            return key(F::Alt, S::Left);
        case Qt::Key_AltGr:
            return key(F::Alt, S::Right);
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
            return key(F::Meta, S::Left);
        case Qt::Key_Super_R:
            return key(F::Meta, S::Right);
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<ModifierKey> modifierKeyOf(int qtKey, quint32 keysym) {
    // The keysym goes first because it knows the side: Right Ctrl gives kControlR here, while
    // Qt::Key_Control alone would make it the left key. An unknown keysym, 0, matches no case and
    // lets the Qt key decide.
    if (auto fromSym = fromKeysym(keysym)) {
        return fromSym;
    }
    return fromQtKey(qtKey);
}

}  // namespace app
