// tminput.dll injecting into a window of this program: what the library sends, the window gets.
#include <windows.h>

#include <string>
#include <vector>

#include "check.h"

namespace {

struct Received {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};

// One list shared by the window procedure, which appends, and the test cases, which read it
// through take(). It outlives each case, so makeTarget() empties it before a new case starts.
std::vector<Received>& received() {
    static std::vector<Received> all;
    return all;
}

LRESULT CALLBACK recordingProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
            // Recorded messages stop here and skip the default handling. Everything else goes on
            // to DefWindowProcW, which the window needs to be created, activated and destroyed
            // normally.
            received().push_back({message, wparam, lparam});
            return 0;
        default:
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

void pump() {
    // Injected input reaches the queue asynchronously: give it a moment, then drain.
    for (int round = 0; round < 10; ++round) {
        Sleep(20);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // This posts the WM_CHAR that belongs to a WM_KEYDOWN. Without it the key case would
            // never see a typed character.
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

// Pumps first, then copies and empties the list, so a result holds just what arrived since the
// previous take() or makeTarget(). Calling it without using the result throws away messages a
// later check should not see.
std::vector<Received> take() {
    pump();
    std::vector<Received> all = received();
    received().clear();
    return all;
}

// Keeps the order of arrival. The filter is needed because pointer moves land in the same list as
// the buttons and wheel. The kinds must differ from each other, as a repeated one would add the
// same message twice.
std::vector<Received> only(const std::vector<Received>& all, std::initializer_list<UINT> kinds) {
    std::vector<Received> picked;
    for (const Received& r : all) {
        for (const UINT kind : kinds) {
            if (r.message == kind) {
                picked.push_back(r);
            }
        }
    }
    return picked;
}

// Leaves out lparam, which holds positions, repeat counts and scan codes; this is why the expected
// entries can carry 0 there. A left press reads "513:1 ".
std::string describe(const std::vector<Received>& all) {
    std::string text;
    for (const Received& r : all) {
        text += std::to_string(r.message) + ":" + std::to_string(r.wparam) + " ";
    }
    return text;
}

using MouseInputFn = void (*)(int, int, int);
using KeyInputFn = void (*)(const char*);
using GetScreenSizeFn = const char* (*)();

// The members are initialised in the order they are declared, so module must stay first: the three
// lookups use it. Nothing unloads the library, so it stays in the process from one case to the
// next.
struct Library {
    HMODULE module = LoadLibraryW(L"tminput.dll");
    MouseInputFn mouse = reinterpret_cast<MouseInputFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "MouseInput")));
    KeyInputFn key =
        reinterpret_cast<KeyInputFn>(reinterpret_cast<void*>(GetProcAddress(module, "KeyInput")));
    GetScreenSizeFn screen = reinterpret_cast<GetScreenSizeFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "GetScreenSize")));
};

HWND makeTarget() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = recordingProcedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"InjectionTarget";
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // From the second call on, the class exists already and this registration fails. The result is
    // not needed, since the window is then made from the class registered earlier.
    RegisterClassW(&window_class);
    // A popup has no frame, so its client area starts exactly at screen point (100, 100), which
    // the position check in the pointer case relies on. Being topmost keeps it under the pointer.
    const HWND window =
        CreateWindowExW(WS_EX_TOPMOST, L"InjectionTarget", L"target", WS_POPUP | WS_VISIBLE, 100,
                        100, 400, 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Injected keys go to the foreground window's focus, so the key case depends on these two
    // calls.
    SetForegroundWindow(window);
    SetFocus(window);
    pump();
    // Drops what creation and activation brought in, so the first take() of a case starts from
    // nothing.
    received().clear();
    return window;
}

// Name and type go into the JSON unescaped, so they must not contain quotes or backslashes. Alt
// and Meta are false in every text built here.
std::string keyJson(const char* name, const char* type, bool shift = false, bool ctrl = false) {
    return std::string("{\"LogicalKey\":\"") + name + "\",\"Type\":\"" + type +
           "\",\"Ctrl\":" + (ctrl ? "true" : "false") + ",\"Shift\":" + (shift ? "true" : "false") +
           ",\"Alt\":false,\"Meta\":false}";
}

CHECK_CASE("the library exports its three functions and reports the screen size") {
    const Library library;
    CHECK_TRUE(library.module != nullptr, "tminput.dll loads");
    CHECK_TRUE(library.mouse && library.key && library.screen,
               "MouseInput, KeyInput, GetScreenSize");
    if (!library.screen) {
        return;
    }
    const std::string expected = std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
                                 std::to_string(GetSystemMetrics(SM_CYSCREEN));
    CHECK_EQ(std::string(library.screen()), expected, "GetScreenSize is the primary screen");
    // Two failed size queries would agree on "0x0" and pass the comparison above.
    CHECK_TRUE(expected != "0x0", "and the screen is not empty");
}

