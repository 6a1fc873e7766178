// How the host injects the peer's pointer and key input into this machine and reads its screen
// size: the native input library in the program, a fake in tests.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace app {

class HostInput {
public:
    virtual ~HostInput() = default;
    // One pointer action: mask as the controller sent it, x and y in screen pixels.
    virtual void mouseInput(int mask, int x, int y) = 0;
    // One key object as JSON text (UTF-8).
    virtual void keyInput(const QByteArray& keyJson) = 0;
    // The screen size as the library reports it ("<width>x<height>"); nothing when it cannot.
    virtual std::optional<QString> screenSize() = 0;
};

}  // namespace app
