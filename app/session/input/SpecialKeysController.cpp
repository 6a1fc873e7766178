/*
 * Keeps the on or off state of the row's sticky modifiers and sends the row's other keys to the
 * sink. A tap either flips a flag and signals the change, or sends a down and an up that carry the
 * modifiers on at that moment. Sending a key leaves the modifiers on.
 */
#include "app/session/input/SpecialKeysController.h"

#include "app/core/logging/AppLog.h"

namespace app {

namespace {

// The names the host library knows the row's keys by, for indexes 4..11.
constexpr std::array<std::string_view, 8> kRowKeyNames = {"esc", "insert", "delete",   "home",
                                                          "end", "pageUp", "pageDown", "tab"};
// Turns a row index into a place in kRowKeyNames: index 4 gives 0, "esc", and index 11 gives 7,
// "tab".
constexpr int kFirstRowKey = 4;

}  // namespace

SpecialKeysController::SpecialKeysController(Sink sink, QObject* parent)
    : QObject(parent), sink_(std::move(sink)) {}

QVariantList SpecialKeysController::flags() const {
    QVariantList list;
    list.reserve(kKeyCount);
    for (const bool on : flags_) {
        list.append(on);
    }
    return list;
}

// The range test comes first, so an index such as -1 or 12 reads as off and the array is not
// touched.
bool SpecialKeysController::flag(int index) const {
    return index >= 0 && index < kKeyCount && flags_[static_cast<std::size_t>(index)];
}

void SpecialKeysController::onSpecialKeyPressed(int index) {
    if (index < 0 || index >= kKeyCount) {
        return;
    }
    // Indexes 0 to 3 change state here and send nothing themselves.
    if (index < kFirstRowKey) {
        auto& sticky = flags_[static_cast<std::size_t>(index)];
        sticky = !sticky;
        emit flagsChanged();
        return;
    }
    const std::string_view name = kRowKeyNames[static_cast<std::size_t>(index - kFirstRowKey)];
    sendSpecialKey(name, KeyAction::Down);
    sendSpecialKey(name, KeyAction::Up);
}

void SpecialKeysController::clear() {
    flags_ = {};
    emit flagsChanged();
}

void SpecialKeysController::sendSpecialKey(std::string_view name, KeyAction action) {
    AppLog::logger().debug("special key: {}", action == KeyAction::Down ? "down" : "up");
    // The press is logged before this test, so a tap made while observing still shows in the log.
    if (observerMode_ || !sink_) {
        return;
    }
    sink_(keyObject(name, action, stickyModifiers()));
}

// Fields are filled through the named indexes because the two orders differ: shift is second in
// KeyModifiers but third in flags_.
KeyModifiers SpecialKeysController::stickyModifiers() const {
    return KeyModifiers{
        .ctrl = flags_[kCtrl], .shift = flags_[kShift], .alt = flags_[kAlt], .meta = flags_[kMeta]};
}

}  // namespace app
