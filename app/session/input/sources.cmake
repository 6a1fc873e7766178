list(APPEND TM_APP_SOURCES
    session/input/AndroidNavigationSender.cpp session/input/AndroidNavigationSender.h
    session/input/KeyEventTranslator.cpp session/input/KeyEventTranslator.h
    session/input/KeyNameTable.cpp session/input/KeyNameTable.h
    session/input/KeyObject.cpp session/input/KeyObject.h
    session/input/ModifierKey.cpp session/input/ModifierKey.h
    session/input/MouseCommand.cpp session/input/MouseCommand.h
    session/input/PointerGestureTracker.cpp session/input/PointerGestureTracker.h
    session/input/RemoteInputController.cpp session/input/RemoteInputController.h
    session/input/RemoteKeyCapture.cpp session/input/RemoteKeyCapture.h
    session/input/SpecialKeysController.cpp session/input/SpecialKeysController.h
    session/input/XKeysyms.h)
list(APPEND TM_APP_QML
    session/input/SpecialKeysPanel.qml
    session/input/VirtualMousePad.qml)
