// The built tminput.so, loaded the way the app loads it: by path, its C functions looked up by
// name.
#pragma once

#include <string>

#include "native/tminput/include/tminput/tminput.h"

namespace tminput_test {

class TminputLibrary {
public:
    explicit TminputLibrary(const char* path);
    // The library stays loaded: it keeps its display connection for the life of the process.
    ~TminputLibrary() = default;
    TminputLibrary(const TminputLibrary&) = delete;
    TminputLibrary& operator=(const TminputLibrary&) = delete;

    bool ok() const { return mouseInput && keyInput && getScreenSize; }
    const std::string& error() const { return error_; }

    TmMouseInputFn mouseInput = nullptr;
    TmKeyInputFn keyInput = nullptr;
    TmGetScreenSizeFn getScreenSize = nullptr;

private:
    std::string error_;
};

}  // namespace tminput_test
