// The Windows key-name table and the pointer records, without injecting anything.
#include <windows.h>

#include <optional>
#include <string>

#include "check.h"
#include "native/tminput/src/win32/Win32Inputs.h"
#include "native/tminput/src/win32/Win32KeyNames.h"

namespace {

using tminput::PlatformKey;

// Letters and digits are written as characters because their virtual-key codes equal the
// upper-case ASCII codes. Spelling is exact, case included: "ENTER" maps and "enter" does not,
// while escape is expected as "esc".
CHECK_CASE("key names map to virtual keys; unknown spellings map to nothing") {
    struct Row {
        const char* name;
        std::optional<PlatformKey> key;
    } const rows[] = {
        {"A", 'A'},
        {"Z", 'Z'},
        {"a", std::nullopt},  // letters are upper case; "l" is the one lower-case letter sent
        {"l", 'L'},
        {"0", '0'},
        {"9", '9'},
        {"F1", VK_F1},
        {"F12", VK_F12},
        {"F13", std::nullopt},
        {"F01", std::nullopt},
        {"F", 'F'},  // the letter key, not a function key
        {"NUM0", VK_NUMPAD0},
        {"NUM9", VK_NUMPAD9},
        {"NUM10", std::nullopt},
        {"SPACE", VK_SPACE},
        {"ENTER", VK_RETURN},
        {"BACKSPACE", VK_BACK},
        {"QUOTE", VK_OEM_7},
        {"PLUS", VK_OEM_PLUS},
        {"SEMICOLON", VK_OEM_1},
        {"num.", VK_DECIMAL},
        {"num/", VK_DIVIDE},
        {"PRINT", VK_SNAPSHOT},
        {"PAGEUP", VK_PRIOR},
        {"pageDown", VK_NEXT},
        {"esc", VK_ESCAPE},
        {"CONTROL", VK_LCONTROL},
        {"RControl", VK_RCONTROL},
        {"SHIFT", VK_LSHIFT},
        {"RAlt", VK_RMENU},
        {"Meta", VK_LWIN},
        {"Apps", VK_APPS},
        {"HANGUL", VK_HANGUL},
        {"", std::nullopt},
        {"enter", std::nullopt},
    };
    // The optionals are compared whole, so a row fails both when a known name finds no key and
    // when a name that should be unknown finds one. The quoted name in the message tells which row
    // it was.
    for (const Row& row : rows) {
        CHECK_TRUE(tminput::virtualKeyForName(row.name) == row.key,
                   std::string("name \"") + row.name + "\"");
    }
}

// The extended flag separates keys that share a scan code, such as the arrow and keypad 4, or the
// left and right Ctrl. Right Shift is not extended because it has a scan code of its own.
// VK_RETURN stands for both Enter keys, and false here picks the main one.
CHECK_CASE("modifier keys and extended keys") {
    using tminput::Modifier;
    struct Row {
        PlatformKey key;
        std::optional<Modifier> modifier;
        bool extended;
    } const rows[] = {
        {VK_LCONTROL, Modifier::Ctrl, false}, {VK_RCONTROL, Modifier::Ctrl, true},
        {VK_LSHIFT, Modifier::Shift, false},  {VK_RSHIFT, Modifier::Shift, false},
        {VK_LMENU, Modifier::Alt, false},     {VK_RMENU, Modifier::Alt, true},
        {VK_LWIN, Modifier::Meta, true},      {'A', std::nullopt, false},
        {VK_LEFT, std::nullopt, true},        {VK_NUMPAD4, std::nullopt, false},
        {VK_DELETE, std::nullopt, true},      {VK_DECIMAL, std::nullopt, false},
        {VK_DIVIDE, std::nullopt, true},      {VK_RETURN, std::nullopt, false},
    };
    for (const Row& row : rows) {
        const std::string what = "virtual key " + std::to_string(row.key);
        CHECK_TRUE(tminput::modifierForVirtualKey(row.key) == row.modifier, what + " modifier");
        CHECK_EQ(tminput::isExtendedKey(row.key), row.extended, what + " extended");
    }
}

// Windows spreads absolute coordinates of 0 to 65535 over the screen, so each pixel is scaled up
// and then back again. Rounding down would miss: pixel 1 of 768 is 85.33, and 85 * 768 / 65536
// gives 0, while 86 gives 1.
CHECK_CASE("absolute coordinates land on the pixel asked for, on every pixel") {
    for (const int extent : {1, 768, 1080, 1366, 1600, 2560, 3840}) {
        // Misses are counted so that each extent yields one check; a check per pixel would print
        // 11215 lines for these seven extents.
        int misses = 0;
        for (int pixel = 0; pixel < extent; ++pixel) {
            const long long c = tminput::normalizedCoordinate(pixel, extent);
            if (c < 0 || c > 65535 || c * extent / 65536 != pixel) {
                ++misses;
            }
        }
        CHECK_EQ(misses, 0, "every pixel of an extent of " + std::to_string(extent));
    }
    // A zero extent must be handled before any division by it.
    CHECK_EQ(tminput::normalizedCoordinate(5, 0), LONG{0}, "an empty screen gives 0");
}

// With the buttons swapped, primary is expected as the right button and secondary as the left,
// because Windows applies the user's swap to injected buttons too. A wheel step is 120, positive
// for up and right. It is complete on the press, so its release must give no record at all.
CHECK_CASE("pointer actions become the mouse records SendInput takes") {
    using tminput::PointerAction;
    using tminput::PointerButton;
    const tminput::ScreenSize screen{1920, 1080};
    struct Row {
        const char* what;
        PointerAction action;
        bool swapped;
        size_t count;
        DWORD flags;
        LONG data;
    } const rows[] = {
        {"primary press", PointerAction::press(PointerButton::Primary), false, 1,
         MOUSEEVENTF_LEFTDOWN, 0},
        {"primary release", PointerAction::release(PointerButton::Primary), false, 1,
         MOUSEEVENTF_LEFTUP, 0},
        {"primary press, buttons swapped", PointerAction::press(PointerButton::Primary), true, 1,
         MOUSEEVENTF_RIGHTDOWN, 0},
        {"secondary press", PointerAction::press(PointerButton::Secondary), false, 1,
         MOUSEEVENTF_RIGHTDOWN, 0},
        {"secondary release, buttons swapped", PointerAction::release(PointerButton::Secondary),
         true, 1, MOUSEEVENTF_LEFTUP, 0},
        {"wheel up", PointerAction::press(PointerButton::WheelUp), false, 1, MOUSEEVENTF_WHEEL,
         120},
        {"wheel down", PointerAction::press(PointerButton::WheelDown), false, 1, MOUSEEVENTF_WHEEL,
         -120},
        {"wheel left", PointerAction::press(PointerButton::WheelLeft), false, 1, MOUSEEVENTF_HWHEEL,
         -120},
        {"wheel right", PointerAction::press(PointerButton::WheelRight), false, 1,
         MOUSEEVENTF_HWHEEL, 120},
        {"a wheel step's release sends nothing", PointerAction::release(PointerButton::WheelUp),
         false, 0, 0, 0},
    };
    for (const Row& row : rows) {
        const auto inputs = tminput::pointerInputs(row.action, screen, row.swapped);
        CHECK_EQ(inputs.size(), row.count, std::string(row.what) + ": records");
        // The wheel release gives no records, so there is no first element to look at, and the
        // flags and data of that row are not used.
        if (!inputs.empty()) {
            CHECK_EQ(inputs[0].mi.dwFlags, row.flags, std::string(row.what) + ": flags");
            // mouseData is unsigned: a step of -120 is stored as 4294967176, and the cast to LONG
            // turns it back into -120 for the comparison.
            CHECK_EQ(static_cast<LONG>(inputs[0].mi.mouseData), row.data,
                     std::string(row.what) + ": wheel amount");
        }
    }
    // The point is the middle of the 1920x1080 screen, which scales without a remainder: 960 *
    // 65536 / 1920 and 540 * 65536 / 1080 are both 32768.
    const auto move = tminput::pointerInputs(PointerAction::moveTo(960, 540), screen, false);
    CHECK_EQ(move.size(), size_t{1}, "a move is one record");
    CHECK_EQ(move[0].mi.dwFlags, DWORD{MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE}, "absolute move");
    CHECK_EQ(move[0].mi.dx, LONG{32768}, "x normalised");
    CHECK_EQ(move[0].mi.dy, LONG{32768}, "y normalised");
}

}  // namespace
