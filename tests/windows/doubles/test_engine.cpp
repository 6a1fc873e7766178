// An engine behind the engine's C interface that draws nothing: it records what its host did
// (calls, order, arguments), can be told to fail, and draws its first frame when told to, so that
// tests can hold the Win32 runner to its start-up and window rules without Qt.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "test_engine_control.h"

// Engine calls from the runner append lines to one shared state or answer from settings held
// there, and the TmTestEngine functions set and read that state. Settings come from the
// environment when the module loads and again on reset. Creating a view controller makes a real
// child window, with a timer if a delay is set. That timer or a test then fires the pending frame
// callback, recording the host's visibility before and after, so the callback has to be set before
// the frame is drawn.
struct TmEngineProject_ {
    int id = 0;
};
struct TmEngine_ {
    int id = 0;
};
struct TmView_ {
    HWND window = nullptr;
};
struct TmPluginRegistrar_ {
    std::string name;
};
struct TmViewController_ {
    std::unique_ptr<TmEngine_> engine;
    std::unique_ptr<TmView_> view;
};

namespace {

constexpr wchar_t kViewClass[] = L"TmTestEngineView";
constexpr UINT_PTR kFrameTimer = 7;

struct EngineState {
    std::vector<std::string> records;
    std::string log_path;
    double dpi = 96.0;
    int failure = kTmTestEngineWorks;
    // Milliseconds from view creation to the automatic frame; a negative value starts no timer.
    int frame_after_ms = -1;
    std::string say;
    std::map<unsigned int, intptr_t> claimed;
    std::map<unsigned int, int> offers;
    // Held through unique_ptr so that growth of the vector leaves the addresses already handed out
    // valid.
    std::vector<std::unique_ptr<TmPluginRegistrar_>> registrars;
    TmVoidCallback frame_callback = nullptr;
    void* frame_user_data = nullptr;
    // Not owned: the controller created last, cleared when that one is destroyed.
    TmViewController_* controller = nullptr;
    void* last_monitor = nullptr;
    int live_controllers = 0;
};

// The engine is one per process, as the real one is.
EngineState& state() {
    static EngineState instance;
    return instance;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// An unset variable leaves dpi, failure and frame delay as they were, as does an unknown failure
// word, so reset restores the defaults before calling this. The log path and the text to say are
// overwritten on each call.
void readEnvironment(EngineState& s) {
    s.log_path = environment("TM_TEST_ENGINE_LOG");
    if (const std::string dpi = environment("TM_TEST_ENGINE_DPI"); !dpi.empty()) {
        s.dpi = std::atof(dpi.c_str());
    }
    const std::string failure = environment("TM_TEST_ENGINE_FAILURE");
    if (failure == "no-controller") {
        s.failure = kTmTestEngineNoController;
    } else if (failure == "no-engine") {
        s.failure = kTmTestEngineNoEngine;
    } else if (failure == "no-view") {
        s.failure = kTmTestEngineNoView;
    }
    if (const std::string after = environment("TM_TEST_ENGINE_FRAME_AFTER_MS"); !after.empty()) {
        s.frame_after_ms = std::atoi(after.c_str());
    }
    s.say = environment("TM_TEST_ENGINE_SAY");
}

void record(const std::string& line) {
    EngineState& s = state();
    s.records.push_back(line);
    if (!s.log_path.empty()) {
        // Closing after each line puts it in the file even if the process later ends abruptly.
        // Binary mode keeps "\n" as one byte. If the file cannot be opened, the record in memory
        // still stands.
        if (FILE* log = std::fopen(s.log_path.c_str(), "ab")) {
            std::fprintf(log, "%s\n", line.c_str());
            std::fclose(log);
        }
    }
}

std::string text(const char* value) {
    return value ? value : "(null)";
}

HWND hostOf(HWND view) {
    return view ? GetAncestor(view, GA_ROOT) : nullptr;
}

LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_TIMER && wparam == kFrameTimer) {
        // A Win32 timer repeats until killed. Stopping it first keeps this to one frame, even if
        // the callback pumps messages itself.
        KillTimer(window, kFrameTimer);
        TmTestEngineDrawFrame();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND createViewWindow(int width, int height) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSW view_class{};
        view_class.lpfnWndProc = viewProcedure;
        view_class.hInstance = GetModuleHandleW(nullptr);
        view_class.lpszClassName = kViewClass;
        view_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        RegisterClassW(&view_class);
        registered = true;
    }
    // A WS_CHILD window needs a parent and no host is passed in, so HWND_MESSAGE serves as the
    // first one. The instance has to match the one the class was registered with.
    return CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                           HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Runs during static initialisation, so a runner started as a program has its settings in place
// before its first engine call.
struct EnvironmentReader {
    EnvironmentReader() { readEnvironment(state()); }
} const environment_reader;

}  // namespace

