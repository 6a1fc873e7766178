list(APPEND TM_APP_SOURCES
    core/crypto/AppCrypto.cpp core/crypto/AppCrypto.h
    core/crypto/AppKeyPair.h)
