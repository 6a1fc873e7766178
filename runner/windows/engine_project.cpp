/*
 * Joins a folder with three fixed names: L"data" gives data\assets, data\icudtl.dat and
 * data\app.so.
 */
#include "runner/windows/engine_project.h"

namespace runner {

EngineProject MakeEngineProject(const std::wstring& data_folder) {
    EngineProject project;
    project.assets_path = data_folder + L"\\" + kAssetsFolderName;
    project.icu_data_path = data_folder + L"\\icudtl.dat";
    project.app_module_path = data_folder + L"\\app.so";
    return project;
}

}  // namespace runner
