// The native input library (lib/tminput.so next to the program): its three C functions, each
// looked up the first time it is needed and kept.
#pragma once

#include <QLibrary>
#include <memory>

#include "app/session/host/HostInput.h"
#include "native/tminput/include/tminput/tminput.h"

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
    template <typename Fn>
    Fn bind(Fn& slot, const char* name);

    QLibrary library_;
    TmMouseInputFn mouseInput_ = nullptr;
    TmKeyInputFn keyInput_ = nullptr;
    TmGetScreenSizeFn getScreenSize_ = nullptr;
};

}  // namespace app
