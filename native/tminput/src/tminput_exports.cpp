// The exported C functions. The library keeps one backend for the life of the process: the C
// interface has no handle to carry it, and the display connection it holds is reused by every call.
#include <memory>
#include <string>

#include "native/tminput/include/tminput/tminput.h"
#include "native/tminput/src/common/InputBackend.h"

namespace {

struct LibraryState {
    std::unique_ptr<tminput::InputBackend> backend = tminput::createPlatformBackend();
    std::string screenSizeText = "0x0";  // GetScreenSize's answer, kept until the next call
};

// Created on first use and deliberately never destroyed: at process exit the display server may
// already be gone, and touching its connection then would end the process from Xlib's error
// handler. The operating system closes the connection.
LibraryState& state() {
    static LibraryState* const instance = new LibraryState;
    return *instance;
}

}  // namespace

// No exception may cross the C boundary into the app; a failed call injects nothing.
extern "C" TMINPUT_API void MouseInput(int mask, int x, int y) {
    try {
        state().backend->mouseInput(mask, x, y);
    } catch (...) {
    }
}

extern "C" TMINPUT_API void KeyInput(const char* keyJson) {
    if (keyJson == nullptr) {
        return;
    }
    try {
        state().backend->keyInput(keyJson);
    } catch (...) {
    }
}

extern "C" TMINPUT_API const char* GetScreenSize(void) {
    try {
        LibraryState& library = state();
        const tminput::ScreenSize size = library.backend->screenSize();
        library.screenSizeText = std::to_string(size.width) + "x" + std::to_string(size.height);
        return library.screenSizeText.c_str();
    } catch (...) {
        return "0x0";
    }
}
