# The reader that turns fields into Qt values belongs to the app module; the Qt-free bounded
# parser is the library in CMakeLists.txt.
list(APPEND TM_APP_SOURCES
    core/json/Json.h
    core/json/JsonFields.cpp core/json/JsonFields.h
    core/json/JsonReads.cpp core/json/JsonReads.h)
