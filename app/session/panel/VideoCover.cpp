/*
 * Works from the layer flags alone and remembers nothing, so callers ask again after a layer
 * changes.
 */
#include "app/session/panel/VideoCover.h"

namespace app {

bool videoCovered(const PanelLayers& layers) {
    return layers.transferList || layers.chat || layers.fileManager;
}

bool videoWanted(const PanelLayers& layers) {
    return layers.videoShown && !videoCovered(layers);
}

}  // namespace app
