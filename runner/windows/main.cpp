// telmora_remote for Windows: opens the main window on the app module and runs the message loop.
#include <windows.h>

#include <optional>

#include "runner/windows/com_apartment.h"
#include "runner/windows/console.h"
#include "runner/windows/engine_host_window.h"
#include "runner/windows/engine_project.h"
#include "runner/windows/message_loop.h"
#include "runner/windows/wide_text.h"
#include "telmora/engine.h"

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    runner::AttachConsoleForOutput();
    std::optional<runner::ComApartment> com(std::in_place);
    TmEngineInitialize(nullptr);

    runner::EngineProject project = runner::MakeEngineProject(runner::kDataFolder);
    project.entrypoint_arguments = runner::CommandLineArgumentsUtf8();

    int exit_code = 1;
    {
        runner::EngineHostWindow window(project);
        if (window.Open(L"telmora_remote", {10, 10}, {1280, 720})) {
            window.SetExitOnClose(true);
            exit_code = runner::RunMessageLoop(runner::ThreadMessages());
        }
        // COM is released before the window and engine go, as on every normal end.
        com.reset();
    }
    TmEngineShutdown();
    return exit_code;
}
