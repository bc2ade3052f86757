// The managed runtime's file-system classes as the Windows form uses them:
// File, Directory, FileInfo, DirectoryInfo and a bare FileStream, over Win32.
// As in the runtime, the existence tests never throw (an unusable path is
// simply not there) and every other call throws on failure; the message names
// the path and the Win32 error (WinError.h).
#pragma once

#include "standin/clr/ClrString.h"
#include "standin/clr/DateTime.h"
#include "standin/clr/DriveInfo.h"  // clr::IOException, shared with the drive list

#include <stdexcept>

// <windows.h> maps CreateDirectory to its A/W forms; the runtime's name wins here.
// Include <windows.h> before this header.
#ifdef CreateDirectory
#undef CreateDirectory
#endif

namespace clr {

class FileNotFoundException : public IOException {
public:
    using IOException::IOException;
};
class DirectoryNotFoundException : public IOException {
public:
    using IOException::IOException;
};
class PathTooLongException : public IOException {
public:
    using IOException::IOException;
};
class UnauthorizedAccessException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A path whose form Windows does not take as a file name (a ":" past the
// drive, which would name an alternate data stream).
class NotSupportedException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class FileMode { CreateNew = 1, Create = 2, Open = 3, OpenOrCreate = 4 };

// An open file; closed by Close() or when destroyed. Reading and writing come
// with the buffered file stream.
class FileStream {
public:
    FileStream(FileStream&& other) noexcept;
    FileStream& operator=(FileStream&& other) noexcept;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    ~FileStream();

    void Close();
    void* handle() const { return _handle; }

private:
    friend class File;
    explicit FileStream(void* handle) : _handle(handle) {}
    void* _handle = nullptr;
};

class File {
public:
    // A file (not a folder) is there.
    static bool Exists(const String& path);
    // Creates the file, or empties an existing one, as the runtime does.
    static FileStream Create(const String& path);
    // CreateNew fails (IOException) when the item exists, and never touches it.
    static FileStream Open(const String& path, FileMode mode);
    // A missing file is not an error; a folder is (UnauthorizedAccessException).
    static void Delete(const String& path);
    // Local time; a missing item gives 1601-01-01 00:00 UTC in local time.
    static DateTime GetLastWriteTime(const String& path);
};

class DirectoryInfo;

class Directory {
public:
    static bool Exists(const String& path);
    // Creates the folder and every missing folder above it; an existing folder
    // is not an error, a file in the way is (IOException).
    static DirectoryInfo CreateDirectory(const String& path);
    static DateTime GetLastWriteTime(const String& path);
};

class FileInfo {
public:
    explicit FileInfo(String path);
    const String& FullName() const { return _path; }
    bool Exists() const { return File::Exists(_path); }
    DateTime LastWriteTime() const { return File::GetLastWriteTime(_path); }

private:
    String _path;
};

class DirectoryInfo {
public:
    explicit DirectoryInfo(String path);
    const String& FullName() const { return _path; }
    bool Exists() const { return Directory::Exists(_path); }
    DateTime LastWriteTime() const { return Directory::GetLastWriteTime(_path); }

private:
    String _path;
};

}  // namespace clr
