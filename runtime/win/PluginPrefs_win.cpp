// The Windows form's share of the preferences: the folder sits two levels
// above the host's executable (four inside the publishing engine), lines end
// in CR LF, and the file keeps the folder's access rules and is moved into
// place in one step, once no other process is reading it.
#include "PluginPrefs.h"

#include <windows.h>

#include <string>

#include "text/StringUtils.h"

namespace {

// How long a replace waits for readers of the file: up to about a second.
constexpr int kReplaceAttempts = 100;
constexpr DWORD kReplaceRetryMilliseconds = 10;

std::wstring nativePath(const MoxFileRef& file)
{
    return file.pathAsString(MoxFileRefPathStyleWindows, true);
}

ucstring winError(const char* what, const std::wstring& path, DWORD error)
{
    return ucstringFromUTF8CStr(what) + path + ucstringFromUTF8CStr("; WinError: ") +
           ucstringFromUTF8String(stringFromInteger(static_cast<int64_t>(error)));
}

}  // namespace

void pluginPrefsDropHostLevels(ucstringlist* ioItems)
{
    for (int i = 0; i < 2 && !ioItems->empty(); ++i)
        ioItems->pop_back();
    if (!ioItems->empty() && ioItems->back() == ucstringFromUTF8CStr("publishing-engine"))
        for (int i = 0; i < 2 && !ioItems->empty(); ++i)
            ioItems->pop_back();
}

StringLineEndingType pluginPrefsLineEnding()
{
    return StringLineEndingTypeCRLF;
}

ucstring pluginPrefsCreatePrivateFile(const MoxFileRef& file)
{
    const std::wstring path = nativePath(file);
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return winError("Could not create file: ", path, GetLastError());
    CloseHandle(handle);
    return ucstring();
}

ucstring pluginPrefsReplaceFile(const MoxFileRef& temp, const MoxFileRef& target)
{
    const std::wstring from = nativePath(temp);
    const std::wstring to = nativePath(target);
    HANDLE handle = CreateFileW(from.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return winError("Could not open file: ", from, GetLastError());
    const BOOL flushed = FlushFileBuffers(handle);
    const DWORD flushError = GetLastError();
    CloseHandle(handle);
    if (!flushed)
        return winError("Could not flush file: ", from, flushError);
    // A load in another process holds the file open for a moment, without
    // letting it be replaced meanwhile: such a refusal is tried again for a
    // while before the save gives up.
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < kReplaceAttempts; ++attempt) {
        if (attempt > 0)
            Sleep(kReplaceRetryMilliseconds);
        if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return ucstring();
        error = GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)
            break;
    }
    return winError("Could not replace file: ", to, error);
}
