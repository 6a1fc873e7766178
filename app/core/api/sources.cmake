list(APPEND TM_APP_SOURCES
    core/api/ApiClient.cpp core/api/ApiClient.h
    core/api/ApiRules.cpp core/api/ApiRules.h
    core/api/Endpoints.cpp core/api/Endpoints.h
    core/api/MultipartBody.cpp core/api/MultipartBody.h
    core/api/RequestLog.cpp core/api/RequestLog.h)
