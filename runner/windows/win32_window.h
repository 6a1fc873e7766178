// A top-level Win32 window whose whole client area is one child content window; it follows the
// monitor's DPI and the user's app theme.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace runner {

inline constexpr wchar_t kWindowClassName[] = L"MAIN_RUNNER_WINDOW";
// The program's icon resource.
inline constexpr int kAppIconResource = 101;

// Whether the window class is registered. One per process: the class is the process's.
class RunnerWindowClass {
public:
    static RunnerWindowClass& Get();

    // Registers the class unless it is registered already.
    void EnsureRegistered();
    // Unregisters it when it is registered; it stays marked registered while the system refuses
    // (a window of the class still exists).
    void Unregister();
    bool registered() const { return registered_; }

private:
    RunnerWindowClass() = default;
    bool registered_ = false;
};

class Win32Window {
public:
    struct Point {
        int32_t x;
        int32_t y;
    };
    struct Size {
        int32_t width;
        int32_t height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window hidden at the origin and outer size given in logical pixels, scaled by the
    // DPI of the monitor nearest the origin. True when the window exists and OnWindowCreated
    // agreed.
    bool Open(const std::wstring& title, Point origin, Size size);
    // Shows the window; true when it was visible before.
    bool Present();
    void AttachContent(HWND content);
    RECT ClientBounds() const;
    void SetExitOnClose(bool exit_on_close) { exit_on_close_ = exit_on_close; }
    void Teardown();

    HWND window_handle() const { return window_handle_; }
    HWND child_content() const { return child_content_; }

    // Existing Win32Window objects.
    static int32_t LiveWindowCount();
    static void ApplySystemTheme(HWND window);
    static LRESULT CALLBACK RouteWindowMessage(HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam);

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool OnWindowCreated();
    virtual void OnWindowDestroying();

private:
    static int32_t& live_window_count();

    bool exit_on_close_ = false;
    HWND window_handle_ = nullptr;
    HWND child_content_ = nullptr;
};

}  // namespace runner
