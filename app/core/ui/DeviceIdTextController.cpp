/*
 * Holds the text of a device ID field and works the ID out from it on demand, so the two cannot
 * drift apart. An edit enters through format(), which has it regrouped and stores the result with
 * setText(); that is where both change signals are decided.
 */
#include "app/core/ui/DeviceIdTextController.h"

#include "app/core/ui/DeviceIdFormat.h"

namespace app {

namespace {

QString withoutBlanks(QString text) {
    return text.remove(u' ');
}

}  // namespace

DeviceIdTextController::DeviceIdTextController(QObject* parent) : QObject(parent) {}

void DeviceIdTextController::setText(const QString& text) {
    if (text == m_text) {
        return;
    }
    // Taken before m_text is overwritten, because the ID is derived from it. Going from "1234" to
    // "1 234" changes the text but not the ID, so deviceIdChanged stays silent.
    const QString previousId = deviceId();
    m_text = text;
    emit textChanged();
    if (deviceId() != previousId) {
        emit deviceIdChanged();
    }
}

QString DeviceIdTextController::deviceId() const {
    return withoutBlanks(m_text);
}

QVariantMap DeviceIdTextController::format(const QString& oldText, const QString& newText,
                                           int cursorPosition) {
    // Only the new value's selection matters to the formatting; the old one is not tracked.
    const TextEditValue oldValue{oldText, int(oldText.size()), int(oldText.size())};
    const TextEditValue newValue{newText, cursorPosition, cursorPosition};
    const TextEditValue formatted = formatDeviceIdEdit(oldValue, newValue);
    setText(formatted.text);
    return {{QStringLiteral("text"), formatted.text},
            {QStringLiteral("cursor"), formatted.selectionExtent}};
}

}  // namespace app
