/*
 * Ties the life of an engine view to that of a Win32 window. Once the base class agrees,
 * OnWindowCreated builds the project and controller, registers the plug-ins, attaches the view and
 * arms two ways of becoming visible: the first-frame callback and a timer. Messages go to the
 * engine first, then to this class, then to the base. Closing can start from the window or from
 * the object, and both lead to DestroyViewController.
 */
#include "runner/windows/engine_host_window.h"

#include <cstdio>
#include <string>
#include <vector>

#include "runner/windows/plugin_registration.h"
#include "runner/windows/wide_text.h"

namespace runner {

namespace {

TmEngineProjectRef CreateEngineProject(const EngineProject& project) {
    // The properties hold bare pointers into these strings, so they are named locals that outlive
    // the create call.
    const std::string assets = WideToUtf8(project.assets_path.c_str());
    const std::string icu_data = WideToUtf8(project.icu_data_path.c_str());
    const std::string app_module = WideToUtf8(project.app_module_path.c_str());
    const TmEngineProjectProperties properties{assets.c_str(), icu_data.c_str(),
                                               app_module.c_str()};
    TmEngineProjectRef engine_project = TmEngineProjectCreate(&properties);
    TmEngineProjectSetEntrypoint(engine_project, project.entrypoint.c_str());
    std::vector<const char*> arguments;
    for (const std::string& argument : project.entrypoint_arguments) {
        arguments.push_back(argument.c_str());
    }
    TmEngineProjectSetEntrypointArguments(engine_project, static_cast<int>(arguments.size()),
                                          arguments.data());
    return engine_project;
}

}  // namespace

EngineHostWindow::EngineHostWindow(const EngineProject& project, FirstFrameWait wait)
    : project_(project), first_frame_wait_(std::move(wait)) {}

EngineHostWindow::~EngineHostWindow() {
    // The engine is released here because the base destructor's Teardown can no longer reach this
    // class's OnWindowDestroying: virtual calls made there stop at the base version.
    DestroyViewController();
}

void EngineHostWindow::DestroyViewController() {
    if (view_controller_ != nullptr) {
        TmViewControllerRef controller = view_controller_;
        // The member is cleared before the destroy call, so a message arriving meanwhile finds
        // null in HandleMessage and bypasses the controller being destroyed.
        view_controller_ = nullptr;
        TmViewControllerDestroy(controller);
    }
    if (engine_project_ != nullptr) {
        TmEngineProjectDestroy(engine_project_);
        engine_project_ = nullptr;
    }
}

bool EngineHostWindow::OnWindowCreated() {
    if (!Win32Window::OnWindowCreated()) {
        return false;
    }
    const RECT bounds = ClientBounds();
    DestroyViewController();
    engine_project_ = CreateEngineProject(project_);
    view_controller_ = TmViewControllerCreate(bounds.right - bounds.left,
                                              bounds.bottom - bounds.top, engine_project_);
    if (view_controller_ == nullptr) {
        return false;
    }
    TmEngineRef engine = TmViewControllerGetEngine(view_controller_);
    TmViewRef view = TmViewControllerGetView(view_controller_);
    if (engine == nullptr || view == nullptr) {
        // The controller and project stay in their members on this path; the next teardown or the
        // destructor releases them.
        return false;
    }
    RegisterNativePlugins(engine);
    AttachContent(static_cast<HWND>(TmViewGetNativeWindow(view)));
    TmEngineSetNextFrameCallback(engine, &EngineHostWindow::ShowOnFirstFrame, this);
    // An engine that never draws must not leave the program running with no window to close.
    SetTimer(window_handle(), kFirstFrameTimer, static_cast<UINT>(first_frame_wait_.bound.count()),
             nullptr);
    return true;
}

void EngineHostWindow::ShowOnFirstFrame(void* self) {
    auto* host = static_cast<EngineHostWindow*>(self);
    // The handle is null once the window has been destroyed, and then there is nothing left to
    // show.
    if (host->window_handle() == nullptr) {
        return;
    }
    KillTimer(host->window_handle(), kFirstFrameTimer);
    host->Present();
}

void EngineHostWindow::OnWindowDestroying() {
    // Runs twice when Teardown destroys a live window: once directly and once through WM_DESTROY.
    // The null checks in DestroyViewController turn the second run into a no-op.
    DestroyViewController();
    Win32Window::OnWindowDestroying();
}

LRESULT EngineHostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (view_controller_ != nullptr) {
        intptr_t result = 0;
        // A message the engine claims ends here with the engine's result; the cases below and the
        // base class see just the ones it declines.
        if (TmViewControllerHandleTopLevelWindowProc(view_controller_, window, message, wparam,
                                                     lparam, &result)) {
            return result;
        }
    }
    switch (message) {
        case WM_FONTCHANGE:
            if (view_controller_ != nullptr) {
                TmEngineReloadSystemFonts(TmViewControllerGetEngine(view_controller_));
            }
            break;
        case WM_TIMER:
            if (wparam == kFirstFrameTimer) {
                // A Win32 timer repeats until it is killed, so this makes it fire once.
                KillTimer(window, kFirstFrameTimer);
                // KillTimer does not remove a WM_TIMER already posted, so one can still arrive
                // after the first frame has shown the window. The check keeps that late message
                // from causing a false warning.
                if (!IsWindowVisible(window)) {
                    Warn("No first frame from the engine within " +
                         std::to_string(first_frame_wait_.bound.count()) +
                         " ms; showing the window anyway.");
                    Present();
                }
                return 0;
            }
            break;
        default:
            break;
    }
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void EngineHostWindow::Warn(std::string_view line) const {
    if (first_frame_wait_.warn) {
        first_frame_wait_.warn(line);
        return;
    }
    // A string_view need not end in NUL, so its length is passed as the precision.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

}  // namespace runner
