/*
 * Builds the data of a key command, and the two fixed shortcuts as pairs of such commands.
 */
#include "app/session/input/KeyObject.h"

namespace app {

Json keyObject(std::optional<std::string_view> name, KeyAction action, KeyModifiers modifiers) {
    Json data = Json::object();
    // The explicit Json(nullptr) gives both branches one type; a key without a name is sent as
    // null, not left out.
    data["LogicalKey"] = name ? Json(std::string(*name)) : Json(nullptr);
    data["Type"] = action == KeyAction::Down ? "down" : "up";
    data["Ctrl"] = modifiers.ctrl;
    data["Shift"] = modifiers.shift;
    data["Alt"] = modifiers.alt;
    data["Meta"] = modifiers.meta;
    return data;
}

namespace {

std::array<Json, 2> pressAndRelease(std::string_view name, KeyModifiers modifiers) {
    // Both halves carry the modifiers, the up too.
    return {keyObject(name, KeyAction::Down, modifiers), keyObject(name, KeyAction::Up, modifiers)};
}

}  // namespace

std::array<Json, 2> lockScreenKeys() {
    return pressAndRelease("l", KeyModifiers{.ctrl = true});
}

std::array<Json, 2> ctrlAltDelKeys() {
    return pressAndRelease("delete", KeyModifiers{.ctrl = true, .alt = true});
}

}  // namespace app
