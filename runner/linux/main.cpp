// telmora_remote: opens the main window on the app module and runs the event loop.
#include <signal.h>

#include <vector>

#include "runner/common/arguments.h"
#include "runner/linux/main_window.h"
#include "telmora/engine.h"

int main(int argc, char** argv) {
    TmEngineInitialize(argc > 0 ? argv[0] : nullptr);
    // Asked to stop (a service manager's SIGTERM, Ctrl+C), the app ends its session and quits as
    // if its user had: the peer is told and the program exits with 0.
    const int stopSignals[] = {SIGTERM, SIGINT};
    TmEngineQuitOnSignals(stopSignals, 2);

    const TmEngineProjectProperties properties{"data/assets", "data/icudtl.dat", "data/app.so"};
    TmEngineProjectRef project = TmEngineProjectCreate(&properties);
    const std::vector<std::string> arguments = runner::utf8Arguments(argc, argv);
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) {
        pointers.push_back(argument.c_str());
    }
    TmEngineProjectSetEntrypointArguments(project, static_cast<int>(pointers.size()),
                                          pointers.data());

    int exitCode = 1;
    {
        runner::MainWindow window(project);
        if (window.open("telmora_remote", {10, 10, 1280, 720})) {
            exitCode = TmEngineRunLoop();
        }
    }
    TmEngineProjectDestroy(project);
    TmEngineShutdown();
    return exitCode;
}
