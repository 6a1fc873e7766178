// The X clipboard of a test display, read and owned the way a user's other programs do it
// (through the e2e_clipboard helper).
#pragma once

#include <QString>
#include <optional>

#include "tests/e2e/support/display_program.h"

namespace e2e {

// The clipboard's text now; nothing when the helper failed.
std::optional<QString> clipboardText(const QString& display);

// Owns the clipboard with a text while it lives (X keeps no clipboard of its own: the text is
// there only while its owner runs).
class ClipboardOwner {
public:
    ClipboardOwner(const QString& display, const QString& text);

    // Whether the clipboard holds the text by now.
    bool ready(int timeoutMs = 20000) {
        return program_.waitForOutput(QStringLiteral("ready"), timeoutMs);
    }

private:
    DisplayProgram program_;
};

}  // namespace e2e
