// The macOS form of MoxFileStream's members: the number of the open fork, and
// the fork calls behind the portable stream, each failing with its own text.
#pragma once

#include <cstdint>

#include "MoxFileRef.h"
#include "text/ucstring.h"


// The style of the file paths that the stream and the string-list files name
// in their texts.
inline constexpr MoxFileRefPathStyle kMoxFileStreamPathStyle = MoxFileRefPathStylePOSIX;

class MoxFileStreamForm {
public:
    MoxFileStreamForm() = default;
    MoxFileStreamForm(const MoxFileStreamForm&) = delete;
    MoxFileStreamForm& operator=(const MoxFileStreamForm&) = delete;
    virtual ~MoxFileStreamForm();
    virtual void setForkRefNum(int newValue);
    virtual int forkRefNum() const;

protected:
    // Native reference, fork name, opening with the mode's permission and the
    // fork's length, as attaching needs them; nothing stays open on failure.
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
    int _forkRefNum = -1;
};
