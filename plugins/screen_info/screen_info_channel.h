#pragma once

#include <QVariantMap>

class QScreen;
namespace telmora {
class Messenger;
}

namespace screeninfo {

// The display map of a screen (see screen_info_plugin.h).
QVariantMap displayMap(const QScreen& screen);
// Answers the screen-information channel.
void registerChannel(telmora::Messenger& messenger);

}  // namespace screeninfo
