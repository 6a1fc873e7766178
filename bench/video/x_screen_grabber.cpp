/*
 * Takes pictures of a whole X screen and hands out their 32-bit pixels. The constructor opens the
 * display and tries to set up one image in memory shared with the X server; if that does not work,
 * grab() fetches a new image with XGetImage each time. Both ways keep the pixels in the
 * connection's image, so a frame's pixels last only until the next grab or the grabber's end. A
 * failed construction leaves no connection, which the other methods check for.
 */
#include "bench/video/x_screen_grabber.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#ifdef TM_HAVE_XSHM
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

namespace bench {

namespace {

#ifdef TM_HAVE_XSHM
// Xlib reports a refused shared-memory attach (a server on another machine, another user) only
// through the process-wide error handler, whose default ends the program: while attaching, errors
// are noted here instead.
bool& attachRefused() {
    // A static, because an Xlib error handler is given no pointer to data of the caller's.
    static bool refused = false;
    return refused;
}

int noteAttachError(Display*, XErrorEvent*) {
    attachRefused() = true;
    return 0;
}
#endif

}  // namespace

// Owns the display, the image and the shared segment. When shared is true, image and segment are
// both attached; when false, there is no segment left to release.
struct XScreenGrabber::Connection {
    Display* display = nullptr;
    Window root = 0;
    int width = 0;
    int height = 0;
    XImage* image = nullptr;  // the shared image, or the last XGetImage result
    bool shared = false;
#ifdef TM_HAVE_XSHM
    XShmSegmentInfo segment{};
#endif

    // The server detaches first, and XSync waits until it has done so before this process lets go
    // of the memory. The display is closed last because the detach needs it.
    ~Connection() {
#ifdef TM_HAVE_XSHM
        if (shared) {
            XShmDetach(display, &segment);
            XSync(display, False);
            shmdt(segment.shmaddr);
        }
#endif
        if (image != nullptr) {
            XDestroyImage(image);
        }
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }

    // On false, image is null again and shared is still false, the state from which grab() falls
    // back to XGetImage.
    bool attachSharedImage() {
#ifdef TM_HAVE_XSHM
        if (!XShmQueryExtension(display)) {
            return false;
        }
        const int screen = DefaultScreen(display);
        image =
            XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                            ZPixmap, nullptr, &segment, width, height);
        if (image == nullptr) {
            return false;
        }
        // Sized from the image's own line length, which may include padding. At 1280x720 with 32
        // bits and no padding that is 5120 * 720 = 3686400 bytes. Mode 0600 limits the segment to
        // this user.
        segment.shmid =
            shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
        if (segment.shmid < 0) {
            XDestroyImage(image);
            image = nullptr;
            return false;
        }
        // A failed shmat returns -1, not null, which is tested below. Linux still lets the server
        // attach by id to a segment already marked for removal, so the mark can come before
        // XShmAttach.
        segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        // Marked for removal now: it goes away with the last detach, even after a crash.
        shmctl(segment.shmid, IPC_RMID, nullptr);
        segment.readOnly = False;
        bool attached = false;
        if (segment.shmaddr != reinterpret_cast<char*>(-1)) {
            attachRefused() = false;
            XErrorHandler previous = XSetErrorHandler(noteAttachError);
            attached = XShmAttach(display, &segment);
            // XShmAttach only queues the request; a refusal arrives later as an error event. XSync
            // waits for it while noteAttachError is still installed; restoring the old handler
            // first could end the program.
            XSync(display, False);
            XSetErrorHandler(previous);
            attached = attached && !attachRefused();
            if (!attached) {
                shmdt(segment.shmaddr);
            }
        }
        if (!attached) {
            // The address is detached or was never valid, so the image must not keep it when
            // destroyed.
            image->data = nullptr;
            XDestroyImage(image);
            image = nullptr;
            return false;
        }
        shared = true;
        return true;
#else
        return false;
#endif
    }
};

namespace {

// With these masks a pixel is the number 0xRRGGBB, and the least significant byte comes first in
// memory: pure red, 0xFF0000, is stored as 00 00 FF 00.
bool isBgrx(const XImage* image) {
    return image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
           image->red_mask == 0xFF0000 && image->green_mask == 0x00FF00 &&
           image->blue_mask == 0x0000FF;
}

}  // namespace

XScreenGrabber::XScreenGrabber(const std::string& display)
    : connection_(std::make_unique<Connection>()) {
    connection_->display = XOpenDisplay(display.empty() ? nullptr : display.c_str());
    if (connection_->display == nullptr) {
        error_ = "cannot open display " + (display.empty() ? std::string("$DISPLAY") : display);
        connection_.reset();
        return;
    }
    const int screen = DefaultScreen(connection_->display);
    connection_->root = RootWindow(connection_->display, screen);
    connection_->width = DisplayWidth(connection_->display, screen);
    connection_->height = DisplayHeight(connection_->display, screen);
    // The format can be checked here only if the shared image exists; otherwise grab() checks each
    // image it fetches. Dropping the connection makes ok() false, while error_ keeps the reason.
    if (connection_->attachSharedImage() && !isBgrx(connection_->image)) {
        error_ = "the screen's pixels are not 32-bit BGRX";
        connection_.reset();
    }
}

// Defined here, where Connection is complete, as unique_ptr needs that to delete it.
XScreenGrabber::~XScreenGrabber() = default;

bool XScreenGrabber::ok() const {
    return connection_ != nullptr;
}

bool XScreenGrabber::usesSharedMemory() const {
    return connection_ && connection_->shared;
}

int XScreenGrabber::width() const {
    return connection_ ? connection_->width : 0;
}

int XScreenGrabber::height() const {
    return connection_ ? connection_->height : 0;
}

// The size is the one read at construction; a later change of the screen's size is not followed.
std::optional<ScreenFrame> XScreenGrabber::grab() {
    if (!connection_) {
        return std::nullopt;
    }
    Connection& c = *connection_;
#ifdef TM_HAVE_XSHM
    if (c.shared) {
        if (!XShmGetImage(c.display, c.root, c.image, 0, 0, AllPlanes)) {
            return std::nullopt;
        }
        return ScreenFrame{reinterpret_cast<const uint8_t*>(c.image->data), c.width, c.height,
                           c.image->bytes_per_line};
    }
#endif
    // Frees the previous picture, which ends the life of the pixels behind the last frame.
    if (c.image != nullptr) {
        XDestroyImage(c.image);
    }
    c.image = XGetImage(c.display, c.root, 0, 0, unsigned(c.width), unsigned(c.height), AllPlanes,
                        ZPixmap);
    // A null image is stored too, so the next call does not free the old one twice. An image in
    // the wrong format stays owned and is freed by the next grab or the destructor.
    if (c.image == nullptr || !isBgrx(c.image)) {
        error_ =
            c.image == nullptr ? "XGetImage failed" : "the screen's pixels are not 32-bit BGRX";
        return std::nullopt;
    }
    // The stride is the image's bytes_per_line, so readers must step by it and not by width * 4.
    return ScreenFrame{reinterpret_cast<const uint8_t*>(c.image->data), c.width, c.height,
                       c.image->bytes_per_line};
}

}  // namespace bench
