/*
 * Copies the plug-in library into a chosen folder and loads it from there, holding one module
 * handle at a time.
 */
#include <windows.h>

#include "../DebugLogTestSupport.h"

namespace debuglogtest {

namespace {
HMODULE gPlugin = nullptr;
}

void placePluginIn(const std::filesystem::path& folder)
{
    // Windows does not let a loaded library be overwritten, so the earlier copy is unloaded before
    // the new one is written.
    removePlugin();
    wchar_t exe[MAX_PATH + 1] = {0};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::filesystem::create_directories(folder);
    const std::filesystem::path library = folder / "Mox_Sorvane_WIN.fmx64";
    std::filesystem::copy_file(std::filesystem::path(exe).parent_path() / "FMWrapper.dll", library,
                               std::filesystem::copy_options::overwrite_existing);
    gPlugin = LoadLibraryW(library.c_str());
}

void removePlugin()
{
    if (gPlugin != nullptr)
        FreeLibrary(gPlugin);
    gPlugin = nullptr;
}

std::string lineEnd()
{
    return "\r\n";
}

void setTemporaryRoot(const std::filesystem::path&) {}

}  // namespace debuglogtest
