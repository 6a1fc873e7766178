#pragma once

class QQuickWindow;
namespace telmora {
class Messenger;
}

namespace windowmanager {

// Answers the window-management channel for the given window.
void registerChannel(telmora::Messenger& messenger, QQuickWindow* window);

}  // namespace windowmanager
