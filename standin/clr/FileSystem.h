// The managed runtime's file-system classes as the Windows form uses them:
// File, Directory, FileInfo, DirectoryInfo and a bare FileStream, over Win32.
// As in the runtime, the existence tests never throw (an unusable path is
// simply not there) and every other call throws on failure; the message names
// the path and the Win32 error (WinError.h).
#pragma once

#include "standin/clr/ClrString.h"
#include "standin/clr/DateTime.h"
#include "standin/clr/DriveInfo.h"  // clr::IOException, shared with the drive list

#include <cstdint>
#include <stdexcept>

// <windows.h> maps CreateDirectory to its A/W forms; the runtime's name wins here.
// Include <windows.h> before this header.
#ifdef CreateDirectory
#undef CreateDirectory
#endif

namespace clr {

// A call on a stream that has been closed.
class ObjectDisposedException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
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
enum class FileAccess { Read = 1, Write = 2, ReadWrite = 3 };
enum class FileShare { None = 0, Read = 1, Write = 2, ReadWrite = 3 };
enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

// An open file; closed by Close() or when destroyed. The calls after the
// constructor throw IOException (ObjectDisposedException once closed), as the
// runtime's stream does; reads and writes go straight to the file.
class FileStream {
public:
    FileStream(const String& path, FileMode mode, FileAccess access, FileShare share);
    FileStream(FileStream&& other) noexcept;
    FileStream& operator=(FileStream&& other) noexcept;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    ~FileStream();

    void Close();
    void* handle() const { return _handle; }

    std::int64_t Length() const;
    std::int64_t Position() const;
    void SetPosition(std::int64_t value);
    // Answers the new position; one before the start is an IOException.
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin);
    // Up to count bytes into buffer[offset...]; 0 at the end.
    int Read(std::uint8_t* buffer, int offset, int count);
    void Write(const std::uint8_t* buffer, int offset, int count);
    // A position past the new end moves to it.
    void SetLength(std::int64_t value);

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
