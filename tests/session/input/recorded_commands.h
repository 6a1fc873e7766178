// Short forms of the commands an input test recorded: the masks of the mouse commands, and each
// key as its name with "+" for down and "-" for up.
#pragma once

#include <string>
#include <vector>

#include "app/core/prefs/PrefsHelper.h"

namespace tmtest {

inline std::vector<int> masksOf(const std::vector<app::Json>& mouse) {
    std::vector<int> list;
    for (const app::Json& command : mouse) {
        list.push_back(command["mask"].get<int>());
    }
    return list;
}

inline std::vector<std::string> keyTextsOf(const std::vector<app::Json>& keys) {
    std::vector<std::string> list;
    for (const app::Json& key : keys) {
        list.push_back(key["LogicalKey"].is_null() ? "null" : key["LogicalKey"].get<std::string>());
        list.back() += key["Type"] == "down" ? "+" : "-";
    }
    return list;
}

}  // namespace tmtest
