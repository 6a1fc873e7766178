list(APPEND TM_APP_SOURCES
    core/platform/AppPaths.cpp core/platform/AppPaths.h
    core/platform/BackgroundWork.h
    core/platform/ChannelCall.cpp core/platform/ChannelCall.h
    core/platform/FilePicker.cpp core/platform/FilePicker.h
    core/platform/JsonVariant.cpp core/platform/JsonVariant.h
    core/platform/OpenWebAddress.cpp core/platform/OpenWebAddress.h
    core/platform/OpenWithSystem.cpp core/platform/OpenWithSystem.h)
