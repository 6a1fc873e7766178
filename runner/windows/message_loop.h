// The thread's message loop.
#pragma once

#include <windows.h>

#include <functional>

namespace runner {

// Fetches the next message as GetMessageW does: positive for a message, 0 for the quit message,
// -1 for an error.
using NextMessage = std::function<BOOL(MSG& message)>;

// GetMessageW for every window of the thread and every message.
NextMessage ThreadMessages();

// Translates and dispatches messages until the quit message (returns 0) or until fetching fails
// (returns 1, after a line on standard error): a failed fetch returns at once every time, so going
// on would spin for ever.
int RunMessageLoop(const NextMessage& next);

}  // namespace runner
