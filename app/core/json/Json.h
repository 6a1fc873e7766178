// The app's one JSON type. Objects keep their keys in the order they were set: signatures and
// stored records depend on that order.
#pragma once

#include <nlohmann/json.hpp>

namespace app {

using Json = nlohmann::ordered_json;

}  // namespace app
