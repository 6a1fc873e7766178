list(APPEND TM_APP_SOURCES
    session/crypto/AppCrypto.cpp session/crypto/AppCrypto.h
    session/crypto/AppKeyPair.h
    session/crypto/DeviceConfigStore.cpp session/crypto/DeviceConfigStore.h)
