// The reading, writing and positioning half of the runtime's FileStream, over
// a Win32 file handle.
#include <windows.h>

#include "standin/clr/FileSystem.h"
#include "standin/clr/FileSystemInternal.h"
#include "standin/clr/WinError.h"

#include <climits>

namespace clr {

namespace {

// The stream does not keep its path, so these messages hold just the code and the system's text.
// Call it straight after the failed call, since another Win32 call in between may replace the last
// error.
[[noreturn]] void throwLastError()
{
    throw IOException(winUTF8FromWide(winErrorMessage(GetLastError())));
}

// A null handle marks a closed or moved-from stream. The check comes before the handle reaches
// Win32.
HANDLE requireOpen(void* handle)
{
    if (!handle)
        throw ObjectDisposedException("Cannot access a closed file.");
    return static_cast<HANDLE>(handle);
}

// Answers the resulting position, counted from the start of the file. A distance of 0 from
// FILE_CURRENT moves nothing, which is how Position() reads the place.
LONGLONG moveBy(HANDLE handle, LONGLONG distance, DWORD method)
{
    LARGE_INTEGER move, at;
    move.QuadPart = distance;
    if (!SetFilePointerEx(handle, move, &at, method))
        throwLastError();
    return at.QuadPart;
}

}  // namespace

FileStream::FileStream(const String& path, FileMode mode, FileAccess access, FileShare share)
{
    const std::wstring& p = path.units();
    detail::requireUsablePath(p);
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
    case FileMode::CreateNew: disposition = CREATE_NEW; break;
    case FileMode::Create: disposition = CREATE_ALWAYS; break;
    case FileMode::Open: disposition = OPEN_EXISTING; break;
    case FileMode::OpenOrCreate: disposition = OPEN_ALWAYS; break;
    }
    DWORD desired = 0;
    if (access == FileAccess::Read || access == FileAccess::ReadWrite)
        desired |= GENERIC_READ;
    if (access == FileAccess::Write || access == FileAccess::ReadWrite)
        desired |= GENERIC_WRITE;
    // FileShare::None leaves this 0, and then the file cannot be opened again until this handle is
    // closed.
    DWORD shared = 0;
    if (share == FileShare::Read || share == FileShare::ReadWrite)
        shared |= FILE_SHARE_READ;
    if (share == FileShare::Write || share == FileShare::ReadWrite)
        shared |= FILE_SHARE_WRITE;
    HANDLE handle = CreateFileW(p.c_str(), desired, shared, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null. That value must not reach
    // _handle, where requireOpen() would take it for an open file.
    if (handle == INVALID_HANDLE_VALUE)
        detail::throwWin32(GetLastError(), p);
    _handle = handle;
}

std::int64_t FileStream::Length() const
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(requireOpen(_handle), &size))
        throwLastError();
    return size.QuadPart;
}

std::int64_t FileStream::Position() const
{
    return moveBy(requireOpen(_handle), 0, FILE_CURRENT);
}

void FileStream::SetPosition(std::int64_t value)
{
    if (value < 0)
        throw IOException("An attempt was made to move the position before the beginning of the stream.");
    moveBy(requireOpen(_handle), value, FILE_BEGIN);
}

std::int64_t FileStream::Seek(std::int64_t offset, SeekOrigin origin)
{
    HANDLE handle = requireOpen(_handle);
    std::int64_t base = 0;
    if (origin == SeekOrigin::Current)
        base = Position();
    else if (origin == SeekOrigin::End)
        base = Length();
    // The base is not negative, so only a positive offset can overflow, and the test subtracts
    // instead of adding to stay in range. With a length of 10, -3 from End goes to 7, while -11
    // gives -1 and throws with the position unmoved.
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset))
        throw IOException("An attempt was made to move the position before the beginning of the stream.");
    return moveBy(handle, base + offset, FILE_BEGIN);
}

int FileStream::Read(std::uint8_t* buffer, int offset, int count)
{
    HANDLE handle = requireOpen(_handle);
    if (!buffer || offset < 0 || count < 0)
        throw std::invalid_argument("Invalid buffer, offset or count.");
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with 0 bytes. A count of 0 gives the same answer
    // without asking the system.
    if (count > 0 && !ReadFile(handle, buffer + offset, static_cast<DWORD>(count), &got, nullptr))
        throwLastError();
    return static_cast<int>(got);
}

void FileStream::Write(const std::uint8_t* buffer, int offset, int count)
{
    HANDLE handle = requireOpen(_handle);
    if (!buffer || offset < 0 || count < 0)
        throw std::invalid_argument("Invalid buffer, offset or count.");
    int done = 0;
    while (done < count) {
        DWORD put = 0;
        if (!WriteFile(handle, buffer + offset + done, static_cast<DWORD>(count - done), &put, nullptr))
            throwLastError();
        // A call that succeeds but takes no bytes would keep this loop running forever, so it
        // counts as a write fault.
        if (put == 0)
            throw IOException(winUTF8FromWide(winErrorMessage(ERROR_WRITE_FAULT)));
        done += static_cast<int>(put);
    }
}

void FileStream::SetLength(std::int64_t value)
{
    HANDLE handle = requireOpen(_handle);
    if (value < 0)
        throw std::invalid_argument("The length must not be negative.");
    const std::int64_t at = Position();
    // SetEndOfFile cuts or extends the file at the current position, so the pointer has to stand
    // at the new end first.
    moveBy(handle, value, FILE_BEGIN);
    if (!SetEndOfFile(handle)) {
        // Moving back may overwrite the last error, so the code is kept and set again for
        // throwLastError() to read.
        const DWORD code = GetLastError();
        moveBy(handle, at, FILE_BEGIN);
        SetLastError(code);
        throwLastError();
    }
    // Position 100 with a new length of 40 ends at 40; position 10 stays at 10.
    moveBy(handle, at < value ? at : value, FILE_BEGIN);
}

}  // namespace clr
