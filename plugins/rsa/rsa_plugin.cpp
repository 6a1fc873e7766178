/*
 * Hooks the RSA channel to the engine's messenger, and registers nothing when the registrar or its
 * messenger is null.
 */
#include "plugins/rsa/rsa_plugin.h"

#include "plugins/rsa/rsa_channel.h"
#include "telmora/engine_context.h"

void RsaPluginRegisterWithRegistrar(TmPluginRegistrarRef registrar) {
    telmora::PluginRegistrar* plugin = telmora::registrarFromRef(registrar);
    if (plugin == nullptr || plugin->messenger() == nullptr) {
        return;
    }
    registerRsaChannel(*plugin->messenger());
}
