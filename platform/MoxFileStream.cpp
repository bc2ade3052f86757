// The buffered file stream's portable half: attaching, the window of the
// reading modes, the collected bytes of write mode, and the primitives' checks
// and limits. The file itself is reached through the form's calls.

#include "MoxFileStream.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

// The sign is dropped because a distance from the end counts backwards either way: 200 and -200
// both mean 200 bytes before the end.
std::int64_t magnitude(std::int64_t value)
{
    // INT64_MIN has no positive counterpart in 64 bits, so negating it would overflow. The largest
    // value stands in for it.
    if (value == INT64_MIN)
        return INT64_MAX;
    return value < 0 ? -value : value;
}

// current + delta without overflow, saturated at the 64-bit limits.
std::int64_t saturatedSum(std::int64_t current, std::int64_t delta)
{
    // The limit is compared by subtraction, because adding first would already be the signed
    // overflow this test has to prevent.
    if (delta > 0 && current > INT64_MAX - delta)
        return INT64_MAX;
    if (delta < 0 && current < INT64_MIN - delta)
        return INT64_MIN;
    return current + delta;
}

}  // namespace

// A size of zero or less means an unbuffered stream: buffer() then returns null, and reads and
// writes go straight to the file.
MoxFileStream::MoxFileStream(int newBufferSize) : _bufferSize(newBufferSize > 0 ? newBufferSize : 0) {}

MoxFileStream::~MoxFileStream()
{
    // An exception leaving a destructor would end the program, so whatever detaching throws stops
    // here and the closing and freeing below still run.
    try {
        detachFromFile();  // writes what is collected; a failure there reaches nobody
    } catch (...) {
    }
    formClose();  // still open when detaching failed before closing
    releaseBuffer();
}

MoxFileRef& MoxFileStream::mutablePath()
{
    return _path;
}

const MoxFileRef& MoxFileStream::path() const
{
    return _path;
}

// The flag matters in read/write mode, where flushWriteBuffer writes the window back when it is
// set. Write mode goes by the buffer position instead.
void MoxFileStream::setBufferIsDirty(bool newValue)
{
    _bufferIsDirty = newValue;
}

bool MoxFileStream::bufferIsDirty() const
{
    return _bufferIsDirty;
}

// In the reading modes this is the offset of the stream's position inside the window. In write
// mode it is the number of bytes collected and not yet written.
void MoxFileStream::setBufferPosition(int newValue)
{
    _bufferPosition = newValue;
}

int MoxFileStream::bufferPosition() const
{
    return _bufferPosition;
}

// Counts the valid bytes from the start of the window. It is smaller than the buffer size when the
// file ends inside the window.
void MoxFileStream::setBufferActualDataSize(int newValue)
{
    _bufferActualDataSize = newValue;
}

int MoxFileStream::bufferActualDataSize() const
{
    return _bufferActualDataSize;
}

void MoxFileStream::setBufferStartFilePosition(std::int64_t newValue)
{
    _bufferStartFilePosition = newValue;
}

std::int64_t MoxFileStream::bufferStartFilePosition() const
{
    return _bufferStartFilePosition;
}

// One past the last valid byte: a window that starts at 8192 and holds 100 bytes ends at 8292.
void MoxFileStream::setBufferEndFilePosition(std::int64_t newValue)
{
    _bufferEndFilePosition = newValue;
}

std::int64_t MoxFileStream::bufferEndFilePosition() const
{
    return _bufferEndFilePosition;
}

void MoxFileStream::setMode(MoxFileStreamMode newValue)
{
    _mode = newValue;
}

MoxFileStreamMode MoxFileStream::mode() const
{
    return _mode;
}

// Changes the flag alone and opens nothing. fileReady also asks the form whether its file is open.
void MoxFileStream::setAttached(bool newValue)
{
    _attached = newValue;
}

bool MoxFileStream::attached() const
{
    return _attached;
}

