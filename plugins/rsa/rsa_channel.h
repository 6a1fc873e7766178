// The RSA channel ("telmora/rsa", methods in rsa_plugin.h) on any messenger: the plug-in entry
// point uses it on the engine's messenger, tests put it on a messenger of their own.
#pragma once

namespace telmora {
class Messenger;
}

// Sets the handler of kRsaChannel on the messenger. Every call is answered before the handler
// returns; the work is short (one RSA operation per OAEP block).
void registerRsaChannel(telmora::Messenger& messenger);
