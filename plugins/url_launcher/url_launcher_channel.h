#pragma once

namespace telmora {
class Messenger;
}

namespace urllauncher {

// Answers the URL launching channel with the opener found on PATH at each call.
void registerChannel(telmora::Messenger& messenger);

}  // namespace urllauncher
