// The runner's window: hosts the engine's view, registers the plug-ins once the engine runs, and
// shows itself with the engine's first frame.
#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include "runner/windows/engine_project.h"
#include "runner/windows/win32_window.h"
#include "telmora/engine.h"

namespace runner {

// How long the hidden window waits for the engine's first frame before it shows itself anyway, and
// where it says so.
struct FirstFrameWait {
    std::chrono::milliseconds bound{10000};
    std::function<void(std::string_view line)> warn;  // standard error when empty
};

class EngineHostWindow : public Win32Window {
public:
    explicit EngineHostWindow(const EngineProject& project, FirstFrameWait wait = {});
    ~EngineHostWindow() override;

    TmViewControllerRef view_controller() const { return view_controller_; }

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool OnWindowCreated() override;
    void OnWindowDestroying() override;

private:
    static void ShowOnFirstFrame(void* self);
    void DestroyViewController();
    void Warn(std::string_view line) const;

    EngineProject project_;
    TmViewControllerRef view_controller_ = nullptr;
    // The project handed to the engine; lives as long as the view controller made from it.
    TmEngineProjectRef engine_project_ = nullptr;
    FirstFrameWait first_frame_wait_;
};

// The timer that bounds the wait for the first frame.
inline constexpr UINT_PTR kFirstFrameTimer = 1;

}  // namespace runner
