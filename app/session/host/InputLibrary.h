// The native input library (lib/tminput.so next to the program): its three C functions, each
// looked up the first time it is needed and kept.
#pragma once

#include <QLibrary>
#include <memory>

#include "app/session/host/HostInput.h"

namespace app {

class InputLibrary : public HostInput {
public:
    // The library at the path; nothing (and the loader's reason in error) when it cannot be
    // opened.
    static std::unique_ptr<InputLibrary> open(const QString& path, QString* error = nullptr);
    // "lib/tminput.so" (or .dll) beside the running program.
    static QString defaultPath();

    void mouseInput(int mask, int x, int y) override;
    void keyInput(const QByteArray& keyJson) override;
    std::optional<QString> screenSize() override;

private:
    using MouseInputFn = void (*)(int, int, int);
    using KeyInputFn = void (*)(const char*);
    using GetScreenSizeFn = const char* (*)();

    template <typename Fn>
    Fn bind(Fn& slot, const char* name);

    QLibrary library_;
    MouseInputFn mouseInput_ = nullptr;
    KeyInputFn keyInput_ = nullptr;
    GetScreenSizeFn getScreenSize_ = nullptr;
};

}  // namespace app
