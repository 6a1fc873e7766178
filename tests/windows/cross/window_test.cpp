// The main window against the recording engine: geometry at a DPI, the class's life, message
// handling, the first frame, failures to open, plug-in order and the theme.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check.h"
#include "runner/windows/engine_host_window.h"
#include "runner/windows/engine_project.h"
#include "runner/windows/system_theme.h"
#include "test_engine_control.h"

// The dark-mode attribute calls, seen by linking this program's own DwmSetWindowAttribute (and its
// import slot) in place of the system's: wine's answers nothing that could be read back.
namespace {
struct AttributeCall {
    HWND window;
    DWORD attribute;
    BOOL value;
};
std::vector<AttributeCall>& attributeCalls() {
    static std::vector<AttributeCall> calls;
    return calls;
}
HRESULT WINAPI recordingSetWindowAttribute(HWND window, DWORD attribute, LPCVOID data, DWORD size) {
    // -1 marks data that is not the size of a BOOL. It equals neither TRUE nor FALSE, so such a
    // call fails the value checks.
    const BOOL value = size == sizeof(BOOL) ? *static_cast<const BOOL*>(data) : -1;
    attributeCalls().push_back({window, attribute, value});
    // Success is always reported, so the caller behaves as on a system that supports the
    // attribute.
    return S_OK;
}
}  // namespace
extern "C" {
// Serves calls that are linked to the plain function name. C linkage is needed for the name to
// match the system's.
HRESULT WINAPI DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID data, DWORD size) {
    return recordingSetWindowAttribute(window, attribute, data, size);
}
// Serves calls compiled as imports, which go through this pointer instead of the function name.
// Both ways end in the same recorder, so no call is missed whichever form the caller was built
// with.
void* __imp_DwmSetWindowAttribute = reinterpret_cast<void*>(&recordingSetWindowAttribute);
}

