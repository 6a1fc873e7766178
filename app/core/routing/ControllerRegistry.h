// The controller registry: one controller per type. The first registration of a type wins; a
// later one is ignored. Controllers belong to a scope (a route) and are released with it, except
// the permanent ones, which live for the whole run.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include "app/core/routing/Controller.h"

namespace app {

class ControllerRegistry {
public:
    using Scope = int;
    static constexpr Scope kPermanent = 0;

    ~ControllerRegistry();

    // Registers a ready instance and starts it. Returns the registered instance of the type: the
    // given one, or the earlier one when the type was registered already.
    template <typename T>
    T* put(std::unique_ptr<T> instance, Scope scope = kPermanent) {
        return static_cast<T*>(putInstance(key<T>(), std::move(instance), scope));
    }

    // Registers a factory that makes the controller at its first lookup. Ignored when the type is
    // registered already.
    template <typename T>
    void lazyPut(std::function<std::unique_ptr<T>()> factory, Scope scope) {
        putFactory(
            key<T>(),
            [factory = std::move(factory)]() -> std::unique_ptr<Controller> { return factory(); },
            scope);
    }

    // The registered controller (made by its factory at the first lookup), or null, logged as an
    // error, when the type is not registered.
    template <typename T>
    T* find() {
        return static_cast<T*>(findController(key<T>()));
    }

    template <typename T>
    bool isRegistered() const {
        return entries_.count(key<T>().type) > 0;
    }

    // Forgets every registration of the scope; the instances are closed and handed back so the
    // caller decides when they go (after their page has gone).
    std::vector<std::unique_ptr<Controller>> release(Scope scope);

private:
    struct Key {
        std::type_index type;
        const char* name;
    };
    struct Entry {
        std::unique_ptr<Controller> instance;
        std::function<std::unique_ptr<Controller>()> factory;
        Scope scope;
        const char* name;
    };

    template <typename T>
    static Key key() {
        return {std::type_index(typeid(T)), T::staticMetaObject.className()};
    }
    Controller* putInstance(const Key& key, std::unique_ptr<Controller> instance, Scope scope);
    void putFactory(const Key& key, std::function<std::unique_ptr<Controller>()> factory,
                    Scope scope);
    Controller* findController(const Key& key);

    std::map<std::type_index, Entry> entries_;
};

}  // namespace app
