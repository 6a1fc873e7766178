/*
 * Wraps a top-level window in an object that subclasses extend through virtual hooks. Open creates
 * the window hidden, and RouteWindowMessage links handle and object during creation, then passes
 * later messages to HandleMessage. Once the window exists, OnWindowCreated decides Open's result.
 * Closing starts from WM_DESTROY or from Teardown, and both call OnWindowDestroying. A count of
 * live objects, shared between them, tells when the window class can be unregistered.
 */
#include "runner/windows/win32_window.h"

#include <dwmapi.h>

#include "runner/common/window_geometry.h"
#include "runner/windows/system_theme.h"
#include "telmora/engine.h"

namespace runner {

namespace {

// Scales the caption and frame with the DPI where the system offers it (Windows 10 1607 on).
void EnableNonClientScaling(HWND window) {
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (user32 == nullptr) {
        return;
    }
    using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);
    // Looked up at run time, so the program still starts where User32 lacks this function; the
    // pointer is then null and scaling is skipped.
    auto enable = reinterpret_cast<EnableNonClientDpiScalingFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable != nullptr) {
        enable(window);
    }
    // Gives back the reference LoadLibraryA took, and so comes after the call through the pointer.
    FreeLibrary(user32);
}

}  // namespace

RunnerWindowClass& RunnerWindowClass::Get() {
    static RunnerWindowClass instance;
    return instance;
}

void RunnerWindowClass::EnsureRegistered() {
    if (registered_) {
        return;
    }
    const HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSW window_class{};
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = &Win32Window::RouteWindowMessage;
    window_class.cbClsExtra = 0;
    window_class.cbWndExtra = 0;
    window_class.hInstance = module;
    window_class.hIcon = LoadIconW(module, MAKEINTRESOURCEW(kAppIconResource));
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // With no background brush the system does not erase the client area, which the attached
    // content covers.
    window_class.hbrBackground = nullptr;
    window_class.lpszMenuName = nullptr;
    window_class.lpszClassName = kWindowClassName;
    RegisterClassW(&window_class);
    registered_ = true;
}

void RunnerWindowClass::Unregister() {
    // Unregistering fails while a window of the class still exists. The flag then stays set, so a
    // later call tries again and EnsureRegistered does not register a second time.
    if (registered_ && UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr))) {
        registered_ = false;
    }
}

int32_t& Win32Window::live_window_count() {
    static int32_t count = 0;
    return count;
}

int32_t Win32Window::LiveWindowCount() {
    return live_window_count();
}

Win32Window::Win32Window() {
    ++live_window_count();
}

Win32Window::~Win32Window() {
    // The count drops before Teardown so that the last object sees zero there and unregisters the
    // class.
    --live_window_count();
    Teardown();
}

bool Win32Window::Open(const std::wstring& title, Point origin, Size size) {
    // Opening again replaces the earlier window. This object is still counted, so the class stays
    // registered.
    Teardown();
    RunnerWindowClass::Get().EnsureRegistered();

    const HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
    const double dpi = TmEngineGetDpiForMonitor(monitor);
    // At 120 DPI the factor is 1.25: an origin of 10 becomes 12 (12.5 truncated), and 1280 by 720
    // becomes 1600 by 900.
    const WindowRect scaled = scaleForDpi({origin.x, origin.y, size.width, size.height}, dpi);

    // The last argument carries this object to WM_NCCREATE, where window_handle_ is set, so the
    // handle is known before this call returns. The style lacks WS_VISIBLE, which keeps the window
    // hidden until Present.
    const HWND window = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
                                        scaled.x, scaled.y, scaled.width, scaled.height, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), this);
    if (window == nullptr) {
        return false;
    }
    ApplySystemTheme(window);
    return OnWindowCreated();
}

bool Win32Window::Present() {
    // ShowWindow reports whether the window was visible before, so a first successful showing
    // gives false.
    return ShowWindow(window_handle_, SW_SHOWNORMAL) != 0;
}

