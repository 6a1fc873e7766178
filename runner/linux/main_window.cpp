/*
 * Creates a view controller from the project it was given, places and titles its view, and leaves
 * the showing to a next-frame callback. A controller that open has made stays in the member even
 * when open then returns false, so the destructor releases it in both cases.
 */
#include "runner/linux/main_window.h"

#include "runner/linux/plugin_registration.h"

namespace runner {

MainWindow::~MainWindow() {
    if (controller_) {
        TmViewControllerDestroy(controller_);
    }
}

bool MainWindow::open(const std::string& title, const WindowRect& logical) {
    // At 144 DPI the factor is 1.5, so {10, 10, 1280, 720} becomes {15, 15, 1920, 1080}.
    const WindowRect physical = scaleForDpi(logical, TmEngineGetDpiForPoint(logical.x, logical.y));
    controller_ = TmViewControllerCreate(physical.width, physical.height, project_);
    if (!controller_) {
        return false;
    }
    TmEngineRef engine = TmViewControllerGetEngine(controller_);
    TmViewRef view = TmViewControllerGetView(controller_);
    if (!engine || !view) {
        return false;
    }
    TmViewSetTitle(view, title.c_str());
    TmViewSetGeometry(view, physical.x, physical.y, physical.width, physical.height);
    registerNativePlugins(engine);
    TmEngineSetNextFrameCallback(engine, &MainWindow::showOnFirstFrame, this);
    return true;
}

void MainWindow::showOnFirstFrame(void* self) {
    auto* window = static_cast<MainWindow*>(self);
    TmViewShow(TmViewControllerGetView(window->controller_));
}

}  // namespace runner
