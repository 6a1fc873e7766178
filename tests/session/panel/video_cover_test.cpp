// Which layers hide the control panel's video, as a table.
#include <gtest/gtest.h>

#include "app/session/panel/VideoCover.h"

namespace {

using app::PanelLayers;

struct CoverCase {
    const char* name;
    PanelLayers layers;
    bool covered;
    bool wanted;
};

TEST(VideoCoverTest, OpaqueFullPageLayersHideTheVideo) {
    const CoverCase cases[] = {
        {"nothing shown", {}, false, false},
        {"video alone", {.videoShown = true}, false, true},
        {"file manager over it", {.videoShown = true, .fileManager = true}, true, false},
        {"chat over it", {.videoShown = true, .chat = true}, true, false},
        {"transfer list over it", {.videoShown = true, .transferList = true}, true, false},
        // See-through terminal and a card in the middle: the video still shows around them.
        {"terminal over it", {.videoShown = true, .terminal = true}, false, true},
        {"permission card over it", {.videoShown = true, .permissions = true}, false, true},
        {"terminal and chat", {.videoShown = true, .chat = true, .terminal = true}, true, false},
        {"file manager, video off", {.fileManager = true}, true, false},
    };
    for (const CoverCase& c : cases) {
        EXPECT_EQ(app::videoCovered(c.layers), c.covered) << c.name;
        EXPECT_EQ(app::videoWanted(c.layers), c.wanted) << c.name;
    }
}

}  // namespace
