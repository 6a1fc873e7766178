// Whether the control panel's video is seen at all: the layers above it that are opaque and fill
// the whole page hide it, and a hidden video is neither converted nor drawn. The terminal's
// background lets the video show through, and the permission panel is a card in the middle, so
// neither hides it.
#pragma once

namespace app {

struct PanelLayers {
    bool videoShown = false;
    bool transferList = false;
    bool chat = false;
    bool terminal = false;
    bool fileManager = false;
    bool permissions = false;
};

// Some shown layer hides the whole video.
bool videoCovered(const PanelLayers& layers);
// The video layer is on and nothing hides it.
bool videoWanted(const PanelLayers& layers);

}  // namespace app
