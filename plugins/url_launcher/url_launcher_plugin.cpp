/*
 * Connects the URL launching channel to the desktop's opener. The handler takes the URL text from
 * the call, lets launchCommandFor accept or refuse it, and starts the resulting command as a
 * detached process, answering with a bool.
 */
#include "plugins/url_launcher/url_launcher_plugin.h"

#include <QProcess>
#include <QStandardPaths>

#include "plugins/url_launcher/url_launch_command.h"
#include "plugins/url_launcher/url_launcher_channel.h"
#include "telmora/engine_context.h"
#include "telmora/messenger.h"

namespace urllauncher {

void registerChannel(telmora::Messenger& messenger) {
    messenger.setMethodHandler(
        kUrlLauncherChannel, [](const telmora::MethodCall& call, const telmora::Reply& reply) {
            if (call.method != QLatin1String("launch")) {
                reply(telmora::MethodResult::notImplemented());
                return;
            }
            const QVariant url = call.argument(QStringLiteral("url"));
            // A missing or non-text URL is answered with false, not with an error.
            if (url.typeId() != QMetaType::QString) {
                reply.success(false);
                return;
            }
            // findExecutable gives an empty path when the opener is not installed, which
            // launchCommandFor turns into no command; the && below then keeps the empty optional
            // from being dereferenced.
            const std::optional<LaunchCommand> command = launchCommandFor(
                url.toString(), QStandardPaths::findExecutable(QStringLiteral("xdg-open")));
            // Started on its own, never through a shell: the URL reaches the opener as it is.
            reply.success(command.has_value() &&
                          QProcess::startDetached(command->program, command->arguments));
        });
}

}  // namespace urllauncher

extern "C" void UrlLauncherPluginRegisterWithRegistrar(TmPluginRegistrarRef ref) {
    telmora::PluginRegistrar* registrar = telmora::registrarFromRef(ref);
    urllauncher::registerChannel(*registrar->messenger());
}
