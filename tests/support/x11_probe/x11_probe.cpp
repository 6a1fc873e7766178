// tm_x11_probe [--geometry WxH+X+Y] [--background COLOUR]
//
// Maps a window on $DISPLAY (default 400x300+100+100, white or the colour given as X names it,
// e.g. "#20c040"), gives it the input focus and prints
// one line per event on stdout, flushed at once:
//   ready <window id>             mapped and focused (the id in decimal)
//   motion <x> <y>                pointer motion, root coordinates
//   press <button> <x> <y>        button press, root coordinates
//   release <button> <x> <y>      button release, root coordinates
//   key <keysym name> <state>     a key press: the keysym with the event's Shift and Lock applied,
//                                 and the modifier state as a decimal number
//   text <typed text>             after a key that types or erases: what a text field would show
// Commands on stdin, one a line:
//   pointer                       prints "pointer <x> <y>" (root coordinates)
//   quit                          exits (end of input exits too)
// SIGTERM ends it with exit status 0: the X server frees its window.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

struct Geometry {
    int x = 100;
    int y = 100;
    unsigned int width = 400;
    unsigned int height = 300;
    std::string background;  // empty: white
};

bool parseArguments(int argc, char** argv, Geometry& geometry) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--background" && i + 1 < argc) {
            geometry.background = argv[++i];
        } else if (argument == "--geometry" && i + 1 < argc) {
            const int parsed = XParseGeometry(argv[++i], &geometry.x, &geometry.y, &geometry.width,
                                              &geometry.height);
            if (parsed == NoValue) {
                return false;
            }
        } else {
            return false;
        }
    }
    return geometry.width > 0 && geometry.height > 0;
}

void printLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Latin-1 (what XLookupString gives) as UTF-8.
std::string latin1ToUtf8(std::string_view text) {
    std::string utf8;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += static_cast<char>(byte);
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

void eraseLastCharacter(std::string& utf8) {
    while (!utf8.empty()) {
        const auto byte = static_cast<unsigned char>(utf8.back());
        utf8.pop_back();
        if ((byte & 0xC0) != 0x80) {
            return;  // the lead byte of the last character
        }
    }
}

class Probe {
public:
    explicit Probe(Display* display) : display_(display) {}

    bool open(const Geometry& geometry) {
        const int screen = DefaultScreen(display_);
        XSetWindowAttributes attributes{};
        attributes.background_pixel = WhitePixel(display_, screen);
        if (!geometry.background.empty()) {
            XColor colour{};
            const Colormap colormap = DefaultColormap(display_, screen);
            if (XParseColor(display_, colormap, geometry.background.c_str(), &colour) == 0 ||
                XAllocColor(display_, colormap, &colour) == 0) {
                return false;
            }
            attributes.background_pixel = colour.pixel;
        }
        attributes.event_mask = StructureNotifyMask | PointerMotionMask | ButtonPressMask |
                                ButtonReleaseMask | KeyPressMask | KeyReleaseMask;
        window_ = XCreateWindow(display_, DefaultRootWindow(display_), geometry.x, geometry.y,
                                geometry.width, geometry.height, 0, CopyFromParent, InputOutput,
                                CopyFromParent, CWBackPixel | CWEventMask, &attributes);
        if (window_ == 0) {
            return false;
        }
        XStoreName(display_, window_, "tm_x11_probe");
        // Keep the asked-for place under a window manager too.
        XSizeHints hints{};
        hints.flags = USPosition | USSize;
        hints.x = geometry.x;
        hints.y = geometry.y;
        hints.width = static_cast<int>(geometry.width);
        hints.height = static_cast<int>(geometry.height);
        XSetWMNormalHints(display_, window_, &hints);
        XMapRaised(display_, window_);
        XFlush(display_);
        return true;
    }

    // Handles the events already received.
    void handleEvents() {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            handle(event);
        }
    }

    // Handles one command line; false for "quit".
    bool command(std::string_view line) {
        if (line == "quit") {
            return false;
        }
        if (line == "pointer") {
            Window root = 0;
            Window child = 0;
            int rootX = 0;
            int rootY = 0;
            int windowX = 0;
            int windowY = 0;
            unsigned int mask = 0;
            XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY,
                          &windowX, &windowY, &mask);
            printLine("pointer " + std::to_string(rootX) + " " + std::to_string(rootY));
        }
        return true;
    }

