/*
 * Finds the temporary folder and lists a folder's entries through Win32. GetFileSystemInfos turns
 * the folder's path into a wildcard pattern, walks the matches and collects a name and full path
 * for each. When the search fails, throwListing picks the exception type from the Win32 code.
 */
#include <windows.h>

#include "standin/clr/DirectoryListing.h"

#include "standin/clr/WinError.h"

namespace clr {

namespace {

[[noreturn]] void throwListing(DWORD code, const std::wstring& path)
{
    const std::string message = winUTF8FromWide(L"'" + path + L"': " + winErrorMessage(code));
    if (code == ERROR_PATH_NOT_FOUND || code == ERROR_FILE_NOT_FOUND || code == ERROR_INVALID_DRIVE ||
        code == ERROR_DIRECTORY)
        throw DirectoryNotFoundException(message);
    throw IOException(message);
}

}  // namespace

String Path::GetTempPath()
{
    wchar_t buffer[MAX_PATH + 2] = {0};
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    // A result beyond the buffer's size is the length needed, not the length written, so it must
    // be refused before the string is built from it.
    if (length == 0 || length > MAX_PATH + 1)
        throw IOException(winUTF8FromWide(L"GetTempPath: " + winErrorMessage(GetLastError())));
    return String(std::wstring(buffer, length));
}

std::vector<FileSystemInfo> GetFileSystemInfos(const DirectoryInfo& directory)
{
    std::wstring folder = directory.FullName().units();
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/'))
        folder.pop_back();
    std::wstring pattern = folder;
    if (pattern.empty() || pattern.back() != L'\\')
        pattern += L'\\';
    const std::wstring prefix = pattern;
    pattern += L'*';

    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // A folder without entries has none to find; anything else is a failure.
        if (code == ERROR_FILE_NOT_FOUND && GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES)
            return {};
        throwListing(code, folder);
    }
    std::vector<FileSystemInfo> entries;
    // Building the strings or growing the list can throw, and the search handle must still be
    // closed.
    try {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            entries.push_back(FileSystemInfo{String(name), String(prefix + name)});
        } while (FindNextFileW(search, &found));
    } catch (...) {
        FindClose(search);
        throw;
    }
    // The loop ends on failure as well as at the end of the folder. The code is read before
    // FindClose can change it, and only ERROR_NO_MORE_FILES means the list is complete.
    const DWORD code = GetLastError();
    FindClose(search);
    if (code != ERROR_NO_MORE_FILES)
        throwListing(code, folder);
    return entries;
}

}  // namespace clr
