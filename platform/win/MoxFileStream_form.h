// The Windows form of MoxFileStream's members: the runtime's file stream in
// place of a fork, and the calls behind the portable stream, each failing with
// its own text.
#pragma once

#include <cstdint>

#include "MoxFileRef.h"
#include "text/ucstring.h"

namespace clr {
class FileStream;
}

// The style of the file paths that the stream and the string-list files name
// in their texts.
inline constexpr MoxFileRefPathStyle kMoxFileStreamPathStyle = MoxFileRefPathStyleWindows;

class MoxFileStreamForm {
public:
    MoxFileStreamForm() = default;
    MoxFileStreamForm(const MoxFileStreamForm&) = delete;
    MoxFileStreamForm& operator=(const MoxFileStreamForm&) = delete;
    virtual ~MoxFileStreamForm();
    // A plain store; the stream closes and frees what it holds when detached.
    virtual void setFileStream(clr::FileStream* newValue);
    virtual clr::FileStream* fileStream() const;
    bool fileStreamIsNull() const;

protected:
    // Opening the file as an existing one with the mode's access and sharing,
    // and its length; nothing stays open on failure. The fork name is unused.
    bool formOpen(const MoxFileRef& file, MoxFileStreamMode mode, const ucstring* forkName, std::int64_t* outLength,
                  ucstring* error);
    void formClose();
    bool formIsOpen() const;
    static ucstring formNotOpenText();
    bool formLength(std::int64_t* outLength, ucstring* error);
    bool formOffset(std::int64_t* outOffset, ucstring* error);
    // To an offset from the start, or back from the end (offset <= 0).
    bool formSeek(std::int64_t offset, bool fromEnd, ucstring* error);
    bool formRead(std::uint8_t* outBytes, int count, int* outRead, ucstring* error);
    bool formWrite(const std::uint8_t* bytes, int count, int* outWritten, ucstring* error);
    // An offset past the new end moves to it.
    bool formSetLength(std::int64_t length, ucstring* error);

private:
    clr::FileStream* _fileStream = nullptr;
};
