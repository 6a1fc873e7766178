/*
 * Loads the library and resolves its three entry points, adding every missing name to one error
 * text so that a single failure message lists them all.
 */
#include "tests/native/tminput_library.h"

#include <dlfcn.h>

namespace tminput_test {

namespace {

template <typename Fn>
Fn lookUp(void* handle, const char* name, std::string& error) {
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
        error += std::string("no ") + name + "; ";
    }
    return reinterpret_cast<Fn>(symbol);
}

}  // namespace

TminputLibrary::TminputLibrary(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror() can return null, and a std::string must not be built from a null pointer.
        const char* reason = dlerror();
        error_ = reason != nullptr ? reason : "dlopen failed";
        return;
    }
    mouseInput = lookUp<TmMouseInputFn>(handle, "MouseInput", error_);
    keyInput = lookUp<TmKeyInputFn>(handle, "KeyInput", error_);
    getScreenSize = lookUp<TmGetScreenSizeFn>(handle, "GetScreenSize", error_);
}

}  // namespace tminput_test
