/*
 * Holds at most one entry per controller type, made of an instance, a factory or both.
 * Registration adds entries, findController() turns a factory into an instance at the first
 * lookup, and release() removes the entries of one scope. Each instance is started after it is
 * stored and closed before it is let go.
 */
#include "app/core/routing/ControllerRegistry.h"

#include "app/core/logging/AppLog.h"

namespace app {

ControllerRegistry::~ControllerRegistry() {
    for (auto& [type, entry] : entries_) {
        if (entry.instance) {
            entry.instance->onClose();
        }
    }
}

Controller* ControllerRegistry::putInstance(const Key& key, std::unique_ptr<Controller> instance,
                                            Scope scope) {
    auto it = entries_.find(key.type);
    if (it != entries_.end()) {
        // The given instance is destroyed unstarted. The earlier entry may still be only a
        // factory, in which case this lookup makes and starts its controller.
        return findController(key);
    }
    Controller* controller = instance.get();
    // Stored before onStart(), so that a lookup of the same type from there finds this instance.
    entries_.emplace(key.type, Entry{std::move(instance), {}, scope, key.name});
    controller->onStart();
    return controller;
}

void ControllerRegistry::putFactory(const Key& key,
                                    std::function<std::unique_ptr<Controller>()> factory,
                                    Scope scope) {
    if (entries_.count(key.type)) {
        return;
    }
    entries_.emplace(key.type, Entry{nullptr, std::move(factory), scope, key.name});
}

Controller* ControllerRegistry::findController(const Key& key) {
    auto it = entries_.find(key.type);
    if (it == entries_.end()) {
        AppLog::logger().error("controller {} is not registered", key.name);
        return nullptr;
    }
    // The reference stays valid even if the factory or onStart() registers other types, because
    // inserting into a std::map does not move its entries.
    Entry& entry = it->second;
    if (!entry.instance) {
        entry.instance = entry.factory();
        // The entry and its factory stay, so the next lookup tries again.
        if (!entry.instance) {
            AppLog::logger().error("the factory of controller {} made nothing", key.name);
            return nullptr;
        }
        entry.instance->onStart();
    }
    return entry.instance.get();
}

std::vector<std::unique_ptr<Controller>> ControllerRegistry::release(Scope scope) {
    std::vector<std::unique_ptr<Controller>> released;
    if (scope == kPermanent) {
        return released;
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.scope != scope) {
            ++it;
            continue;
        }
        if (it->second.instance) {
            it->second.instance->onClose();
            // Ownership moves to the caller before the entry is erased; otherwise erasing would
            // destroy the controller at once. Entries never looked up have no instance and simply
            // vanish.
            released.push_back(std::move(it->second.instance));
        }
        it = entries_.erase(it);
    }
    return released;
}

}  // namespace app
