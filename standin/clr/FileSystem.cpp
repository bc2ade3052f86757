// File, Directory and their Info classes over the Win32 wide-character calls.
#include <windows.h>

#include "standin/clr/FileSystem.h"
#include "standin/clr/FileSystemInternal.h"
#include "standin/clr/WinError.h"

#include <string>
#include <utility>

namespace clr {

namespace {

// What checkPath() finds wrong with a path. requireUsablePath() turns each reason into its
// exception, while attributesOf() treats them all as "not there".
enum class PathProblem { None, Empty, IllegalCharacters, Unsupported, TooLong };

// The runtime's checks before a path reaches the system: nothing left, a
// control or wildcard character, or a ":" past the drive (a data stream).
PathProblem checkPath(const std::wstring& path)
{
    // Spaces and tabs alone count as empty, and so does a text of no length. A tab beside other
    // characters is caught below as an illegal character.
    if (path.find_first_not_of(L" \t") == std::wstring::npos)
        return PathProblem::Empty;
    if (path.size() >= 32767)
        return PathProblem::TooLong;
    const bool extended = path.rfind(L"\\\\?\\", 0) == 0;
    const std::size_t driveColon = extended ? 5 : 1;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const wchar_t ch = path[i];
        if (ch < 32 || ch == L'"' || ch == L'<' || ch == L'>' || ch == L'|' || ch == L'*' ||
            (ch == L'?' && !(extended && i == 2)))
            return PathProblem::IllegalCharacters;
        // In "C:\a.txt:s" the colon at index 1 passes and the one at index 8 is refused. The scan
        // stops at the first offending character, so that one decides the exception.
        if (ch == L':' && i != driveColon)
            return PathProblem::Unsupported;
    }
    return PathProblem::None;
}

void requireUsablePath(const std::wstring& path)
{
    switch (checkPath(path)) {
    case PathProblem::None: return;
    case PathProblem::Empty: throw ArgumentException("The path is not of a legal form.");
    case PathProblem::IllegalCharacters: throw ArgumentException("Illegal characters in path.");
    case PathProblem::Unsupported: throw NotSupportedException("The given path's format is not supported.");
    case PathProblem::TooLong: throw PathTooLongException("The specified path, file name, or both are too long.");
    }
}

// The missing-file, missing-folder and too-long exceptions derive from IOException, so a handler
// for IOException takes them too. UnauthorizedAccessException does not and needs its own handler.
[[noreturn]] void throwWin32(DWORD code, const std::wstring& path)
{
    const std::string message = winUTF8FromWide(L"'" + path + L"': " + winErrorMessage(code));
    switch (code) {
    case ERROR_FILE_NOT_FOUND: throw FileNotFoundException(message);
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE: throw DirectoryNotFoundException(message);
    case ERROR_ACCESS_DENIED: throw UnauthorizedAccessException(message);
    case ERROR_FILENAME_EXCED_RANGE: throw PathTooLongException(message);
    default: throw IOException(message);
    }
}

// An unusable path gets the same answer as a missing item, which keeps the two Exists() calls from
// throwing.
DWORD attributesOf(const std::wstring& path)
{
    if (checkPath(path) != PathProblem::None)
        return INVALID_FILE_ATTRIBUTES;
    return GetFileAttributesW(path.c_str());
}

DateTime lastWriteTime(const std::wstring& path)
{
    requireUsablePath(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD code = GetLastError();
        // Only a missing item or a missing parent folder gets the fallback date; other failures,
        // such as denied access, throw.
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
            throwWin32(code, path);
        FILETIME epoch{};  // the runtime's answer for a missing item
        return DateTime::FromFileTime(epoch);
    }
    return DateTime::FromFileTime(data.ftLastWriteTime);
}

std::wstring fullPathOf(const std::wstring& path)
{
    // With no buffer the call answers the size including the closing null, and the second call
    // answers the length without it. For "C:\a" that is 5, then 4.
    DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        throwWin32(GetLastError(), path);
    std::wstring full(needed, L'\0');
    DWORD written = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    // An answer as large as the buffer means the path no longer fits, as when the current
    // directory changed between the two calls.
    if (written == 0 || written >= needed)
        throwWin32(written == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE, path);
    full.resize(written);
    return full;
}

// The length of the part that is never created: "C:\" or "\\server\share".
std::size_t rootLength(const std::wstring& full)
{
    if (full.size() >= 3 && full[1] == L':')
        return 3;
    // For "\\srv\share\a" the search finds the end of the server at index 5 and the end of the
    // share at index 11, so the root is "\\srv\share". With no folder after the share, the whole
    // text is the root.
    if (full.rfind(L"\\\\", 0) == 0) {
        std::size_t server = full.find(L'\\', 2);
        if (server == std::wstring::npos)
            return full.size();
        std::size_t share = full.find(L'\\', server + 1);
        return share == std::wstring::npos ? full.size() : share;
    }
    return 0;
}

void createOneFolder(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return;
        // A file of that name is in the way. This code has no case of its own in throwWin32() and
        // becomes a plain IOException.
        throwWin32(ERROR_ALREADY_EXISTS, path);
    }
    if (CreateDirectoryW(path.c_str(), nullptr))
        return;
    // Kept before the next call, which may replace the last error.
    const DWORD code = GetLastError();
    attributes = GetFileAttributesW(path.c_str());
    // Another process may have made it in the meantime.
    if (code == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return;
    throwWin32(code, path);
}

}  // namespace

