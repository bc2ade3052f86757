// The macOS form of the file stream: one fork of the file, through the Carbon
// fork calls.

#include "MoxFileStream.h"

#include "standin/apple/CarbonForks.h"

#include <algorithm>

namespace {

ucstring withCode(const char* text, OSErr code)
{
    return u8text(text) + MoxFileRef::ucstringFromMacError(code);
}

bool sameText(const ucstring& text, const char* ascii)
{
    return text == u8text(ascii);
}

}  // namespace

// MoxFileStream's destructor closes what is open.
MoxFileStreamForm::~MoxFileStreamForm() = default;

// Only stores the number: a fork held before is not closed, and the new one is from then on closed
// by formClose.
void MoxFileStreamForm::setForkRefNum(int newValue)
{
    _forkRefNum = newValue;
}

int MoxFileStreamForm::forkRefNum() const
{
    return _forkRefNum;
}

bool MoxFileStream::formIsOpen() const
{
    // The value -1 marks "no fork" throughout; the member starts with it and formClose restores
    // it.
    return _forkRefNum != -1;
}

ucstring MoxFileStream::formNotOpenText()
{
    return u8text("File Fork is not open.");
}

// Opens one fork and reports its length. The member and the length are written only after every
// step has succeeded, so a failure leaves both as they were and puts the reason in the error text.
// A fork already held is not closed here, so the caller must close it first.
bool MoxFileStream::formOpen(const MoxFileRef& file, MoxFileStreamMode mode, const ucstring* forkName,
                             std::int64_t* outLength, ucstring* error)
{
    FSRef ref;
    if (!file.pathAsFSRef(&ref, true)) {
        *error = u8text("Could not get an FSRef.");
        return false;
    }

    HFSUniStr255 name;
    name.length = 0;
    // The two names compared here are the program's own keywords, replaced by the names the system
    // gives for these forks. A null name means the data fork.
    if (!forkName || sameText(*forkName, "MoxFileStreamDataFork")) {
        const OSErr err = FSGetDataForkName(&name);
        if (err != noErr) {
            *error = withCode("Could not get Data Fork Name; MacError: ", err);
            return false;
        }
    } else if (sameText(*forkName, "MoxFileStreamResourceFork")) {
        const OSErr err = FSGetResourceForkName(&name);
        if (err != noErr) {
            *error = withCode("Could not get Resource Fork Name; MacError: ", err);
            return false;
        }
    } else {
        // HFSUniStr255 has room for 255 units, so a longer name is cut: 300 characters become 255.
        // The limit also keeps the cast to 16 bits from losing anything.
        name.length = static_cast<UInt16>(std::min<std::size_t>(forkName->size(), 255));
        for (UInt16 i = 0; i < name.length; ++i)
            name.unicode[i] = static_cast<UniChar>((*forkName)[i]);
    }

    // Any mode other than plain reading or plain writing opens the fork for both.
    const SInt8 permission = mode == MoxFileStreamModeRead    ? fsRdPerm
                             : mode == MoxFileStreamModeWrite ? fsWrPerm
                                                              : fsRdWrPerm;
    FSIORefNum refNum = -1;
    OSErr err = FSOpenFork(&ref, name.length, name.unicode, permission, &refNum);
    if (err != noErr) {
        *error = withCode("Could not open file; MacError: ", err);
        return false;
    }
    SInt64 length = 0;
    err = FSGetForkSize(refNum, &length);
    if (err != noErr) {
        // The member does not hold this fork yet, so formClose could not reach it; without this
        // call it would stay open.
        FSCloseFork(refNum);
        *error = withCode("Could not get File Size; MacError: ", err);
        return false;
    }
    _forkRefNum = refNum;
    *outLength = length;
    return true;
}

void MoxFileStream::formClose()
{
    // The test makes a second close do nothing, and resetting the member keeps the old number from
    // being used again.
    if (_forkRefNum != -1)
        FSCloseFork(_forkRefNum);
    _forkRefNum = -1;
}

bool MoxFileStream::formLength(std::int64_t* outLength, ucstring* error)
{
    SInt64 length = 0;
    // Like the other primitives below, this passes the member on without checking it, so the
    // caller must make sure that a fork is open. The output is left untouched on failure.
    const OSErr err = FSGetForkSize(_forkRefNum, &length);
    if (err != noErr) {
        *error = withCode("Could not get File Size; MacError:", err);
        return false;
    }
    *outLength = length;
    return true;
}

bool MoxFileStream::formOffset(std::int64_t* outOffset, ucstring* error)
{
    SInt64 offset = 0;
    const OSErr err = FSGetForkPosition(_forkRefNum, &offset);
    if (err != noErr) {
        *error = withCode("Could not get File Pos; MacError:", err);
        return false;
    }
    *outOffset = offset;
    return true;
}

bool MoxFileStream::formSeek(std::int64_t offset, bool fromEnd, ucstring* error)
{
    // The offset counts from the chosen base: with fromEnd, -10 means ten bytes before the logical
    // end, and without it the offset is the absolute position.
    const OSErr err = FSSetForkPosition(_forkRefNum, fromEnd ? fsFromLEOF : fsFromStart, offset);
    if (err != noErr) {
        *error = withCode("Could not set File Pos; MacError: ", err);
        return false;
    }
    return true;
}

// Reads at the fork's current position and advances it. The byte count is set even when the read
// fails. If 40 bytes are left and 100 are asked for, the caller gets 40 and true, so it must look
// at the count to notice the end.
bool MoxFileStream::formRead(std::uint8_t* outBytes, int count, int* outRead, ucstring* error)
{
    ByteCount got = 0;
    // ByteCount is unsigned, so a negative count would turn into a huge one; callers must pass
    // zero or more.
    const OSErr err = FSReadFork(_forkRefNum, fsAtMark, 0, static_cast<ByteCount>(count), outBytes, &got);
    *outRead = static_cast<int>(got);
    // The end coming first (the file shrank under us) is a short read, not a failure.
    if (err != noErr && err != eofErr) {
        *error = withCode("Could not read from file; MacError: ", err);
        return false;
    }
    return true;
}

// Writes at the current position, which moves on by what was written. The count is reported on
// failure too, so a caller can tell how much of a partial write reached the fork.
bool MoxFileStream::formWrite(const std::uint8_t* bytes, int count, int* outWritten, ucstring* error)
{
    ByteCount put = 0;
    const OSErr err = FSWriteFork(_forkRefNum, fsAtMark, 0, static_cast<ByteCount>(count), bytes, &put);
    *outWritten = static_cast<int>(put);
    if (err != noErr) {
        *error = withCode("Could not write to file; MacError: ", err);
        return false;
    }
    return true;
}

bool MoxFileStream::formSetLength(std::int64_t length, ucstring* error)
{
    // With fsFromStart the length is the new absolute size, not a change relative to the old one.
    const OSErr err = FSSetForkSize(_forkRefNum, fsFromStart, length);
    if (err != noErr) {
        *error = withCode("Could not set File Size; MacError: ", err);
        return false;
    }
    return true;
}
