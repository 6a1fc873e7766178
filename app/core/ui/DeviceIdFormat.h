// Display rules for device IDs: the digits are shown in groups of three separated by a blank
// ("1 234 567 890"), so that a long ID can be read out and typed in without losing one's place.
#pragma once

#include <QString>

namespace app {

// Groups the characters of a number in threes from the right, one blank between groups. Blanks in
// the input are ignored. Text that is not an integer (decimal with an optional sign, or "0x"
// followed by hex digits) comes back unchanged.
QString groupDigits(const QString& text);

// The device ID typed into a field: every space character removed, nothing else changed.
QString deviceIdFromField(const QString& text);

// The state of a text field: its text, the selection (base = anchor, extent = cursor end) and the
// range an input method is still composing (-1 when none).
struct TextEditValue {
    QString text;
    int selectionBase = 0;
    int selectionExtent = 0;
    int composingStart = -1;
    int composingEnd = -1;

    friend bool operator==(const TextEditValue&, const TextEditValue&) = default;
};

// Re-groups a device ID after an edit. The cursor keeps the same number of characters to its right,
// so it stays in front of what the user had after it, however the blanks moved.
TextEditValue formatDeviceIdEdit(const TextEditValue& oldValue, const TextEditValue& newValue);

}  // namespace app