void Win32Window::AttachContent(HWND content) {
    child_content_ = content;
    SetParent(content, window_handle_);
    const RECT bounds = ClientBounds();
    MoveWindow(content, bounds.left, bounds.top, bounds.right - bounds.left,
               bounds.bottom - bounds.top, TRUE);
    SetFocus(content);
}

RECT Win32Window::ClientBounds() const {
    RECT bounds{};
    GetClientRect(window_handle_, &bounds);
    return bounds;
}

void Win32Window::Teardown() {
    // The hook runs while the window still exists, letting a subclass release its content before
    // the parent goes.
    OnWindowDestroying();
    if (window_handle_ != nullptr) {
        const HWND window = window_handle_;
        // DestroyWindow sends WM_DESTROY before it returns, and that handler calls the hook again;
        // overrides must therefore tolerate repeated calls.
        window_handle_ = nullptr;
        DestroyWindow(window);
    }
    if (live_window_count() == 0) {
        RunnerWindowClass::Get().Unregister();
    }
}

void Win32Window::ApplySystemTheme(HWND window) {
    const std::optional<BOOL> dark =
        DarkModeFor(ReadDwordSetting(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightThemeValue));
    // Without a stored setting the frame keeps its present look.
    if (!dark) {
        return;
    }
    const BOOL value = *dark;
    DwmSetWindowAttribute(window, kImmersiveDarkModeAttribute, &value, sizeof(value));
}

LRESULT CALLBACK Win32Window::RouteWindowMessage(HWND window, UINT message, WPARAM wparam,
                                                 LPARAM lparam) {
    // The first message that carries the creation parameter; storing the object in the window's
    // user data lets later messages find it.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        EnableNonClientScaling(window);
        self->window_handle_ = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages, such as WM_GETMINMAXINFO, arrive before WM_NCCREATE has stored the object.
    if (self == nullptr) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (message == WM_NCDESTROY) {
        // The last message of the window: the object may be gone before another one could come.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    }
    return self->HandleMessage(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_DESTROY:
            // Cleared before the hook runs, so code called from it, and a later Teardown, see that
            // there is no window left to use or destroy.
            window_handle_ = nullptr;
            child_content_ = nullptr;  // destroyed with its parent
            OnWindowDestroying();
            if (live_window_count() == 0) {
                RunnerWindowClass::Get().Unregister();
            }
            // The quit message makes RunMessageLoop return 0; without the flag, closing the window
            // leaves the loop running.
            if (exit_on_close_) {
                PostQuitMessage(0);
            }
            return 0;
        case WM_DPICHANGED: {
            // The system suggests a rectangle already scaled for the new DPI, so scaleForDpi is
            // not applied again. The resulting WM_SIZE refits the content.
            const auto* suggested = reinterpret_cast<const RECT*>(lparam);
            SetWindowPos(window, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_SIZE:
            if (child_content_ != nullptr) {
                const RECT bounds = ClientBounds();
                MoveWindow(child_content_, bounds.left, bounds.top, bounds.right - bounds.left,
                           bounds.bottom - bounds.top, TRUE);
            }
            return 0;
        case WM_ACTIVATE:
            if (child_content_ != nullptr) {
                // Activation would otherwise leave the keyboard focus on the frame instead of the
                // content.
                SetFocus(child_content_);
            }
            return 0;
        case WM_DWMCOLORIZATIONCOLORCHANGED:
            // Reads the setting again, so an open window follows a theme change.
            ApplySystemTheme(window);
            return 0;
        default:
            // The window the message is for, not the stored handle: that one is already cleared
            // for the messages that come after WM_DESTROY.
            return DefWindowProcW(window, message, wparam, lparam);
    }
}

// An override calls this first and stops on false, as EngineHostWindow does.
bool Win32Window::OnWindowCreated() {
    return true;
}

// This empty version is the one that runs when the destructor calls Teardown, so a subclass must
// release its own resources in its own destructor.
void Win32Window::OnWindowDestroying() {}

}  // namespace runner
