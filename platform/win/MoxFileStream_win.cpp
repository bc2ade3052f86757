// The Windows form of the file stream: the runtime's file stream over the
// file's Windows path.

#include <windows.h>

#include "MoxFileStream.h"

#include "standin/clr/FileSystem.h"

#include "text/win/ucstring_win.h"

#include <exception>

namespace {

// The runtime's message of a failure, or "Unknown error" when it has none.
ucstring failureText(const char* prefix, const std::exception* e)
{
    ucstring message = e ? ucstringFromUTF8CStr(e->what()) : ucstring();
    if (message.empty())
        message = u8text("Unknown error");
    return u8text(prefix) + message;
}

// Runs one runtime call; a failure becomes the text and false.
template <class Call>
bool runtimeCall(const char* prefix, ucstring* error, Call call)
{
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        *error = failureText(prefix, &e);
    } catch (...) {
        *error = failureText(prefix, nullptr);
    }
    return false;
}

}  // namespace

// MoxFileStream's destructor closes what is open.
MoxFileStreamForm::~MoxFileStreamForm() = default;

void MoxFileStreamForm::setFileStream(clr::FileStream* newValue)
{
    _fileStream = newValue;
}

clr::FileStream* MoxFileStreamForm::fileStream() const
{
    return _fileStream;
}

bool MoxFileStreamForm::fileStreamIsNull() const
{
    return _fileStream == nullptr;
}

bool MoxFileStream::formIsOpen() const
{
    return _fileStream != nullptr;
}

ucstring MoxFileStream::formNotOpenText()
{
    return u8text("File Handle is Invalid.");
}

bool MoxFileStream::formOpen(const MoxFileRef& file, MoxFileStreamMode mode, const ucstring* /*forkName*/,
                             std::int64_t* outLength, ucstring* error)
{
    const ucstring path = file.pathAsString(MoxFileRefPathStyleWindows, true);
    clr::String systemPath;
    try {
        // A NUL would cut the path short and open another file.
        if (path.empty() || path.find(L'\0') != ucstring::npos)
            throw std::invalid_argument("path");
        systemPath = ucstringCreateSystemString(path);
    } catch (...) {
        *error = u8text("Could not convert path to System::String");
        return false;
    }
    // Read mode lets others read at the same time; writing modes share nothing.
    const clr::FileAccess access = mode == MoxFileStreamModeRead    ? clr::FileAccess::Read
                                   : mode == MoxFileStreamModeWrite ? clr::FileAccess::Write
                                                                    : clr::FileAccess::ReadWrite;
    const clr::FileShare share = mode == MoxFileStreamModeRead ? clr::FileShare::Read : clr::FileShare::None;
    clr::FileStream* opened = nullptr;
    std::int64_t length = 0;
    const bool ok = runtimeCall("Could not open file; WinError: ", error, [&] {
        opened = new clr::FileStream(systemPath, clr::FileMode::Open, access, share);
        length = opened->Length();
    });
    if (!ok) {
        delete opened;
        return false;
    }
    _fileStream = opened;
    *outLength = length;
    return true;
}

void MoxFileStream::formClose()
{
    delete _fileStream;  // closes the file
    _fileStream = nullptr;
}

bool MoxFileStream::formLength(std::int64_t* outLength, ucstring* error)
{
    return runtimeCall("Could not get File Size; WinError: ", error, [&] { *outLength = _fileStream->Length(); });
}

bool MoxFileStream::formOffset(std::int64_t* outOffset, ucstring* error)
{
    return runtimeCall("Could not get File Pos; WinError: ", error, [&] { *outOffset = _fileStream->Position(); });
}

bool MoxFileStream::formSeek(std::int64_t offset, bool fromEnd, ucstring* error)
{
    return runtimeCall("Could not set File Pos; WinError: ", error,
                       [&] { _fileStream->Seek(offset, fromEnd ? clr::SeekOrigin::End : clr::SeekOrigin::Begin); });
}

bool MoxFileStream::formRead(std::uint8_t* outBytes, int count, int* outRead, ucstring* error)
{
    *outRead = 0;
    return runtimeCall("Could not read from File; WinError: ", error, [&] {
        // The runtime may deliver fewer bytes than asked for before the end.
        while (*outRead < count) {
            const int got = _fileStream->Read(outBytes, *outRead, count - *outRead);
            if (got <= 0)
                break;
            *outRead += got;
        }
    });
}

bool MoxFileStream::formWrite(const std::uint8_t* bytes, int count, int* outWritten, ucstring* error)
{
    *outWritten = 0;
    return runtimeCall("Could not write to File; WinError: ", error, [&] {
        _fileStream->Write(bytes, 0, count);
        *outWritten = count;
    });
}

bool MoxFileStream::formSetLength(std::int64_t length, ucstring* error)
{
    return runtimeCall("Could not set File Size; WinError: ", error, [&] { _fileStream->SetLength(length); });
}
