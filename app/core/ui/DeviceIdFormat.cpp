/*
 * Shows device ids in groups of three digits while they are typed, and turns the field's text back
 * into a bare id. formatDeviceIdEdit() handles an edit by regrouping through groupDigits() and
 * placing the cursor anew; deviceIdFromField() undoes the grouping. Text that does not read as an
 * integer is left as typed.
 */
#include "app/core/ui/DeviceIdFormat.h"

#include <algorithm>

namespace app {

namespace {

constexpr qsizetype kGroupSize = 3;

bool isDecimalDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c) {
    return isDecimalDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The empty case must fail here, since all_of is true for an empty range: a lone "0x" or "+" would
// otherwise pass as an integer.
bool nonEmptyAndAll(QStringView text, bool (*predicate)(QChar)) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), predicate);
}

// Decimal digits with an optional leading sign, or "0x" and hex digits.
bool readsAsInteger(QStringView text) {
    if (text.startsWith(u"0x")) {
        return nonEmptyAndAll(text.mid(2), isHexDigit);
    }
    if (text.startsWith(u'+') || text.startsWith(u'-')) {
        text = text.mid(1);
    }
    return nonEmptyAndAll(text, isDecimalDigit);
}

}  // namespace

QString groupDigits(const QString& text) {
    QString stripped = text;
    stripped.remove(u' ');
    if (!readsAsInteger(stripped)) {
        return text;
    }
    if (stripped.size() <= kGroupSize) {
        return stripped;
    }
    // Groups are counted from the right, so the first one takes what is left over: 8 digits give 8
    // % 3 = 2 and "12 345 678", while 9 give 0 and a full first group, "123 456 789". A sign or
    // "0x" counts as ordinary characters.
    const qsizetype remainder = stripped.size() % kGroupSize;
    const qsizetype firstGroup = remainder == 0 ? kGroupSize : remainder;
    QString grouped = stripped.left(firstGroup);
    grouped.reserve(stripped.size() + stripped.size() / kGroupSize);
    for (qsizetype i = firstGroup; i < stripped.size(); i += kGroupSize) {
        grouped += u' ';
        grouped += QStringView(stripped).mid(i, kGroupSize);
    }
    return grouped;
}

TextEditValue formatDeviceIdEdit(const TextEditValue& oldValue, const TextEditValue& newValue) {
    if (newValue.text.isEmpty()) {
        TextEditValue cleared = newValue;
        cleared.text.clear();
        return cleared;
    }
    if (newValue.text == oldValue.text) {
        return newValue;
    }
    // The cursor is kept by its distance from the end, as regrouping shifts the spaces before it.
    // Typing 9 after the 1 of "123 456" gives "1923 456" with 6 characters after the cursor; the
    // grouped "1 923 456" has 9, so the cursor lands at 3, right after the 9.
    const qsizetype charactersAfterCursor = newValue.text.size() - newValue.selectionExtent;
    const QString grouped = groupDigits(newValue.text);
    const int cursor =
        int(std::clamp<qsizetype>(grouped.size() - charactersAfterCursor, 0, grouped.size()));
    return TextEditValue{grouped, cursor, cursor, -1, -1};
}

QString deviceIdFromField(const QString& text) {
    QString id;
    id.reserve(text.size());
    for (const QChar c : text) {
        // Drops every kind of white space, such as tabs in pasted text, where groupDigits()
        // removes only the plain space.
        if (!c.isSpace()) {
            id.append(c);
        }
    }
    return id;
}

}  // namespace app
