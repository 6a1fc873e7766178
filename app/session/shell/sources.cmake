list(APPEND TM_APP_SOURCES session/shell/SessionShell.cpp session/shell/SessionShell.h
    session/shell/ShellOutputReader.cpp session/shell/ShellOutputReader.h
    session/shell/ShellProcess.cpp session/shell/ShellProcess.h session/shell/ShellRules.cpp
    session/shell/ShellRules.h session/shell/Utf8StreamDecoder.cpp
    session/shell/Utf8StreamDecoder.h)
