/*
 * Performs mouse and key commands on Windows by turning planned actions into INPUT records and
 * sending each command's records as one batch. Mouse commands are planned afresh from the current
 * screen size and button setting. Key commands also depend on held_, which carries the pressed
 * keys from one command to the next.
 */
#include "native/tminput/src/win32/Win32Backend.h"

#include <windows.h>

#include <vector>

#include "native/tminput/src/common/KeyCommand.h"
#include "native/tminput/src/win32/Win32Inputs.h"
#include "native/tminput/src/win32/Win32KeyNames.h"

namespace tminput {

std::unique_ptr<InputBackend> createPlatformBackend() {
    return std::make_unique<Win32Backend>();
}

namespace {

INPUT keyRecord(const KeyStep& step) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(step.key);
    // The scan code goes along with the virtual key for programs that read scan codes instead.
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(step.key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = (step.action == KeyStepAction::Release ? KEYEVENTF_KEYUP : 0) |
                       (isExtendedKey(step.key) ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

void send(std::vector<INPUT>& inputs) {
    // A plan can be empty, for instance for an unknown mouse mask or the "up" of a key that is not
    // held.
    if (!inputs.empty()) {
        SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    }
}

}  // namespace

ScreenSize Win32Backend::screenSize() {
    return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void Win32Backend::mouseInput(int mask, int x, int y) {
    const ScreenSize screen = screenSize();
    // Read for every command, so a change to the user's button setting takes effect with the next
    // one.
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    std::vector<INPUT> inputs;
    for (const PointerAction& action : planMouseCommand(mask, x, y, screen)) {
        for (const INPUT& input : pointerInputs(action, screen, swapped)) {
            inputs.push_back(input);
        }
    }
    // One call, so no input of the user's own comes between the records.
    send(inputs);
}

void Win32Backend::keyInput(std::string_view keyJson) {
    const std::optional<KeyCommand> command = parseKeyCommand(keyJson);
    if (!command) {
        return;
    }
    // Text that does not parse and names without a virtual key both return before planning,
    // leaving held_ as it was.
    const std::optional<PlatformKey> key = virtualKeyForName(command->name);
    if (!key) {
        return;
    }
    KeyPlan plan = planKeyCommand(command->direction, command->modifiers,
                                  {*key, modifierForVirtualKey(*key)}, win32FlagKeys(), held_);
    std::vector<INPUT> inputs;
    for (const KeyStep& step : plan.steps) {
        inputs.push_back(keyRecord(step));
    }
    send(inputs);
    // Without this the next command would plan from old state, and the "up" of a key pressed here
    // would find nothing to release.
    held_ = std::move(plan.held);
}

}  // namespace tminput
