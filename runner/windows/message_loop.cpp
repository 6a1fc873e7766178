/*
 * Drives a thread's messages from a supplied fetch function and turns the way fetching ends into
 * an exit code.
 */
#include "runner/windows/message_loop.h"

#include <cstdio>

namespace runner {

NextMessage ThreadMessages() {
    return [](MSG& message) { return GetMessageW(&message, nullptr, 0, 0); };
}

int RunMessageLoop(const NextMessage& next) {
    MSG message{};
    for (;;) {
        // Kept as a signed value because -1 is nonzero: a plain truth test would dispatch a failed
        // fetch as a message.
        const BOOL fetched = next(message);
        if (fetched == 0) {
            return 0;
        }
        if (fetched < 0) {
            std::fprintf(stderr, "GetMessageW failed (error %lu); leaving the message loop.\n",
                         GetLastError());
            std::fflush(stderr);
            return 1;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace runner
