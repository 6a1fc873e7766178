#pragma once

class QWindow;
namespace telmora {
class Messenger;
}

namespace fileselector {

// Answers the file selection channel; the dialog stays above parent while it is open (parent may
// be null or go away first).
void registerChannel(telmora::Messenger& messenger, QWindow* parent);

}  // namespace fileselector