// Does not reallocate. A buffer already held keeps its old length, so the size has to change while
// none is allocated.
void MoxFileStream::setBufferSize(int newValue)
{
    _bufferSize = newValue;
}

int MoxFileStream::bufferSize() const
{
    return _bufferSize;
}

// The stream owns the pointer from here on and frees it with delete[], so it must come from new[].
// A buffer held before is not freed here.
void MoxFileStream::setBuffer(std::uint8_t* newValue)
{
    _buffer = newValue;
}

bool MoxFileStream::readingMode() const
{
    return _mode == MoxFileStreamModeRead || _mode == MoxFileStreamModeReadWrite;
}

// The pointer is set to null because buffer() takes a non-null one as a window that is already
// loaded.
void MoxFileStream::releaseBuffer()
{
    delete[] _buffer;
    _buffer = nullptr;
}

// Closes the file and returns the bookkeeping to that of an unattached stream. The buffer memory,
// its size and the path are left alone, and collected bytes are dropped, so callers flush first.
void MoxFileStream::resetState()
{
    formClose();
    _mode = MoxFileStreamModeRead;
    _attached = false;
    _bufferIsDirty = false;
    _bufferPosition = 0;
    _bufferActualDataSize = 0;
    _bufferStartFilePosition = 0;
    _bufferEndFilePosition = 0;
    setSize(0);
    setPosition(0);
}

// Allocates the buffer on first use and, in the reading modes, loads the window around the current
// position. It clears the texts first, so after a null result an error text means the load failed,
// while no text means an unbuffered stream or no memory.
std::uint8_t* MoxFileStream::buffer()
{
    clearTexts();
    if (_bufferSize <= 0)
        return nullptr;
    if (_buffer)
        return _buffer;
    // The non-throwing form gives null when memory runs out, which callers handle as a missing
    // window.
    _buffer = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(_bufferSize)];
    if (!_buffer || !readingMode())
        return _buffer;
    if (!loadWindowAt(position())) {
        // A buffer without a loaded window must not stay, or the next call would hand it out as
        // valid. Once freed, the next call tries the load again.
        releaseBuffer();
        return nullptr;
    }
    return _buffer;
}

// Fills the window that contains target and leaves the file's offset at the window's end, where
// the direct reads of readBytes and peekBytes continue. The buffer must be allocated and its size
// above zero. The stream's own position is left to the caller.
bool MoxFileStream::loadWindowAt(std::int64_t target)
{
    // Windows start at multiples of the buffer size. With 4096 bytes, target 10000 gives start
    // 8192 and a buffer position of 1808.
    const std::int64_t start = target - target % _bufferSize;
    // The window is marked empty before the file is touched, so a failed seek or read leaves no
    // stale bytes that look valid.
    _bufferActualDataSize = 0;
    _bufferStartFilePosition = start;
    _bufferEndFilePosition = start;
    _bufferPosition = 0;
    if (!repositionFile(start, MoxStreamDirectionFromStart))
        return false;
    int got = 0;
    // An empty file is not read at all, which avoids an end-of-file warning on a load that
    // succeeded.
    if (size() > 0) {
        got = readFileBytes(_buffer, _bufferSize);
        if (!errorString().empty())
            return false;
    }
    _bufferActualDataSize = got;
    _bufferEndFilePosition = start + got;
    _bufferPosition = static_cast<int>(target - start);
    return true;
}

