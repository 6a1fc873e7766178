// What the engine runs: where the app module and its data lie, and the arguments it is given.
#pragma once

#include <string>
#include <vector>

namespace runner {

struct EngineProject {
    std::wstring assets_path;
    std::wstring icu_data_path;
    std::wstring app_module_path;
    std::string entrypoint;  // empty: the app module's default entry point runs
    std::vector<std::string> entrypoint_arguments;  // UTF-8, program path excluded

    bool operator==(const EngineProject&) const = default;
};

// The folder that ships beside the program with the assets folder, the ICU data and the app module.
inline constexpr wchar_t kDataFolder[] = L"data";
// The name of the assets folder inside the data folder.
inline constexpr wchar_t kAssetsFolderName[] = L"assets";

// Paths are the folder text, a backslash and the name; they stay relative (the engine resolves
// them against the program's folder). No entry point, no arguments.
EngineProject MakeEngineProject(const std::wstring& data_folder);

}  // namespace runner
