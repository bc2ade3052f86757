/*
 * Looks up special folders, asking the test source first when one is set and then the shell.
 */
#include "standin/clr/Environment.h"

#include <windows.h>
#include <shlobj.h>

#include <mutex>

namespace clr {

namespace {
std::mutex gSourceMutex;
Environment::FolderSource gSource;
}  // namespace

void Environment::setFolderSourceForTesting(FolderSource source)
{
    std::lock_guard<std::mutex> guard(gSourceMutex);
    gSource = std::move(source);
}

String Environment::GetFolderPath(SpecialFolder folder)
{
    FolderSource source;
    {
        std::lock_guard<std::mutex> guard(gSourceMutex);
        source = gSource;
    }
    String answer;
    // A source that returns false leaves the folder to the shell, so a test can replace just some
    // of them.
    if (source && source(folder, &answer))
        return answer;

    // A folder the shell cannot supply comes back as an empty string, not an exception.
    wchar_t path[MAX_PATH] = {0};
    // The runtime's numbers are the shell's CSIDL values.
    if (SHGetFolderPathW(nullptr, static_cast<int>(folder), nullptr, SHGFP_TYPE_CURRENT, path) != S_OK)
        return String();
    return String(std::wstring(path));
}

}  // namespace clr