// Leaves the current file and opens another. The order matters: the flush needs the old file, mode
// and buffer, and all of them are gone after the next two calls.
bool MoxFileStream::attachToFile(const MoxFileRef& newPath, MoxFileStreamMode newMode, const ucstring* newForkName)
{
    flushWriteBuffer();
    releaseBuffer();
    resetState();
    clearTexts();

    // The work is done on a copy, and _path takes it over at the very end, so a failed attach
    // leaves the previous path in place.
    MoxFileRef file;
    file.assign(newPath);
    if (newMode != MoxFileStreamModeRead && newMode != MoxFileStreamModeWrite &&
        newMode != MoxFileStreamModeReadWrite) {
        mutableErrorString() = u8text("Unsupported File Stream Mode.");
        return false;
    }
    // A missing file is an error for reading, while both writing modes create it.
    if (!file.fileExists(nullptr)) {
        if (newMode == MoxFileStreamModeRead) {
            mutableErrorString() = u8text("File does not exist.");
            return false;
        }
        if (!file.createFile(nullptr, true)) {
            mutableErrorString() = u8text("Could not create file: ") + file.errorString();
            return false;
        }
    }

    std::int64_t length = 0;
    ucstring error;
    if (!formOpen(file, newMode, newForkName, &length, &error)) {
        mutableErrorString() = error;
        return false;
    }
    // Size, mode and the attached flag must be set before buffer() runs: the mode decides whether
    // a window is loaded, the size limits the read, and fileReady refuses an unattached stream.
    setSize(length);
    _mode = newMode;
    _attached = true;

    // Write mode allocates its buffer with the first write.
    if (_bufferSize > 0 && readingMode() && !buffer()) {
        // The texts are kept across the reset so that the caller gets the reason the window could
        // not be loaded.
        const ucstring keep = errorString(), keepWarning = warningString();
        resetState();
        mutableErrorString() = keep;
        mutableWarningString() = keepWarning;
        return false;
    }
    _path = file;
    return true;
}

// Writes pending bytes to the file. It returns nothing, so a caller that must know the outcome
// clears the texts beforehand and tests the error text afterwards.
void MoxFileStream::flushWriteBuffer()
{
    if (!_attached || !_buffer || _bufferSize <= 0 || _mode == MoxFileStreamModeRead)
        return;
    if (_mode == MoxFileStreamModeWrite) {
        // Collected bytes go to the file's current offset without a seek, so in write mode the
        // file must not be moved before this has run.
        if (_bufferPosition > 0)
            writeFileBytes(_buffer, _bufferPosition);
        _bufferPosition = 0;
        return;
    }
    // The whole valid part of the window is written back, not just the changed bytes. The file's
    // offset ends at the window's end again, as after a load.
    if (_bufferIsDirty && repositionFile(_bufferStartFilePosition, MoxStreamDirectionFromStart))
        writeFileBytes(_buffer, _bufferActualDataSize);
    _bufferIsDirty = false;
}

void MoxFileStream::detachFromFile()
{
    flushWriteBuffer();
    resetState();
    // With size 0 a later attach is unbuffered unless setBufferSize is called first. The memory
    // itself stays until that attach or the destructor frees it.
    _bufferSize = 0;
    clearTexts();
}

// --- Primitives --------------------------------------------------------------

bool MoxFileStream::fileReady()
{
    // The two tests differ: the first asks the stream's own flag, the second the form's file,
    // which supplies its own text.
    if (!_attached) {
        mutableErrorString() = u8text("Not attached to any file.");
        return false;
    }
    if (!formIsOpen()) {
        mutableErrorString() = formNotOpenText();
        return false;
    }
    return true;
}

// Asks the file itself. While written bytes still sit in the buffer, this can be less than size(),
// which already counts them.
std::int64_t MoxFileStream::fileSize()
{
    clearTexts();
    if (!fileReady())
        return 0;
    std::int64_t length = 0;
    if (!formLength(&length, &mutableErrorString()))
        return 0;
    return length;
}

// This is the file's offset, not the stream's position. With a loaded window it stands at the
// window's end, ahead of position().
std::int64_t MoxFileStream::filePosition()
{
    clearTexts();
    if (!fileReady())
        return 0;
    std::int64_t offset = 0;
    if (!formOffset(&offset, &mutableErrorString()))
        return 0;
    return offset;
}

// Moves the file's offset and neither the window nor the stream's position. Targets outside 0 to
// size() are pulled to the nearer end. The second argument of formSeek chooses whether the offset
// counts from the end.
bool MoxFileStream::repositionFile(std::int64_t newFilePosition, MoxStreamDirection direction)
{
    clearTexts();
    if (!fileReady())
        return false;
    ucstring& error = mutableErrorString();
    const std::int64_t limit = size();
    switch (direction) {
    case MoxStreamDirectionFromStart:
        if (newFilePosition > limit)
            return formSeek(0, true, &error);
        return formSeek(newFilePosition < 0 ? 0 : newFilePosition, false, &error);
    case MoxStreamDirectionFromEnd: {
        const std::int64_t back = magnitude(newFilePosition);
        if (back > limit)
            return formSeek(0, false, &error);
        // With a size of 1000, both 200 and -200 become -200 from the end, which is offset 800.
        return formSeek(-back, true, &error);
    }
    case MoxStreamDirectionFromCurrent: {
        std::int64_t offset = 0;
        if (!formOffset(&offset, &error))
            return false;
        const std::int64_t target = saturatedSum(offset, newFilePosition);
        if (target < 0)
            return formSeek(0, false, &error);
        if (target > limit)
            return formSeek(0, true, &error);
        return formSeek(target, false, &error);
    }
    }
    // Reached for a direction outside the three cases: nothing moves and no error is set.
    return true;
}

// Reads at the file's offset, past the window, and does not update position(). A result of 0 can
// be an error, a warning or a count below 1, so callers look at the texts.
int MoxFileStream::readFileBytes(std::uint8_t* outBytes, int count)
{
    clearTexts();
    if (!fileReady())
        return 0;
    if (_mode == MoxFileStreamModeWrite) {
        mutableErrorString() = u8text("File is not in Read or Read/Write Mode.");
        return 0;
    }
    if (!outBytes) {
        mutableErrorString() = u8text("Output Buffer is NULL.");
        return 0;
    }
    if (count < 1)
        return 0;
    std::int64_t offset = 0;
    if (!formOffset(&offset, &mutableErrorString()))
        return 0;
    if (offset >= size()) {
        // The end of the file is a warning and not an error, so loadWindowAt accepts an empty
        // window there.
        mutableWarningString() = u8text("Already at end of file.");
        return 0;
    }
    // With 50 bytes left and 4096 asked, 50 are read. The cast cannot lose digits, as the value is
    // below count.
    if (count > size() - offset)
        count = static_cast<int>(size() - offset);
    int got = 0;
    if (!formRead(outBytes, count, &got, &mutableErrorString()))
        return 0;
    return got;
}

// Writes at the file's offset and leaves position(), size() and the window to the caller.
int MoxFileStream::writeFileBytes(const std::uint8_t* bytes, int count)
{
    clearTexts();
    if (!fileReady())
        return 0;
    if (_mode == MoxFileStreamModeRead) {
        mutableErrorString() = u8text("File is not in Write or Read/Write Mode.");
        return 0;
    }
    if (!bytes) {
        mutableErrorString() = u8text("Input Buffer is NULL.");
        return 0;
    }
    if (count < 1)
        return 0;
    int written = 0;
    if (!formWrite(bytes, count, &written, &mutableErrorString()))
        return 0;
    return written;
}

// --- Stream operations -------------------------------------------------------

bool MoxFileStream::reposition(std::int64_t newPosition, MoxStreamDirection direction)
{
    clearTexts();
    if (!_attached) {
        mutableErrorString() = u8text("Not attached to any file.");
        return false;
    }
    if (_mode == MoxFileStreamModeWrite || _bufferSize <= 0 || !_buffer) {
        if (_mode == MoxFileStreamModeWrite) {
            // Collected bytes belong at the old offset, so they are written before the file moves.
            // If that fails, the move is abandoned.
            flushWriteBuffer();
            if (!errorString().empty())
                return false;
        }
        if (!repositionFile(newPosition, direction))
            return false;
        // The position is read back from the file because the request may have been cut to the
        // file's limits.
        const std::int64_t offset = filePosition();
        if (!errorString().empty())
            return false;
        setPosition(offset);
        return true;
    }

    const std::int64_t limit = size();
    std::int64_t target = position();
    switch (direction) {
    case MoxStreamDirectionFromStart: target = newPosition; break;
    // The distance is capped at the size: with 1000 bytes, 1500 back gives 0 and 200 back gives
    // 800.
    case MoxStreamDirectionFromEnd: target = limit - std::min(magnitude(newPosition), limit); break;
    case MoxStreamDirectionFromCurrent: target = saturatedSum(position(), newPosition); break;
    }
    target = std::clamp<std::int64_t>(target, 0, limit);

    // Inside the window the move touches no file. A window of 4096 bytes from 4096 covers 4096 to
    // 8191, so target 8192 loads the next one.
    if (target >= _bufferStartFilePosition && target < _bufferStartFilePosition + _bufferActualDataSize) {
        setPosition(target);
        _bufferPosition = static_cast<int>(target - _bufferStartFilePosition);
        return true;
    }
    // Changed bytes must reach the file before loadWindowAt overwrites the buffer that holds them.
    if (_mode == MoxFileStreamModeReadWrite) {
        flushWriteBuffer();
        if (!errorString().empty())
            return false;
    }
    if (!loadWindowAt(target))
        return false;
    // The position changes after the load has succeeded, so a failed move leaves it where it was.
    setPosition(target);
    return true;
}

int MoxFileStream::readBytes(std::uint8_t* outBytes, int count)
{
    clearTexts();
    if (!outBytes) {
        mutableErrorString() = u8text("Output Buffer is NULL.");
        return 0;
    }
    if (!_attached) {
        mutableErrorString() = u8text("Not attached to any file.");
        return 0;
    }
    if (_mode == MoxFileStreamModeWrite) {
        mutableErrorString() = u8text("File is not in Read or Read/Write Mode.");
        return 0;
    }
    if (count < 1)
        return 0;
    const std::int64_t at = position();
    const std::int64_t left = std::max<std::int64_t>(size() - at, 0);
    if (count > left)
        count = static_cast<int>(left);

    // The byte-by-byte reads of readLine end here, inside the window.
    if (_buffer && _bufferSize > 0 && _bufferPosition + static_cast<std::int64_t>(count) < _bufferActualDataSize) {
        std::memcpy(outBytes, _buffer + _bufferPosition, static_cast<std::size_t>(count));
        setPosition(at + count);
        _bufferPosition += count;
        return count;
    }

    // Unlike the test above, this may allocate and load the window, which also changes the buffer
    // position. The same comparison is therefore made again below.
    std::uint8_t* window = _bufferSize > 0 ? buffer() : nullptr;
    if (!window) {
        if (_bufferSize > 0)
            return 0;  // the window could not be loaded; its text stays
        const int got = readFileBytes(outBytes, count);
        setPosition(position() + got);
        return got;
    }

    if (_bufferPosition + static_cast<std::int64_t>(count) < _bufferActualDataSize) {
        std::memcpy(outBytes, window + _bufferPosition, static_cast<std::size_t>(count));
        setPosition(position() + count);
        _bufferPosition += count;
        return count;
    }

    if (_mode == MoxFileStreamModeReadWrite) {
        // The window is about to be replaced, so changes go out first. Written back or unchanged,
        // it leaves the file's offset at the window's end, where the following reads go on.
        flushWriteBuffer();
        if (!errorString().empty())
            return 0;
    }
    // At most count bytes, since the request reaches at least the window's end here.
    const int rest = std::max(_bufferActualDataSize - _bufferPosition, 0);
    std::memcpy(outBytes, window + _bufferPosition, static_cast<std::size_t>(rest));
    setPosition(position() + rest);
    _bufferPosition += rest;
    int total = rest;
    if (position() >= size()) {
        // The warning also appears when the request was met in full but took the file's last byte.
        mutableWarningString() = u8text("No bytes left to read.");
        return total;
    }

    // Whole windows' worth go straight from the file.
    const int direct = (count - total) / _bufferSize * _bufferSize;
    // With 4096-byte windows and 9000 bytes still wanted, 8192 are read directly into the output
    // and 808 come from the window loaded next.
    if (direct > 0) {
        const int got = readFileBytes(outBytes + total, direct);
        setPosition(position() + got);
        total += got;
        if (!errorString().empty())
            return total;
    }

    // The new window starts wherever the direct read left the file, so no seek is needed.
    const std::int64_t start = filePosition();
    if (!errorString().empty())
        return total;
    _bufferStartFilePosition = start;
    _bufferActualDataSize = readFileBytes(window, _bufferSize);
    _bufferPosition = 0;
    _bufferEndFilePosition = start + _bufferActualDataSize;
    const int wanted = count - total;
    // The window is refilled even when nothing more is wanted, so the next small read finds its
    // bytes in memory.
    if (wanted == 0 || !errorString().empty())
        return total;

    // Fewer bytes than wanted come back when the file ends inside the new window.
    const int more = std::min(wanted, _bufferActualDataSize);
    std::memcpy(outBytes + total, window, static_cast<std::size_t>(more));
    setPosition(position() + more);
    _bufferPosition += more;
    return total + more;
}

// The bytes readBytes copies from the window one at a time: those with a byte
// of the window after them, and inside the stream's size.
int MoxFileStream::bufferedReadRun(const std::uint8_t** outBytes)
{
    // On a result of 0 the output pointer is left unset.
    if (!_attached || _mode == MoxFileStreamModeWrite || !_buffer || _bufferSize <= 0)
        return 0;
    const std::int64_t left = size() - position();
    // The window's last byte is held back because readBytes refills the window on reaching it.
    // With 4096 valid bytes and position 4000, the run is 95.
    const std::int64_t run = std::min<std::int64_t>(_bufferActualDataSize - _bufferPosition - 1, left);
    if (run <= 0)
        return 0;
    *outBytes = _buffer + _bufferPosition;
    return static_cast<int>(run);
}

// Moves both positions together, as readBytes would. The count is not checked, so it must not
// exceed what bufferedReadRun has just returned.
void MoxFileStream::skipBufferedReadRun(int count)
{
    clearTexts();
    setPosition(position() + count);
    _bufferPosition += count;
}

// Copies bytes ahead without moving the stream's position or the buffer position. The window is
// not replaced, so pending changes need no flush.
int MoxFileStream::peekBytes(std::uint8_t* outBytes, int count)
{
    clearTexts();
    if (!outBytes) {
        mutableErrorString() = u8text("Output Buffer is NULL.");
        return 0;
    }
    if (!_attached) {
        mutableErrorString() = u8text("Not attached to any file.");
        return 0;
    }
    if (_mode == MoxFileStreamModeWrite) {
        mutableErrorString() = u8text("File is not in Read or Read/Write Mode.");
        return 0;
    }
    if (count < 1)
        return 0;
    const std::int64_t left = std::max<std::int64_t>(size() - position(), 0);
    if (count > left)
        count = static_cast<int>(left);

    // Reads at the file's offset and puts the offset back, so that the next
    // read starts where it would have; the read's texts win over the move's.
    const auto readAndReturn = [this](std::uint8_t* out, int wanted) {
        const std::int64_t offset = filePosition();
        if (!errorString().empty())
            return 0;
        const int got = readFileBytes(out, wanted);
        const ucstring readError = errorString(), readWarning = warningString();
        repositionFile(offset, MoxStreamDirectionFromStart);
        // The move back has cleared the read's texts, so they are put back. The move's own error
        // stays only when the read had none.
        if (!readError.empty() || errorString().empty()) {
            mutableErrorString() = readError;
            mutableWarningString() = readWarning;
        }
        return got;
    };

    std::uint8_t* window = _bufferSize > 0 ? buffer() : nullptr;
    if (!window) {
        if (_bufferSize > 0)
            return 0;
        return readAndReturn(outBytes, count);
    }
    if (_bufferPosition + static_cast<std::int64_t>(count) < _bufferActualDataSize) {
        std::memcpy(outBytes, window + _bufferPosition, static_cast<std::size_t>(count));
        return count;
    }
    const int rest = std::max(_bufferActualDataSize - _bufferPosition, 0);
    std::memcpy(outBytes, window + _bufferPosition, static_cast<std::size_t>(rest));
    if (position() + rest >= size()) {
        mutableWarningString() = u8text("No bytes left to read.");
        return rest;
    }
    // The file's offset stands at the window's end, so the read from the file joins the bytes just
    // copied without a gap.
    return rest + readAndReturn(outBytes + rest, count - rest);
}

int MoxFileStream::writeBytes(const std::uint8_t* bytes, int count)
{
    clearTexts();
    if (!bytes) {
        mutableErrorString() = u8text("Input Buffer is NULL.");
        return 0;
    }
    if (!_attached) {
        mutableErrorString() = u8text("Not attached to any file.");
        return 0;
    }
    if (count < 1)
        return 0;
    if (_mode == MoxFileStreamModeRead) {
        mutableErrorString() = u8text("File is not in Write or Read/Write Mode.");
        return 0;
    }

    // Keeps size() at the stream's logical length, which includes bytes still waiting in the
    // buffer.
    const auto grow = [this](int moved) {
        setPosition(position() + moved);
        if (position() > size())
            setSize(position());
    };

    std::uint8_t* window = _bufferSize > 0 ? buffer() : nullptr;
    if (!errorString().empty())
        return 0;  // the read/write window could not be loaded
    const int room = window ? _bufferSize : 0;

    if (_mode == MoxFileStreamModeWrite || !window) {
        // With room for 4096 and 4000 collected, 96 more bytes still fit, while 97 cause the 4000
        // to be written first.
        if (window && _bufferPosition + static_cast<std::int64_t>(count) <= room) {
            std::memcpy(window + _bufferPosition, bytes, static_cast<std::size_t>(count));
            _bufferPosition += count;
            grow(count);
            return count;
        }
        if (window && _bufferPosition > 0) {
            // Collected bytes come before the new ones in the file, so they must be written first.
            // The count is reset after success, so a failure here keeps them in the buffer.
            writeFileBytes(window, _bufferPosition);
            if (!errorString().empty())
                return 0;
            _bufferPosition = 0;
        }
        if (window && count <= room) {
            std::memcpy(window, bytes, static_cast<std::size_t>(count));
            _bufferPosition = count;
            grow(count);
            return count;
        }
        // A block larger than the whole buffer gains nothing from being copied and goes straight
        // to the file.
        const int written = writeFileBytes(bytes, count);
        if (!errorString().empty())
            return written;
        grow(written);
        return written;
    }

    // Read/write mode: the bytes go into the window, which is written back
    // when it is full or left.
    if (_bufferPosition + static_cast<std::int64_t>(count) <= room) {
        std::memcpy(window + _bufferPosition, bytes, static_cast<std::size_t>(count));
        _bufferPosition += count;
        // Writing past the valid bytes extends the window, while overwriting inside it leaves its
        // length alone.
        if (_bufferPosition > _bufferActualDataSize) {
            _bufferActualDataSize = _bufferPosition;
            _bufferEndFilePosition = _bufferStartFilePosition + _bufferActualDataSize;
        }
        grow(count);
        _bufferIsDirty = true;
        return count;
    }
    // Fills the window to its end. With room 4096, position 4000 and 10000 bytes to write, first
    // is 96 and 9904 remain.
    const int first = room - _bufferPosition;
    std::memcpy(window + _bufferPosition, bytes, static_cast<std::size_t>(first));
    _bufferActualDataSize = room;
    // The file's offset is usually at the window's end, so it must return to the start before the
    // window is written back.
    if (!repositionFile(_bufferStartFilePosition, MoxStreamDirectionFromStart))
        return 0;
    writeFileBytes(window, room);
    if (!errorString().empty())
        return 0;
    _bufferIsDirty = false;
    int remaining = count - first;
    const std::int64_t windowEnd = _bufferStartFilePosition + room;
    // Leave between 1 and a whole window for the new window.
    const int direct = remaining > room ? (remaining - 1) / room * room : 0;
    // From 9904 bytes, 8192 go directly and 1712 to the new window. An exact 8192 sends 4096
    // directly and keeps 4096, so the new window is not left without bytes.
    if (direct > 0) {
        writeFileBytes(bytes + first, direct);
        if (!errorString().empty())
            return 0;
    }
    remaining -= direct;
    const std::int64_t next = windowEnd + direct;
    _bufferStartFilePosition = next;
    _bufferActualDataSize = 0;
    _bufferPosition = 0;
    // size() still has its value from before this write, so it tells whether the file holds older
    // bytes here. They are loaded first, or writing the window back would lack those after the new
    // ones.
    if (size() > next) {
        if (!repositionFile(next, MoxStreamDirectionFromStart))
            return 0;
        _bufferActualDataSize = readFileBytes(window, room);
        if (!errorString().empty())
            return 0;
    }
    std::memcpy(window, bytes + first + direct, static_cast<std::size_t>(remaining));
    _bufferPosition = remaining;
    // Older bytes beyond the new ones stay valid: 4096 loaded and 1712 written leave 4096 valid,
    // while at the file's end just the 1712 count.
    _bufferActualDataSize = std::max(_bufferActualDataSize, remaining);
    _bufferEndFilePosition = _bufferStartFilePosition + _bufferActualDataSize;
    grow(count);
    _bufferIsDirty = true;
    return count;
}

bool MoxFileStream::resize(std::int64_t newSize, MoxStreamDirection direction)
{
    clearTexts();
    if (!fileReady())
        return false;
    if (_mode == MoxFileStreamModeRead) {
        mutableErrorString() = u8text("Can only set the File size in Write or Read/Write Mode.");
        return false;
    }
    if (newSize == size())
        return true;
    std::int64_t length = 0;
    switch (direction) {
    case MoxStreamDirectionFromStart: length = newSize <= 0 ? 0 : newSize; break;
    case MoxStreamDirectionFromEnd: {
        const std::int64_t back = magnitude(newSize);
        // Cutting at least the whole size away gives an empty file instead of a negative length.
        length = back >= size() ? 0 : size() - back;
        break;
    }
    case MoxStreamDirectionFromCurrent: {
        // Counts from the stream's position: at 300, a value of -100 gives a length of 200.
        const std::int64_t sum = saturatedSum(position(), newSize);
        length = sum > 0 ? sum : 0;
        break;
    }
    default: return true;
    }
    // Bytes still collected would otherwise be written after the change, past
    // the new end or over the emptied file.
    flushWriteBuffer();
    if (!errorString().empty())
        return false;
    if (!formSetLength(length, &mutableErrorString()))
        return false;
    // The new length is read back from the file. fileSize answers 0 on failure, so its result is
    // used when no error text was set.
    const std::int64_t newLength = fileSize();
    const bool ok = errorString().empty();
    if (ok)
        setSize(newLength);
    // The position must not stay beyond a shortened file, and the window reload below depends on
    // it.
    if (position() > size())
        setPosition(size());
    // A read/write window may hold bytes the change cut off.
    if (ok && _mode == MoxFileStreamModeReadWrite && _buffer && _bufferSize > 0)
        return loadWindowAt(position());
    return ok;
}