CHECK_CASE("pointer: moves land on the pixel, buttons and wheel reach the window under it") {
    const Library library;
    if (!library.mouse) {
        CHECK_TRUE(false, "MouseInput present");
        return;
    }
    const HWND target = makeTarget();

    library.mouse(8, 150, 160);
    // Called for its wait: the move has to be carried out before GetCursorPos can report it.
    take();
    POINT at{};
    GetCursorPos(&at);
    CHECK_EQ(std::to_string(at.x) + "," + std::to_string(at.y), std::string("150,160"),
             "pointer moved to (150, 160)");

    library.mouse(9, 200, 210);
    auto got = only(take(), {WM_LBUTTONDOWN, WM_LBUTTONUP});
    CHECK_EQ(describe(got), describe({{WM_LBUTTONDOWN, MK_LBUTTON, 0}}),
             "move and press: left button down");
    if (!got.empty()) {
        // lparam holds client coordinates, so the window's origin is taken off: (200 - 100, 210 -
        // 100) is (100, 110).
        CHECK_EQ(
            std::to_string(LOWORD(got[0].lparam)) + "," + std::to_string(HIWORD(got[0].lparam)),
            std::string("100,110"), "at the window's point under (200, 210)");
    }
    library.mouse(10, 220, 230);
    got = only(take(), {WM_LBUTTONDOWN, WM_LBUTTONUP});
    // wparam lists the buttons still held after the event, so it is 0 for the release and
    // MK_LBUTTON for the press.
    CHECK_EQ(describe(got), describe({{WM_LBUTTONUP, 0, 0}}), "move and release: left button up");

    // The pointer still rests at (220, 230), inside the target. If the zeros were taken as a
    // position, the click would land outside the window and nothing would be recorded.
    library.mouse(203, 0, 0);
    got = only(take(), {WM_RBUTTONDOWN, WM_RBUTTONUP});
    CHECK_EQ(describe(got), describe({{WM_RBUTTONDOWN, MK_RBUTTON, 0}, {WM_RBUTTONUP, 0, 0}}),
             "right click at the current position");

    library.mouse(301, 0, 240);
    got = only(take(), {WM_MOUSEWHEEL});
    int total = 0;
    for (const Received& r : got) {
        // One notch is 120 units, so 240 has to arrive as two messages of 120 each.
        total += GET_WHEEL_DELTA_WPARAM(r.wparam);
    }
    CHECK_EQ(got.size(), size_t{2}, "two notches for 240 wheel units");
    CHECK_EQ(total, 240, "turned away from the user (up)");

    // Only the sign of -5 survives: the amount is raised to a full notch, giving -120.
    library.mouse(301, 0, -5);
    got = only(take(), {WM_MOUSEWHEEL});
    CHECK_EQ(got.size(), size_t{1}, "a small amount still turns one notch");
    if (!got.empty()) {
        CHECK_EQ(static_cast<int>(GET_WHEEL_DELTA_WPARAM(got[0].wparam)), -120, "down");
    }

    library.mouse(12345, 10, 10);
    got = only(take(), {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEWHEEL});
    CHECK_EQ(got.size(), size_t{0}, "an unknown mask does nothing");
    DestroyWindow(target);
}

CHECK_CASE(
    "keys: the named key with its flagged modifiers, released again; bad text does nothing") {
    const Library library;
    if (!library.key) {
        CHECK_TRUE(false, "KeyInput present");
        return;
    }
    const HWND target = makeTarget();

    library.key(keyJson("A", "down", true).c_str());
    auto got = only(take(), {WM_KEYDOWN, WM_KEYUP, WM_CHAR});
    // Shift is let go within the "down" call, while A stays held until its own "up" call. WM_CHAR
    // carrying a capital 'A' proves that Shift was in force when A went down.
    CHECK_EQ(describe(got),
             describe({{WM_KEYDOWN, VK_SHIFT, 0},
                       {WM_KEYDOWN, 'A', 0},
                       {WM_CHAR, 'A', 0},
                       {WM_KEYUP, VK_SHIFT, 0}}),
             "Shift+A: Shift down, A down (types 'A'), Shift up");
    library.key(keyJson("A", "up", true).c_str());
    got = only(take(), {WM_KEYDOWN, WM_KEYUP});
    // The shift flag is set here too, yet no Shift message may appear: a release touches the named
    // key alone.
    CHECK_EQ(describe(got), describe({{WM_KEYUP, 'A', 0}}), "A up");

    library.key(keyJson("ENTER", "down").c_str());
    library.key(keyJson("ENTER", "up").c_str());
    got = only(take(), {WM_KEYDOWN, WM_KEYUP});
    CHECK_EQ(describe(got), describe({{WM_KEYDOWN, VK_RETURN, 0}, {WM_KEYUP, VK_RETURN, 0}}),
             "Enter");

    library.key(keyJson("LEFT", "down").c_str());
    got = only(take(), {WM_KEYDOWN});
    // Bit 24 of lparam marks an extended key. It tells the arrow key from the numeric keypad's,
    // which gives the same VK_LEFT.
    CHECK_TRUE(got.size() == 1 && got[0].wparam == VK_LEFT && (got[0].lparam & (1 << 24)) != 0,
               "an arrow key comes as an extended key: " + describe(got));
    // Releases the arrow so that it is not still held during the checks that follow; its messages
    // are dropped.
    library.key(keyJson("LEFT", "up").c_str());
    take();

    library.key(keyJson("NOSUCHKEY", "down").c_str());
    library.key("{not json");
    // Well-formed JSON with a known key, so the unknown type is the one thing that can make the
    // library ignore it.
    library.key(
        "{\"LogicalKey\":\"A\",\"Type\":\"sideways\",\"Ctrl\":false,\"Shift\":false,\"Alt\":false,"
        "\"Meta\":false}");
    library.key(nullptr);
    // The four bad inputs are collected together, so a failure here does not tell which of them
    // injected something.
    got = only(take(), {WM_KEYDOWN, WM_KEYUP, WM_CHAR});
    CHECK_EQ(got.size(), size_t{0}, "unknown names, bad JSON, a bad type and null inject nothing");

    library.key(keyJson("up", "up").c_str());
    got = only(take(), {WM_KEYDOWN, WM_KEYUP});
    CHECK_EQ(got.size(), size_t{0}, "releasing a key the library did not press does nothing");
    DestroyWindow(target);
}

}  // namespace