private:
    void handle(XEvent& event) {
        switch (event.type) {
            case MapNotify:
                if (event.xmap.window == window_ && !ready_) {
                    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
                    // The focus is in place before anybody is told to type.
                    XSync(display_, False);
                    ready_ = true;
                    printLine("ready " + std::to_string(window_));
                }
                break;
            case MappingNotify:
                XRefreshKeyboardMapping(&event.xmapping);
                break;
            case MotionNotify:
                printLine("motion " + std::to_string(event.xmotion.x_root) + " " +
                          std::to_string(event.xmotion.y_root));
                break;
            case ButtonPress:
            case ButtonRelease:
                printLine(std::string(event.type == ButtonPress ? "press " : "release ") +
                          std::to_string(event.xbutton.button) + " " +
                          std::to_string(event.xbutton.x_root) + " " +
                          std::to_string(event.xbutton.y_root));
                break;
            case KeyPress:
                handleKeyPress(event.xkey);
                break;
            default:
                break;
        }
    }

    void handleKeyPress(XKeyEvent& event) {
        char buffer[64] = {};
        KeySym keysym = NoSymbol;
        const int length = XLookupString(&event, buffer, sizeof buffer - 1, &keysym, nullptr);
        const char* name = XKeysymToString(keysym);
        printLine(std::string("key ") + (name != nullptr ? name : "NoSymbol") + " " +
                  std::to_string(event.state));
        if (keysym == XK_BackSpace) {
            eraseLastCharacter(text_);
            printLine("text " + text_);
            return;
        }
        const std::string_view typed(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
        const bool printable =
            !typed.empty() && std::all_of(typed.begin(), typed.end(), [](char c) {
                const auto byte = static_cast<unsigned char>(c);
                return byte >= 0x20 && byte != 0x7F;
            });
        if (printable) {
            text_ += latin1ToUtf8(typed);
            printLine("text " + text_);
        }
    }

    Display* display_;
    Window window_ = 0;
    bool ready_ = false;
    std::string text_;
};

// A refused request (say, the focus while a window manager still holds the window back) is
// reported rather than ending the probe in the middle of a test.
int reportError(Display* display, XErrorEvent* error) {
    char text[128] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "tm_x11_probe: X error: %s\n", text);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGTERM, [](int) { _exit(0); });
    Geometry geometry;
    if (!parseArguments(argc, argv, geometry)) {
        std::fprintf(stderr, "usage: %s [--geometry WxH+X+Y] [--background COLOUR]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "tm_x11_probe: cannot open display\n");
        return 1;
    }
    XSetErrorHandler(reportError);
    Probe probe(display);
    if (!probe.open(geometry)) {
        std::fprintf(stderr, "tm_x11_probe: cannot create the window\n");
        return 1;
    }
    std::string pending;  // stdin text not yet ended by a newline
    bool running = true;
    while (running) {
        probe.handleEvents();
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            continue;  // interrupted
        }
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            char chunk[256];
            const ssize_t count = read(STDIN_FILENO, chunk, sizeof chunk);
            if (count <= 0) {
                break;  // end of input
            }
            pending.append(chunk, static_cast<std::size_t>(count));
            for (std::size_t end = pending.find('\n'); end != std::string::npos && running;
                 end = pending.find('\n')) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
                running = probe.command(line);
            }
        }
    }
    XCloseDisplay(display);
    return 0;
}
