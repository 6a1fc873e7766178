#pragma once

#include "telmora/engine.h"

namespace runner {

// Registers the native plug-ins, always in the same order.
void registerNativePlugins(TmEngineRef engine);

}  // namespace runner
