list(APPEND TM_APP_SOURCES session/terminal/SessionTerminal.cpp session/terminal/SessionTerminal.h
    session/terminal/TerminalController.cpp session/terminal/TerminalController.h
    session/terminal/TerminalInputRules.cpp session/terminal/TerminalInputRules.h
    session/terminal/TerminalModel.cpp session/terminal/TerminalModel.h
    session/terminal/TerminalRepaintRules.cpp session/terminal/TerminalRepaintRules.h
    session/terminal/TerminalTextRuns.cpp session/terminal/TerminalTextRuns.h
    session/terminal/TerminalView.cpp session/terminal/TerminalView.h)