extern "C" {

// The current controller, the live count and the registrars are kept, so handles the host still
// holds stay usable. Lines already in the log file stay too.
TM_TEST_ENGINE_API void TmTestEngineReset(void) {
    EngineState& s = state();
    s.records.clear();
    s.dpi = 96.0;
    s.failure = kTmTestEngineWorks;
    s.frame_after_ms = -1;
    s.claimed.clear();
    s.offers.clear();
    s.frame_callback = nullptr;
    s.frame_user_data = nullptr;
    s.last_monitor = nullptr;
    readEnvironment(s);
}

TM_TEST_ENGINE_API void TmTestEngineSetDpi(double dpi) {
    state().dpi = dpi;
}

TM_TEST_ENGINE_API void TmTestEngineSetFailure(int failure) {
    state().failure = failure;
}

TM_TEST_ENGINE_API void TmTestEngineClaimMessage(unsigned int message, intptr_t result) {
    state().claimed[message] = result;
}

TM_TEST_ENGINE_API int TmTestEngineDrawFrame(void) {
    EngineState& s = state();
    if (s.frame_callback == nullptr) {
        return 0;
    }
    // Looked up before the callback, so both records speak of the same window even if the callback
    // changes the controller. With no controller both say 0.
    const HWND host = s.controller ? hostOf(s.controller->view->window) : nullptr;
    record("first-frame host-visible=" + std::to_string(host && IsWindowVisible(host) ? 1 : 0));
    const TmVoidCallback callback = s.frame_callback;
    // Cleared before the call so that a request fires once, and a callback that asks for another
    // frame keeps its new request instead of having it wiped.
    s.frame_callback = nullptr;
    callback(s.frame_user_data);
    record("after-first-frame host-visible=" +
           std::to_string(host && IsWindowVisible(host) ? 1 : 0));
    return 1;
}

TM_TEST_ENGINE_API void TmTestEngineRecord(const char* line) {
    record(text(line));
}

TM_TEST_ENGINE_API int TmTestEngineRecordCount(void) {
    return static_cast<int>(state().records.size());
}

// An index out of range gives an empty string. The pointer leads into the stored record, so copy
// the text before another record or a reset moves or frees it.
TM_TEST_ENGINE_API const char* TmTestEngineRecordAt(int index) {
    const auto& records = state().records;
    return index >= 0 && index < static_cast<int>(records.size()) ? records[index].c_str() : "";
}

TM_TEST_ENGINE_API const char* TmTestEngineRegistrarName(TmPluginRegistrarRef registrar) {
    for (const auto& made : state().registrars) {
        if (made.get() == registrar) {
            return made->name.c_str();
        }
    }
    return "";
}

TM_TEST_ENGINE_API int TmTestEngineOfferCount(unsigned int message) {
    const auto& offers = state().offers;
    const auto it = offers.find(message);
    return it == offers.end() ? 0 : it->second;
}

TM_TEST_ENGINE_API void* TmTestEngineLastMonitor(void) {
    return state().last_monitor;
}

TM_TEST_ENGINE_API int TmTestEngineLiveControllers(void) {
    return state().live_controllers;
}

// The engine's C interface.

__declspec(dllexport) int TmEngineInitialize(const char* program_path) {
    record("initialize " + text(program_path));
    return 0;
}

__declspec(dllexport) TmEngineProjectRef
    TmEngineProjectCreate(const TmEngineProjectProperties* properties) {
    record("project-create assets=" + text(properties->assets_path) + " icu=" +
           text(properties->icu_data_path) + " module=" + text(properties->app_module_path));
    return new TmEngineProject_;
}

__declspec(dllexport) void TmEngineProjectSetEntrypoint(TmEngineProjectRef,
                                                        const char* entrypoint) {
    record("project-entrypoint [" + text(entrypoint) + "]");
}

__declspec(dllexport) void TmEngineProjectSetEntrypointArguments(TmEngineProjectRef, int argc,
                                                                 const char* const* argv) {
    // Writes argc + 1 lines: two arguments give "project-arguments 2", then argument[0] and
    // argument[1]. The brackets around each value make empty arguments and stray spaces visible.
    record("project-arguments " + std::to_string(argc));
    for (int i = 0; i < argc; ++i) {
        record("argument[" + std::to_string(i) + "] [" + text(argv[i]) + "]");
    }
}

__declspec(dllexport) void TmEngineProjectDestroy(TmEngineProjectRef project) {
    record("project-destroy");
    delete project;
}

// The attempt is recorded before any failure applies, so a failed creation shows up as well. The
// project is neither kept nor freed here; it stays with the caller.
__declspec(dllexport) TmViewControllerRef
    TmViewControllerCreate(int width, int height, TmEngineProjectRef) {
    EngineState& s = state();
    record("view-controller-create " + std::to_string(width) + "x" + std::to_string(height));
    // Comes before the failure check, so the text appears even when creation fails. Redirected
    // standard output is buffered, hence the flush.
    if (!s.say.empty()) {
        std::printf("%s (standard output)\n", s.say.c_str());
        std::fflush(stdout);
        std::fprintf(stderr, "%s (standard error)\n", s.say.c_str());
        std::fflush(stderr);
    }
    if (s.failure == kTmTestEngineNoController) {
        std::fprintf(stderr, "Failed to create view controller.\n");
        std::fflush(stderr);
        return nullptr;
    }
    auto* controller = new TmViewController_;
    if (s.failure != kTmTestEngineNoEngine) {
        controller->engine = std::make_unique<TmEngine_>();
    }
    if (s.failure != kTmTestEngineNoView) {
        controller->view = std::make_unique<TmView_>();
        controller->view->window = createViewWindow(width, height);
        if (s.frame_after_ms >= 0) {
            // Windows raises very small delays to its minimum, so 0 means soon, not at once. The
            // frame arrives only when the window's thread dispatches messages.
            SetTimer(controller->view->window, kFrameTimer, static_cast<UINT>(s.frame_after_ms),
                     nullptr);
        }
    }
    s.controller = controller;
    ++s.live_controllers;
    return controller;
}

__declspec(dllexport) void TmViewControllerDestroy(TmViewControllerRef controller) {
    EngineState& s = state();
    record("view-controller-destroy");
    if (controller->view && controller->view->window) {
        DestroyWindow(controller->view->window);
    }
    // Destroying the current controller drops the pending callback, so a later draw cannot call
    // into a host that is gone. Destroying an older controller leaves the newer one's request in
    // place.
    if (s.controller == controller) {
        s.controller = nullptr;
        s.frame_callback = nullptr;
    }
    --s.live_controllers;
    delete controller;
}

__declspec(dllexport) TmEngineRef TmViewControllerGetEngine(TmViewControllerRef controller) {
    return controller->engine.get();
}

__declspec(dllexport) TmViewRef TmViewControllerGetView(TmViewControllerRef controller) {
    return controller->view.get();
}

__declspec(dllexport) double TmEngineGetDpiForPoint(int x, int y) {
    record("dpi-for-point " + std::to_string(x) + "," + std::to_string(y));
    return state().dpi;
}

// The handle is kept for TmTestEngineLastMonitor and left out of the line, so the record text does
// not vary with its value.
__declspec(dllexport) double TmEngineGetDpiForMonitor(void* monitor) {
    record("dpi-for-monitor");
    state().last_monitor = monitor;
    return state().dpi;
}

__declspec(dllexport) void TmViewSetTitle(TmViewRef, const char* title) {
    record("view-title " + text(title));
}

__declspec(dllexport) void TmViewSetGeometry(TmViewRef, int x, int y, int width, int height) {
    record("view-geometry " + std::to_string(x) + "," + std::to_string(y) + " " +
           std::to_string(width) + "x" + std::to_string(height));
}

__declspec(dllexport) void TmViewShow(TmViewRef) {
    record("view-show");
}

// IsWindowVisible also checks the parents, so a view created with WS_VISIBLE still reports 0
// inside a hidden host.
__declspec(dllexport) int TmViewIsVisible(TmViewRef view) {
    return view->window && IsWindowVisible(view->window) ? 1 : 0;
}

__declspec(dllexport) void* TmViewGetNativeWindow(TmViewRef view) {
    record("native-window");
    return view->window;
}

// The offer is counted before the claim is looked up, so unclaimed messages count too. A message
// claimed with result 5 stores 5 and returns 1; an unclaimed one returns 0 and leaves *result
// untouched.
__declspec(dllexport) int TmViewControllerHandleTopLevelWindowProc(TmViewControllerRef, void*,
                                                                   unsigned int message, uintptr_t,
                                                                   intptr_t, intptr_t* result) {
    EngineState& s = state();
    ++s.offers[message];
    const auto it = s.claimed.find(message);
    if (it == s.claimed.end()) {
        return 0;
    }
    *result = it->second;
    return 1;
}

__declspec(dllexport) void TmEngineReloadSystemFonts(TmEngineRef) {
    record("reload-fonts");
}

__declspec(dllexport) void TmEngineResyncOutputStreams(void) {
    record("resync-output-streams");
}

// Makes a new registrar on each call, even for a repeated name. The engine keeps ownership, so the
// caller must not delete it.
__declspec(dllexport) TmPluginRegistrarRef
    TmEngineGetPluginRegistrarForPlugin(TmEngineRef, const char* plugin_name) {
    record("registrar " + text(plugin_name));
    auto& registrars = state().registrars;
    registrars.push_back(std::make_unique<TmPluginRegistrar_>());
    registrars.back()->name = text(plugin_name);
    return registrars.back().get();
}

// There is a single slot: a second request before the next frame replaces the first, and a null
// callback cancels it.
__declspec(dllexport) void TmEngineSetNextFrameCallback(TmEngineRef, TmVoidCallback callback,
                                                        void* user_data) {
    record("next-frame-callback");
    state().frame_callback = callback;
    state().frame_user_data = user_data;
}

__declspec(dllexport) int TmEngineRunLoop(void) {
    record("run-loop");
    return 0;
}

__declspec(dllexport) int TmEngineQuitOnSignals(const int*, int) {
    return 1;
}

__declspec(dllexport) void TmEngineShutdown(void) {
    record("shutdown");
}

}  // extern "C"
