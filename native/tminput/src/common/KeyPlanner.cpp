/*
 * Turns one key command into an ordered list of presses and releases, together with the held state
 * those steps lead to. planKeyCommand copies the caller's held keys into a plan, and the helpers
 * edit that copy while appending steps, so a step that changes what stays held needs the matching
 * edit to plan.held. The caller's own state is untouched: it performs the steps and passes
 * plan.held back in with the next command.
 */
#include "native/tminput/src/common/KeyPlanner.h"

#include <algorithm>

namespace tminput {

bool flagOf(const ModifierFlags& flags, Modifier modifier) {
    switch (modifier) {
        case Modifier::Ctrl:
            return flags.ctrl;
        case Modifier::Shift:
            return flags.shift;
        case Modifier::Alt:
            return flags.alt;
        case Modifier::Meta:
            return flags.meta;
    }
    return false;
}

PlatformKey FlagKeys::keyFor(Modifier modifier) const {
    switch (modifier) {
        case Modifier::Ctrl:
            return ctrl;
        case Modifier::Shift:
            return shift;
        case Modifier::Alt:
            return alt;
        case Modifier::Meta:
            return meta;
    }
    return 0;
}

bool HeldKeys::holdsModifier(Modifier modifier) const {
    return std::any_of(modifiers.begin(), modifiers.end(),
                       [&](const HeldModifier& held) { return held.modifier == modifier; });
}

bool HeldKeys::holdsModifierKey(PlatformKey key) const {
    return std::any_of(modifiers.begin(), modifiers.end(),
                       [&](const HeldModifier& held) { return held.key == key; });
}

bool HeldKeys::holdsKey(PlatformKey key) const {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

namespace {

void releaseUnflaggedModifiers(const ModifierFlags& flags, KeyPlan& plan) {
    // The predicate also records the release, which works because erase_if tests each element
    // exactly once. With both Control keys held and the ctrl flag false, both are released.
    std::erase_if(plan.held.modifiers, [&](const HeldModifier& held) {
        if (flagOf(flags, held.modifier)) {
            return false;
        }
        plan.steps.push_back(KeyStep::release(held.key));
        return true;
    });
}

void planModifierKey(KeyDirection direction, const PlannedKey& key, KeyPlan& plan) {
    if (direction == KeyDirection::Down) {
        plan.steps.push_back(KeyStep::press(key.key));
        // A repeated "down" adds another press but no second entry, so one "up" is enough to clear
        // the key.
        if (!plan.held.holdsModifierKey(key.key)) {
            plan.held.modifiers.push_back({key.key, *key.modifier});
        }
        return;
    }
    // An "up" whose own flag is already false finds nothing here: releaseUnflaggedModifiers has
    // released the key and dropped it, so it is not released twice.
    if (plan.held.holdsModifierKey(key.key)) {
        plan.steps.push_back(KeyStep::release(key.key));
        std::erase_if(plan.held.modifiers,
                      [&](const HeldModifier& held) { return held.key == key.key; });
    }
}

void planOrdinaryKey(KeyDirection direction, const ModifierFlags& flags, const PlannedKey& key,
                     const FlagKeys& flagKeys, KeyPlan& plan) {
    if (direction == KeyDirection::Up) {
        if (plan.held.holdsKey(key.key)) {
            plan.steps.push_back(KeyStep::release(key.key));
            std::erase(plan.held.keys, key.key);
        }
        return;
    }
    // Kept apart from plan.held because these presses end with this command. With ctrl and shift
    // flagged and neither held, the steps are Ctrl down, Shift down, key down, Shift up, Ctrl up;
    // only the key stays held.
    std::vector<PlatformKey> pressedForThisKey;
    for (const Modifier modifier : kAllModifiers) {
        // The test is by modifier, not by key, so a held right-hand Shift satisfies the shift flag
        // and the left one is not pressed.
        if (flagOf(flags, modifier) && !plan.held.holdsModifier(modifier)) {
            pressedForThisKey.push_back(flagKeys.keyFor(modifier));
            plan.steps.push_back(KeyStep::press(pressedForThisKey.back()));
        }
    }
    plan.steps.push_back(KeyStep::press(key.key));
    if (!plan.held.holdsKey(key.key)) {
        plan.held.keys.push_back(key.key);
    }
    for (auto it = pressedForThisKey.rbegin(); it != pressedForThisKey.rend(); ++it) {
        plan.steps.push_back(KeyStep::release(*it));
    }
}

}  // namespace

KeyPlan planKeyCommand(KeyDirection direction, const ModifierFlags& flags, const PlannedKey& key,
                       const FlagKeys& flagKeys, const HeldKeys& held) {
    KeyPlan plan{{}, held};
    // Must run before either branch, so that an ordinary key is not pressed under a modifier the
    // command no longer flags.
    releaseUnflaggedModifiers(flags, plan);
    if (key.modifier) {
        planModifierKey(direction, key, plan);
    } else {
        planOrdinaryKey(direction, flags, key, flagKeys, plan);
    }
    return plan;
}

}  // namespace tminput