// The source is left with null, so a handle has one owner and is closed once.
FileStream::FileStream(FileStream&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}

FileStream& FileStream::operator=(FileStream&& other) noexcept
{
    // Without this test a self-assignment would close the handle it is about to keep.
    if (this != &other) {
        Close();
        _handle = std::exchange(other._handle, nullptr);
    }
    return *this;
}

FileStream::~FileStream()
{
    Close();
}

// Setting the handle to null makes a second Close(), or the destructor after it, do nothing.
void FileStream::Close()
{
    if (_handle) {
        CloseHandle(static_cast<HANDLE>(_handle));
        _handle = nullptr;
    }
}

bool File::Exists(const String& path)
{
    const DWORD attributes = attributesOf(path.units());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

FileStream File::Create(const String& path)
{
    return Open(path, FileMode::Create);
}

FileStream File::Open(const String& path, FileMode mode)
{
    const std::wstring& p = path.units();
    requireUsablePath(p);
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
    case FileMode::CreateNew: disposition = CREATE_NEW; break;
    case FileMode::Create: disposition = CREATE_ALWAYS; break;
    case FileMode::Open: disposition = OPEN_EXISTING; break;
    case FileMode::OpenOrCreate: disposition = OPEN_ALWAYS; break;
    }
    // While the stream is open, others may open the file for reading but not for writing. Both
    // access rights are requested in every mode, so a file that may only be read cannot be opened
    // here.
    HANDLE handle = CreateFileW(p.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throwWin32(GetLastError(), p);
    return FileStream(handle);
}

void File::Delete(const String& path)
{
    const std::wstring& p = path.units();
    requireUsablePath(p);
    if (DeleteFileW(p.c_str()))
        return;
    const DWORD code = GetLastError();
    // Only the file itself may be missing. A missing parent folder gives ERROR_PATH_NOT_FOUND and
    // throws DirectoryNotFoundException.
    if (code == ERROR_FILE_NOT_FOUND)
        return;
    throwWin32(code, p);
}

DateTime File::GetLastWriteTime(const String& path)
{
    return lastWriteTime(path.units());
}

bool Directory::Exists(const String& path)
{
    const DWORD attributes = attributesOf(path.units());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

DirectoryInfo Directory::CreateDirectory(const String& path)
{
    const std::wstring& p = path.units();
    requireUsablePath(p);
    // The path is made absolute first, because rootLength() needs to see the drive or share at its
    // start.
    std::wstring full = fullPathOf(p);
    const std::size_t root = rootLength(full);
    // Trailing separators go, so that the last folder is left to the call after the loop. The root
    // keeps its own: "C:\" stays as it is.
    while (full.size() > root && (full.back() == L'\\' || full.back() == L'/'))
        full.pop_back();
    // Outermost first, so that each folder's parent exists when it is made.
    for (std::size_t i = root; i < full.size(); ++i) {
        // For "C:\a\b" the root is 3, the separator at index 4 makes "C:\a", and the call after
        // the loop makes "C:\a\b". The test of the unit before skips the empty name between
        // doubled separators. When a later folder fails, the ones already made stay.
        if (full[i] == L'\\' && i > 0 && full[i - 1] != L'\\')
            createOneFolder(full.substr(0, i));
    }
    if (full.size() > root)
        createOneFolder(full);
    return DirectoryInfo(String(full));
}

DateTime Directory::GetLastWriteTime(const String& path)
{
    return lastWriteTime(path.units());
}

FileInfo::FileInfo(String path) : _path(std::move(path)) {}

DirectoryInfo::DirectoryInfo(String path) : _path(std::move(path)) {}

}  // namespace clr

namespace clr::detail {

// The file stream (FileStream.cpp) checks and fails as the classes above do.
void requireUsablePath(const std::wstring& path)
{
    // The qualifier is needed: a bare name would find this function and call itself without end.
    // The functions it reaches are in an unnamed namespace, so other source files can get at them
    // only through these two.
    clr::requireUsablePath(path);
}

void throwWin32(unsigned long code, const std::wstring& path)
{
    clr::throwWin32(code, path);
}

}  // namespace clr::detail
