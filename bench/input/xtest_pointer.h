// Moves the pointer of an X display through XTEST, on a connection of its own, as a user's
// mouse would: the application under the pointer gets an ordinary motion event.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace bench {

class XTestPointer {
public:
    // display: ":N".
    explicit XTestPointer(const std::string& display);
    ~XTestPointer();
    XTestPointer(const XTestPointer&) = delete;
    XTestPointer& operator=(const XTestPointer&) = delete;

    // False when the display could not be opened or has no XTEST.
    bool ok() const;
    const std::string& error() const { return error_; }

    // The top-left corner of a window's inside, in screen coordinates.
    std::optional<std::pair<int, int>> windowOrigin(unsigned long window);
    // Moves the pointer to a screen point; the request has left for the server on return.
    void moveTo(int x, int y);
    // Clicks a button where the pointer is, `count` times, `gapMs` between one release and the
    // next press.
    void click(unsigned int button, int count, int gapMs);

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    std::string error_;
};

}  // namespace bench
