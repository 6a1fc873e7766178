// The runner's one window: the engine's view, shown when the app's first content is ready.
#pragma once

#include <string>

#include "runner/common/window_geometry.h"
#include "telmora/engine.h"

namespace runner {

class MainWindow {
public:
    explicit MainWindow(TmEngineProjectRef project) : project_(project) {}
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Creates the engine view hidden at the DPI-scaled origin and size, registers the plug-ins and
    // arranges for the window to be shown with the first frame. False when the view cannot be made.
    bool open(const std::string& title, const WindowRect& logical);

private:
    static void showOnFirstFrame(void* self);

    TmEngineProjectRef project_;
    TmViewControllerRef controller_ = nullptr;
};

}  // namespace runner
