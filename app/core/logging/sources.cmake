list(APPEND TM_APP_SOURCES
    core/logging/AppLog.cpp core/logging/AppLog.h
    core/logging/DailyFileLogOutput.cpp core/logging/DailyFileLogOutput.h
    core/logging/DateParsing.cpp core/logging/DateParsing.h
    core/logging/LogCleanup.cpp core/logging/LogCleanup.h
    core/logging/LogDirectory.cpp core/logging/LogDirectory.h
    core/logging/LogLevel.cpp core/logging/LogLevel.h
    core/logging/Redaction.cpp core/logging/Redaction.h)
