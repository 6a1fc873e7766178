// Text field for a device ID: digits shown in groups of three ("1 234 567 890") while typing, with
// the cursor kept where the user expects it. deviceId gives the ID without the blanks.
import QtQuick
import QtQuick.Controls
import Telmora

TextField {
    id: root

    readonly property alias deviceId: controller.deviceId

    // The text as it was after the last formatting, the "before" of the next edit.
    property string formattedText

    inputMethodHints: Qt.ImhDigitsOnly

    // Keeps deviceId right for text set from outside as well as for typed text.
    onTextChanged: controller.text = text

    onTextEdited: {
        const result = controller.format(root.formattedText, root.text, root.cursorPosition)
        root.formattedText = result.text
        root.text = result.text
        root.cursorPosition = result.cursor
    }

    DeviceIdTextController {
        id: controller
    }
}