namespace {

using runner::EngineHostWindow;
using runner::Win32Window;

// Copies the engine's records as they stand at the moment of the call. Later events are not added,
// so a test has to call this again after each step it wants to check.
std::vector<std::string> records() {
    std::vector<std::string> all;
    for (int i = 0; i < TmTestEngineRecordCount(); ++i) {
        all.emplace_back(TmTestEngineRecordAt(i));
    }
    return all;
}

// Finds the first entry that equals the whole line, or gives -1. Index 0 is a valid hit, so
// callers test for >= 0.
int indexOf(const std::vector<std::string>& all, const std::string& line) {
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == line) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void pumpFor(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    MSG message;
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
    // still 32 ms.
    while (GetTickCount() - start < milliseconds) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // A quit message is taken off the queue and ignored, so the loop runs its full time. A
            // test that wants to see the quit must therefore call quitPosted() before pumping.
            if (message.message == WM_QUIT) {
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
}

// Takes the message off the queue as well as reporting it, so a second call gives false. The
// message test also uses it just to clear a leftover.
bool quitPosted() {
    MSG message;
    return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
}

bool classRegistered() {
    WNDCLASSW info{};
    return GetClassInfoW(GetModuleHandleW(nullptr), runner::kWindowClassName, &info) != 0;
}

RECT windowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// Prints origin and size instead of the four edges: {12, 12, 1612, 912} reads "(12,12) 1600x900".
std::string show(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ") " +
           std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// The default bound of 60 seconds is far longer than any pumping here, so the fallback cannot show
// the window unless a test passes a short bound. The callback keeps the raw pointer, so the
// warnings list must be declared before the window and outlive it.
runner::FirstFrameWait quietWait(std::vector<std::string>* warnings, int bound_ms = 60000) {
    runner::FirstFrameWait wait;
    wait.bound = std::chrono::milliseconds(bound_ms);
    wait.warn = [warnings](std::string_view line) { warnings->emplace_back(line); };
    return wait;
}

const runner::EngineProject kProject = runner::MakeEngineProject(L"data");

CHECK_CASE("the window is created at the origin and outer size scaled by the monitor's DPI") {
    struct Row {
        double dpi;
        // Every edge is scaled by dpi / 96 with the fraction dropped. At 120 dpi the factor is
        // 1.25: 10 becomes 12.5 and then 12, and 1280x720 becomes 1600x900. At 168 dpi 17.5
        // becomes 17.
        RECT expected;  // left, top, right, bottom
    } const rows[] = {
        {96, {10, 10, 10 + 1280, 10 + 720}},
        {120, {12, 12, 12 + 1600, 12 + 900}},
        {144, {15, 15, 15 + 1920, 15 + 1080}},
        {168, {17, 17, 17 + 2240, 17 + 1260}},
    };
    for (const Row& row : rows) {
        // The engine's state is shared by the whole program, so each row starts from a reset.
        // Otherwise the search below could find a record left by an earlier window.
        TmTestEngineReset();
        TmTestEngineSetDpi(row.dpi);
        std::vector<std::string> warnings;
        EngineHostWindow window(kProject, quietWait(&warnings));
        const bool opened = window.Open(L"telmora_remote", {10, 10}, {1280, 720});
        const std::string at = "at " + std::to_string(static_cast<int>(row.dpi)) + " dpi";
        CHECK_TRUE(opened, "opened " + at);
        CHECK_EQ(show(windowRect(window.window_handle())), show(row.expected), "outer rect " + at);
        CHECK_TRUE(
            TmTestEngineLastMonitor() == MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONEAREST),
            "DPI asked of the monitor nearest the origin " + at);
        // The expected size is read from the real client area, since the frame takes an amount
        // from the outer size that depends on the system.
        const RECT client = window.ClientBounds();
        CHECK_TRUE(indexOf(records(), "view-controller-create " +
                                          std::to_string(client.right - client.left) + "x" +
                                          std::to_string(client.bottom - client.top)) >= 0,
                   "engine view made at the client size " + at);
    }
}

CHECK_CASE(
    "start-up order: plug-ins in their order, content attached, shown only with the first frame") {
    TmTestEngineReset();
    std::vector<std::string> warnings;
    EngineHostWindow window(kProject, quietWait(&warnings));
    CHECK_TRUE(window.Open(L"telmora_remote", {10, 10}, {1280, 720}), "opened");
    const HWND host = window.window_handle();
    CHECK_TRUE(!IsWindowVisible(host), "hidden after opening");
    // Runs the message loop for a while, so a window that is shown late by a posted message or a
    // timer would be caught.
    pumpFor(100);
    CHECK_TRUE(!IsWindowVisible(host), "still hidden while no frame has been drawn");

    const std::vector<std::string> expected_order = {
        "registrar RsaPlugin",
        "register rsa with RsaPlugin",
        "registrar FileSelectorPlugin",
        "register file-selector with FileSelectorPlugin",
        "registrar MediaPlugin",
        "register media with MediaPlugin",
        "registrar PermissionsPlugin",
        "register permissions with PermissionsPlugin",
        "registrar ScreenInfoPlugin",
        "register screen-info with ScreenInfoPlugin",
        "registrar UrlLauncherPlugin",
        "register url-launcher with UrlLauncherPlugin",
        "registrar WindowManagerPlugin",
        "register window-manager with WindowManagerPlugin",
        "native-window",
        "next-frame-callback",
    };
    const std::vector<std::string> all = records();
    std::vector<std::string> seen;
    for (const std::string& line : all) {
        // Other kinds of record are left out, so only the order of these four kinds is fixed by
        // the test.
        if (line.starts_with("registrar ") || line.starts_with("register ") ||
            line == "native-window" || line == "next-frame-callback") {
            seen.push_back(line);
        }
    }
    // Comparing the whole list also catches a plug-in that is missing, extra or registered twice.
    CHECK_TRUE(seen == expected_order,
               "seven plug-ins registered once each, in order, then the view attached and the "
               "frame callback armed");
    CHECK_TRUE(indexOf(all,
                       "project-create assets=data\\assets icu=data\\icudtl.dat "
                       "module=data\\app.so") >= 0,
               "engine project from the data folder");

    const HWND content = window.child_content();
    CHECK_TRUE(content != nullptr && GetParent(content) == host,
               "engine view is the child content");
    CHECK_EQ(TmTestEngineDrawFrame(), 1, "the engine drew its first frame");
    CHECK_TRUE(IsWindowVisible(host), "shown with the first frame");
    const std::vector<std::string> after = records();
    // The two records are taken around the frame callback, so together they prove that the
    // callback itself shows the window, without waiting for another message.
    CHECK_TRUE(indexOf(after, "first-frame host-visible=0") >= 0 &&
                   indexOf(after, "after-first-frame host-visible=1") >= 0,
               "hidden up to the frame, visible right after");
    CHECK_EQ(TmTestEngineDrawFrame(), 0, "the callback runs once");
    CHECK_TRUE(warnings.empty(), "no warning when the frame came");
}

CHECK_CASE("no first frame within the bound: shown anyway, with a warning") {
    TmTestEngineReset();
    std::vector<std::string> warnings;
    EngineHostWindow window(kProject, quietWait(&warnings, 150));
    CHECK_TRUE(window.Open(L"telmora_remote", {10, 10}, {1280, 720}), "opened");
    // 50 ms is well inside the bound of 150 ms. The 400 ms that follow bring the wait to about 450
    // ms, clearly past it.
    pumpFor(50);
    CHECK_TRUE(!IsWindowVisible(window.window_handle()), "hidden before the bound");
    pumpFor(400);
    CHECK_TRUE(IsWindowVisible(window.window_handle()), "shown after the bound");
    // The pumping went on long after the bound, so a fallback that kept firing would have left
    // more than one warning.
    CHECK_EQ(warnings.size(), size_t{1}, "one warning");
    if (!warnings.empty()) {
        CHECK_TRUE(warnings[0].find("No first frame") != std::string::npos &&
                       warnings[0].find("150 ms") != std::string::npos,
                   "the warning names the wait: " + warnings[0]);
    }
    // Showing the window by the fallback must not disarm the engine's callback. When it runs late
    // it finds the window visible and has to leave it so.
    CHECK_EQ(TmTestEngineDrawFrame(), 1, "a late frame still finds its callback");
    CHECK_TRUE(IsWindowVisible(window.window_handle()), "and the window stays shown");
}

CHECK_CASE("opening fails without a view controller, an engine or a view; nothing is shown") {
    struct Row {
        const char* what;
        int failure;
        bool registers;
    } const rows[] = {
        {"no view controller", kTmTestEngineNoController, false},
        {"no engine", kTmTestEngineNoEngine, false},
        {"no view", kTmTestEngineNoView, false},
    };
    for (const Row& row : rows) {
        TmTestEngineReset();
        TmTestEngineSetFailure(row.failure);
        std::vector<std::string> warnings;
        {
            // The inner block ends the window's life before the controllers are counted below, so
            // the count covers what the destructor releases too.
            EngineHostWindow window(kProject, quietWait(&warnings, 100));
            CHECK_TRUE(!window.Open(L"telmora_remote", {10, 10}, {1280, 720}),
                       std::string(row.what) + ": Open is false");
            // 250 ms is more than the bound of 100 ms, so a first-frame fallback left running
            // after the failure would show itself here.
            pumpFor(250);
            CHECK_TRUE(
                window.window_handle() == nullptr || !IsWindowVisible(window.window_handle()),
                std::string(row.what) + ": never shown");
        }
        bool registered = false;
        for (const std::string& line : records()) {
            // The blank after "register" matters: with it, records that start with "registrar " do
            // not match, so merely handing out a registrar does not count.
            registered = registered || line.starts_with("register ");
        }
        CHECK_EQ(registered, row.registers, std::string(row.what) + ": no plug-in registered");
        CHECK_EQ(TmTestEngineLiveControllers(), 0,
                 std::string(row.what) + ": no view controller left behind");
    }
}

CHECK_CASE("the window class is registered once and unregistered with the last window") {
    TmTestEngineReset();
    // Relies on every earlier case having destroyed its windows; one left over would make this and
    // the next check fail.
    CHECK_EQ(Win32Window::LiveWindowCount(), 0, "no windows yet");
    CHECK_TRUE(!classRegistered(), "class not registered before any window");
    std::vector<std::string> warnings;
    {
        auto first = std::make_unique<EngineHostWindow>(kProject, quietWait(&warnings));
        auto second = std::make_unique<EngineHostWindow>(kProject, quietWait(&warnings));
        // Neither window is open yet: the count follows the objects from construction, while the
        // class is registered only by the first Open.
        CHECK_EQ(Win32Window::LiveWindowCount(), 2, "two objects counted");
        CHECK_TRUE(first->Open(L"one", {10, 10}, {640, 480}), "first opened");
        CHECK_TRUE(classRegistered(), "class registered by the first Open");
        CHECK_TRUE(second->Open(L"two", {20, 20}, {640, 480}), "second opened with the same class");
        // Destroying the window that registered the class must not remove it, because the second
        // one still uses it. Only the step from one object to none unregisters.
        first.reset();
        CHECK_EQ(Win32Window::LiveWindowCount(), 1, "one object left");
        CHECK_TRUE(classRegistered(), "class kept while a window lives");
        second.reset();
        CHECK_EQ(Win32Window::LiveWindowCount(), 0, "none left");
        CHECK_TRUE(!classRegistered(), "class unregistered with the last window");
    }
    // Made after the count went back to 0, so its Open has to register the class afresh and cannot
    // lean on the earlier registration.
    EngineHostWindow again(kProject, quietWait(&warnings));
    CHECK_TRUE(again.Open(L"again", {10, 10}, {640, 480}), "a later Open works");
    CHECK_TRUE(classRegistered(), "and registers the class again");
}

CHECK_CASE("messages: size, activation, DPI change, font change, close with and without quit") {
    TmTestEngineReset();
    std::vector<std::string> warnings;
    EngineHostWindow window(kProject, quietWait(&warnings));
    CHECK_TRUE(window.Open(L"telmora_remote", {10, 10}, {1280, 720}), "opened");
    const HWND host = window.window_handle();
    const HWND content = window.child_content();
    TmTestEngineDrawFrame();

    // SWP_NOMOVE makes the two zeros for the position count for nothing. The size message is
    // handled before the call returns, so the view can be measured without pumping.
    SetWindowPos(host, nullptr, 0, 0, 900, 600, SWP_NOZORDER | SWP_NOMOVE);
    RECT client{};
    GetClientRect(host, &client);
    RECT child{};
    GetClientRect(content, &child);
    CHECK_EQ(show(child), show(client), "after a resize the view fills the client area");

    // Takes the focus away first, so the check can pass only if the activation message hands it to
    // the view.
    SetFocus(nullptr);
    SendMessageW(host, WM_ACTIVATE, WA_ACTIVE, 0);
    CHECK_TRUE(GetFocus() == content, "activation gives the view the keyboard focus");

    // 1111x777 does not follow from any scaling of the current size, so a window that worked out
    // its own rectangle instead of using this one would fail.
    RECT suggested{100, 120, 100 + 1111, 120 + 777};
    CHECK_EQ(SendMessageW(host, WM_DPICHANGED, MAKEWPARAM(120, 120),
                          reinterpret_cast<LPARAM>(&suggested)),
             LRESULT{0}, "WM_DPICHANGED answered 0");
    CHECK_EQ(show(windowRect(host)), show(suggested), "moved and sized to the suggested rectangle");

    SendMessageW(host, WM_FONTCHANGE, 0, 0);
    CHECK_TRUE(indexOf(records(), "reload-fonts") >= 0, "font change reloads the engine's fonts");
    CHECK_TRUE(TmTestEngineOfferCount(WM_FONTCHANGE) == 1, "the engine was offered it first");

    // A message the engine claims never reaches the window's own handling.
    GetClientRect(content, &child);
    // The claim stays in force for the SendMessageW below as well, which is how 42 comes back as
    // its answer.
    TmTestEngineClaimMessage(WM_SIZE, 42);
    // The host itself does shrink to 500x400. Only the step that fits the view to it is skipped,
    // since that belongs to the window's own WM_SIZE handling.
    SetWindowPos(host, nullptr, 0, 0, 500, 400, SWP_NOZORDER | SWP_NOMOVE);
    RECT child_after{};
    GetClientRect(content, &child_after);
    CHECK_EQ(show(child_after), show(child), "a size the engine claimed leaves the view alone");
    CHECK_EQ(SendMessageW(host, WM_SIZE, 0, 0), LRESULT{42},
             "and answers with the engine's result");

    quitPosted();  // nothing left from before
    window.SetExitOnClose(false);
    // Destroys the window but not the object, so the handle and the engine's controller must
    // already be given up while the window is being destroyed and not only in the destructor.
    DestroyWindow(host);
    CHECK_TRUE(window.window_handle() == nullptr, "handle cleared on WM_DESTROY");
    CHECK_TRUE(!quitPosted(), "closing without exit-on-close posts no quit");
    CHECK_EQ(TmTestEngineLiveControllers(), 0, "the view controller goes with the window");

    TmTestEngineReset();
    EngineHostWindow closing(kProject, quietWait(&warnings));
    CHECK_TRUE(closing.Open(L"telmora_remote", {10, 10}, {1280, 720}), "opened again");
    closing.SetExitOnClose(true);
    // Goes through WM_CLOSE, as a user's close does, where the first half destroyed the window
    // directly. The check after it also removes the quit message, so it cannot reach a later case.
    SendMessageW(closing.window_handle(), WM_CLOSE, 0, 0);
    CHECK_TRUE(quitPosted(), "closing with exit-on-close posts the quit message");
}

// A window that, while it is being destroyed, asks the default handling for its title: the
// stored handle is cleared by then, so the answer shows which handle the default procedure got.
class TitleProbeWindow : public Win32Window {
public:
    // -1 cannot be the length of a title, so if it is still there the destroy hook never ran.
    int title_length_during_destroy = -1;

protected:
    void OnWindowDestroying() override {
        if (probe_ != nullptr) {
            wchar_t title[64] = {};
            // Sent through the window procedure again while the window is being destroyed. The
            // answer is the number of characters copied, without the closing zero; a default
            // procedure called with the cleared handle would find no title.
            title_length_during_destroy = static_cast<int>(
                SendMessageW(probe_, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(title)));
            probe_ = nullptr;  // the window is gone after this
        }
    }
    bool OnWindowCreated() override {
        // Saved now because window_handle() no longer gives it by the time of OnWindowDestroying.
        probe_ = window_handle();
        return true;
    }

private:
    HWND probe_ = nullptr;
};

CHECK_CASE("the default window procedure gets the window's own handle") {
    TitleProbeWindow window;
    CHECK_TRUE(window.Open(L"probe title", {10, 10}, {300, 200}), "opened");
    DestroyWindow(window.window_handle());
    // 11 is the length of "probe title". The two must be changed together.
    CHECK_EQ(window.title_length_during_destroy, 11,
             "the title read through the default procedure after the handle was cleared");
}

CHECK_CASE("theme: the stored app theme decides the dark frame") {
    struct Row {
        const char* what;
        std::optional<DWORD> stored;
        // No value means that the frame is left as it is, which differs from FALSE, which sets it
        // to light.
        std::optional<BOOL> dark;
    } const rows[] = {
        {"light (1)", 1, FALSE},
        {"dark (0)", 0, TRUE},
        {"any other value is light", 2, FALSE},
        {"absent: nothing set", std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        CHECK_TRUE(runner::DarkModeFor(row.stored) == row.dark, row.what);
    }

    const wchar_t* key = L"Software\\TelmoraTests\\Theme";
    // Removes a key left by a run that stopped halfway, which would spoil the check for an absent
    // key. When there is none, the call fails and nothing is lost.
    RegDeleteKeyW(HKEY_CURRENT_USER, key);
    CHECK_TRUE(!runner::ReadDwordSetting(HKEY_CURRENT_USER, key, L"Value"),
               "absent key reads nothing");
    HKEY opened = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened,
                    nullptr);
    const DWORD zero = 0;
    RegSetValueExW(opened, L"Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero),
                   sizeof(zero));
    const wchar_t text[] = L"0";
    // "0" with its closing zero takes 4 bytes, exactly as many as a DWORD. The size alone cannot
    // give it away, so the reader has to look at the value's type.
    RegSetValueExW(opened, L"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text));
    CHECK_TRUE(
        runner::ReadDwordSetting(HKEY_CURRENT_USER, key, L"Value") == std::optional<DWORD>(0),
        "a DWORD 0 reads as 0");
    CHECK_TRUE(!runner::ReadDwordSetting(HKEY_CURRENT_USER, key, L"Text"),
               "a text value reads nothing");
    // The handle is closed before the key is deleted, so the key is really gone and nothing stays
    // behind in the registry.
    RegCloseKey(opened);
    RegDeleteKeyW(HKEY_CURRENT_USER, key);
}

CHECK_CASE("theme: dark at creation, light after a colourisation change, nothing when absent") {
    HKEY personalize = nullptr;
    // Opens the key if it exists and creates it otherwise, so the case also runs where the setting
    // was never made.
    RegCreateKeyExW(HKEY_CURRENT_USER, runner::kPersonalizeKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &personalize, nullptr);
    const auto store = [&](DWORD value) {
        RegSetValueExW(personalize, runner::kAppsUseLightThemeValue, 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&value), sizeof(value));
    };
    TmTestEngineReset();
    std::vector<std::string> warnings;
    // Has to come before Open, since the theme is first read while the window is being created.
    store(0);
    // Windows opened by earlier cases may have left calls in the shared list, and the checks below
    // count from zero.
    attributeCalls().clear();
    EngineHostWindow window(kProject, quietWait(&warnings));
    CHECK_TRUE(window.Open(L"telmora_remote", {10, 10}, {1280, 720}), "opened");
    CHECK_EQ(attributeCalls().size(), size_t{1}, "one attribute set at creation");
    if (!attributeCalls().empty()) {
        CHECK_TRUE(attributeCalls()[0].window == window.window_handle(), "on the window");
        CHECK_EQ(attributeCalls()[0].attribute, DWORD{20}, "the immersive dark mode attribute");
        CHECK_EQ(attributeCalls()[0].value, BOOL{TRUE}, "dark");
    }
    store(1);
    // The message is handled before SendMessageW returns, so the recorded calls can be read at
    // once. The new value alone does nothing until this message comes.
    SendMessageW(window.window_handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    CHECK_EQ(attributeCalls().size(), size_t{2}, "set again on a colourisation change");
    // Guards the index: with a missing second call the size check has already failed, and reading
    // entry 1 would go past the end.
    if (attributeCalls().size() == 2) {
        CHECK_EQ(attributeCalls()[1].value, BOOL{FALSE}, "light now");
    }
    RegDeleteValueW(personalize, runner::kAppsUseLightThemeValue);
    SendMessageW(window.window_handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    // The count stays at 2, so the window keeps the mode it was last given and is not reset to a
    // default.
    CHECK_EQ(attributeCalls().size(), size_t{2}, "nothing set when the value is absent");
    RegCloseKey(personalize);
}

}  // namespace
