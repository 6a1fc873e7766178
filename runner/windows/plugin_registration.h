#pragma once

#include "telmora/engine.h"

namespace runner {

// Registers the seven native plug-ins on the running engine, always in the same order.
void RegisterNativePlugins(TmEngineRef engine);

}  // namespace runner
