// The Windows form finds the host application and the plug-in as module
// files of the process.
#include <windows.h>

#include "PluginLocations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

MoxFileRef nativeRef(const fs::path& path)
{
    const std::u8string u8 = path.lexically_normal().make_preferred().u8string();
    MoxFileRef ref;
    EXPECT_TRUE(ref.parsePath(ucstringFromUTF8String(std::string(u8.begin(), u8.end()), false)));
    return ref;
}

fs::path executablePath()
{
    wchar_t buffer[MAX_PATH + 1] = {0};
    GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return fs::path(buffer);
}

TEST(WinPluginLocationsTest, HostApplicationIsTheExecutableFile)
{
    MoxFileRef ref;
    ASSERT_TRUE(fmAppLocation(&ref));
    EXPECT_EQ(ref.pathList(), nativeRef(executablePath()).pathList());
}

TEST(WinPluginLocationsTest, PluginIsItsLibraryAndNotTheHostWithoutIt)
{
    // Not loaded: no answer (the executable is not the plug-in).
    MoxFileRef ref;
    EXPECT_FALSE(pluginLocation(&ref));
    EXPECT_FALSE(ref.defined());

    // Any library loaded under the plug-in's file name is found as the plug-in.
    std::random_device random;
    const fs::path folder = fs::temp_directory_path() / ("moxplugin-" + std::to_string(random()));
    fs::create_directories(folder);
    const fs::path library = folder / "Mox_Sorvane_WIN.fmx64";
    fs::copy_file(executablePath().parent_path() / "FMWrapper.dll", library);
    HMODULE module = LoadLibraryW(library.c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_TRUE(pluginLocation(&ref));
    EXPECT_EQ(ref.pathList(), nativeRef(library).pathList());
    FreeLibrary(module);
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace
