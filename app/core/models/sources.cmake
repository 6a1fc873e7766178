list(APPEND TM_APP_SOURCES
    core/models/RecordFields.h
    core/models/Envelope.h
    core/models/AccountModels.cpp
    core/models/AccountModels.h
    core/models/DeviceModels.h
    core/models/RecordModels.h)
