# Build settings that the app reads from data/settings.json; each can be overridden at run time
# by an environment variable (see app/core/settings/AppSettings.h).
#
# No key container is committed: unless one is named here, the build makes a development container,
# its password and the local test CA under <build>/dev-keys.
set(TM_DEV_KEYS_DIR ${CMAKE_BINARY_DIR}/dev-keys)
if(NOT EXISTS ${TM_DEV_KEYS_DIR}/app_key.p12.b64 OR NOT EXISTS ${TM_DEV_KEYS_DIR}/ca.pem)
    execute_process(
        COMMAND ${CMAKE_SOURCE_DIR}/scripts/make-dev-keys.sh ${TM_DEV_KEYS_DIR}
        RESULT_VARIABLE tm_keys_result)
    if(NOT tm_keys_result EQUAL 0)
        message(FATAL_ERROR "Could not create the development keys in ${TM_DEV_KEYS_DIR}")
    endif()
endif()
file(READ ${TM_DEV_KEYS_DIR}/app_key.password tm_dev_key_password)
string(STRIP "${tm_dev_key_password}" tm_dev_key_password)

set(TM_REST_HOST "localhost:8443" CACHE STRING "REST server host[:port]")
set(TM_SIGNAL_HOST "localhost" CACHE STRING "Signalling server host")
set(TM_SIGNAL_PORT "8086" CACHE STRING "Signalling server port")
set(TM_TRUSTED_CA_FILE "${TM_DEV_KEYS_DIR}/ca.pem" CACHE FILEPATH "Extra trusted CA (local servers)")
set(TM_KEY_CONTAINER_FILE "${TM_DEV_KEYS_DIR}/app_key.p12.b64" CACHE FILEPATH "App key container (Base64 PKCS#12)")
set(TM_KEY_CONTAINER_PASSWORD "${tm_dev_key_password}" CACHE STRING "App key container password")
set(TM_COMPANY_NAME "com.telmora.dorvel")
set(TM_PRODUCT_NAME "telmora_remote")
set(TM_PACKAGE_VERSION "2.0.1+201")
# A reserved name (RFC 2606): the help centre's default address is this site's "/docs".
set(TM_WEB_SITE "https://www.telmora.example")
set(TM_SOCIAL_ACCOUNT "TelmoraRemote")
set(TM_REGISTRATION_NUMBER "ICP备00000000号")

configure_file(${CMAKE_SOURCE_DIR}/cmake/settings.json.in ${TM_BUNDLE_DATA_DIR}/settings.json @ONLY)
