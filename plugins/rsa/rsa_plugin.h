// RSA operations for the app on the channel "telmora/rsa".
//
// Methods (arguments are a map of texts; a missing or non-text argument, or a failed operation,
// answers the error code "rsa_error" with the reason; an unknown method answers "not implemented"):
//   "importPkcs12" {container: Base64 PKCS#12 text (line breaks allowed), password}
//                  -> {privateKey, publicKey, certificate}, each PEM text
//   "signPss"      {text, privateKey}
//                  -> Base64 RSA-PSS SHA-256 signature of the UTF-8 text
//   "verifyPss"    {text, signature, publicKey}
//                  -> bool (false also for a signature that is not Base64)
//   "encryptOaep"  {text, publicKey}
//                  -> Base64 cipher text (see rsa_ops.h for the blocks)
//   "decryptOaep"  {cipher, privateKey}
//                  -> the UTF-8 text
#pragma once

#include "telmora/engine.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kRsaPluginName "RsaPlugin"
#define kRsaChannel "telmora/rsa"

void RsaPluginRegisterWithRegistrar(TmPluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
