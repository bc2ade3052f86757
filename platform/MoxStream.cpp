// The base stream: position bookkeeping, the failing byte operations and the
// line reader and writer built on them.

#include "MoxStream.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

ucstring T(const char* utf8)
{
    return ucstringFromUTF8CStr(utf8, false);
}

constexpr int kChunkBytes = 64;
// Room for a CR and an LF behind a chunk that is one short of full.
constexpr std::size_t kReadLineBufferBytes = kChunkBytes + 2;
constexpr unsigned kCR = 0x0D;
constexpr unsigned kLF = 0x0A;

// |value| without overflow: the most negative number counts as the largest.
std::int64_t magnitude(std::int64_t value)
{
    if (value == INT64_MIN)
        return INT64_MAX;
    return value < 0 ? -value : value;
}

// current + delta, kept within 0 and limit.
std::int64_t clampedSum(std::int64_t current, std::int64_t delta, std::int64_t limit)
{
    if (delta > 0 && current > limit - delta)
        return limit;
    const std::int64_t sum = current + delta;
    return sum < 0 ? 0 : sum > limit ? limit : sum;
}

// The chunk readers of readLine. Each reads one unit at a time through the
// stream's virtual byte operations and collects the units it is given in the
// work area, appending the chunk to the result when it is full and at the end.
class ByteReader {
public:
    ByteReader(MoxStream& stream, std::uint8_t* area) : _stream(stream), _area(area) {}
    bool read(unsigned* unit)
    {
        std::uint8_t byte = 0;
        if (_stream.readBytes(&byte, 1) != 1)
            return false;
        *unit = byte;
        return true;
    }
    bool peek(unsigned* unit)
    {
        std::uint8_t byte = 0;
        if (_stream.peekBytes(&byte, 1) != 1)
            return false;
        *unit = byte;
        return true;
    }
    void add(unsigned unit) { _area[_count++] = static_cast<std::uint8_t>(unit); }

protected:
    MoxStream& _stream;
    std::uint8_t* _area;
    int _count = 0;
};

class EightBitReader : public ByteReader {
public:
    EightBitReader(MoxStream& stream, std::uint8_t* area, std::string* out) : ByteReader(stream, area), _out(out) {}
    void checkFull()
    {
        if (_count >= kChunkBytes)
            flush();
    }
    void flush()
    {
        _out->append(reinterpret_cast<const char*>(_area), static_cast<std::size_t>(_count));
        _count = 0;
    }

private:
    std::string* _out;
};

class UTF8Reader : public ByteReader {
public:
    UTF8Reader(MoxStream& stream, std::uint8_t* area, ucstring* out) : ByteReader(stream, area), _out(out) {}
    // A full chunk is not cut inside a character: the lead byte of a two- or
    // three-byte sequence near its end starts the next chunk instead.
    void checkFull()
    {
        if (_count < kChunkBytes)
            return;
        const auto threeByteLead = [](std::uint8_t b) { return b >= 0xE0 && b <= 0xEF; };
        const auto twoByteLead = [](std::uint8_t b) { return b >= 0xC2 && b <= 0xDF; };
        int held = 0;
        if (threeByteLead(_area[_count - 2]))
            held = 2;
        else if (threeByteLead(_area[_count - 1]) || twoByteLead(_area[_count - 1]))
            held = 1;
        const int decoded = _count - held;
        _out->append(_ucstringFromUTF8String(reinterpret_cast<const char*>(_area), static_cast<std::size_t>(decoded),
                                             false));
        std::memmove(_area, _area + decoded, static_cast<std::size_t>(held));
        _count = held;
    }
    void flush()
    {
        _out->append(
            _ucstringFromUTF8String(reinterpret_cast<const char*>(_area), static_cast<std::size_t>(_count), false));
        _count = 0;
    }

private:
    ucstring* _out;
};

class UTF16Reader {
public:
    UTF16Reader(MoxStream& stream, std::uint8_t* area, ucstring* out, bool littleEndian)
        : _stream(stream), _area(area), _out(out), _littleEndian(littleEndian)
    {
    }
    // Anything but a whole unit counts as no unit; a trailing odd byte is lost.
    bool read(unsigned* unit)
    {
        std::uint8_t bytes[2] = {0, 0};
        if (_stream.readBytes(bytes, 2) != 2)
            return false;
        *unit = decode(bytes);
        return true;
    }
    bool peek(unsigned* unit)
    {
        std::uint8_t bytes[2] = {0, 0};
        if (_stream.peekBytes(bytes, 2) != 2)
            return false;
        *unit = decode(bytes);
        return true;
    }
    void add(unsigned unit)
    {
        const unichar value = static_cast<unichar>(unit);
        std::memcpy(_area + 2 * _count, &value, sizeof value);
        ++_count;
    }
    void checkFull()
    {
        if (2 * _count >= kChunkBytes)
            flush();
    }
    void flush()
    {
        for (int i = 0; i < _count; ++i) {
            unichar value;
            std::memcpy(&value, _area + 2 * i, sizeof value);
            _out->push_back(value);
        }
        _count = 0;
    }

private:
    unsigned decode(const std::uint8_t* bytes) const
    {
        return _littleEndian ? bytes[0] + 256u * bytes[1] : bytes[1] + 256u * bytes[0];
    }

    MoxStream& _stream;
    std::uint8_t* _area;
    ucstring* _out;
    bool _littleEndian;
    int _count = 0;
};

}  // namespace

MoxStream::MoxStream() = default;

MoxStream::~MoxStream()
{
    std::free(_readLineBuffer);
}

std::uint8_t* MoxStream::readLineBuffer()
{
    if (!_readLineBuffer)
        _readLineBuffer = static_cast<std::uint8_t*>(std::malloc(kReadLineBufferBytes));
    return _readLineBuffer;
}

// Straight on the fields: the byte operations call this once per byte.
void MoxStream::clearTexts()
{
    _errorString.clear();
    _warningString.clear();
}

bool MoxStream::resize(std::int64_t newSize, MoxStreamDirection /*direction*/)
{
    clearTexts();
    if (newSize < 0)
        newSize = 0;  // a size below 0 would break the position's bounds
    if (newSize == size())
        return true;
    setSize(newSize);
    if (position() > size())
        reposition(0, MoxStreamDirectionFromEnd);
    return true;
}

bool MoxStream::reposition(std::int64_t newPosition, MoxStreamDirection direction)
{
    clearTexts();
    const std::int64_t limit = size();
    switch (direction) {
    case MoxStreamDirectionFromStart:
        // A negative offset from the start stops at the first byte.
        setPosition(newPosition >= limit ? limit : newPosition < 0 ? 0 : newPosition);
        break;
    case MoxStreamDirectionFromEnd: {
        const std::int64_t back = magnitude(newPosition);
        setPosition(back >= limit ? 0 : limit - back);
        break;
    }
    case MoxStreamDirectionFromCurrent:
        setPosition(clampedSum(position(), newPosition, limit));
        break;
    }
    return true;
}

int MoxStream::readBytes(std::uint8_t*, int)
{
    clearTexts();
    mutableErrorString() = T("readBytes() Base Function is not overridden");
    return 0;
}

int MoxStream::peekBytes(std::uint8_t*, int)
{
    clearTexts();
    mutableErrorString() = T("peekBytes() Base Function is not overridden");
    return 0;
}

int MoxStream::writeBytes(const std::uint8_t*, int)
{
    clearTexts();
    mutableErrorString() = T("writeBytes() Base Function is not overridden");
    return 0;
}

int MoxStream::readFromStream(MoxStream*, int)
{
    clearTexts();
    mutableErrorString() = T("readFromStream() Base Function is not overridden");
    return 0;
}

int MoxStream::writeToStream(MoxStream*, int)
{
    clearTexts();
    mutableErrorString() = T("writeToStream() Base Function is not overridden");
    return 0;
}

bool MoxStream::atEnd() const
{
    return position() >= size();
}

template <class Reader>
int MoxStream::readLineWith(Reader& reader, StringLineEndingType lineEndingType, bool trimLineEnding)
{
    const bool lfEnds = lineEndingType == StringLineEndingTypeAny || lineEndingType == StringLineEndingTypeLF;
    const bool crEnds = lineEndingType != StringLineEndingTypeLF;
    int count = 0;
    bool ended = false;
    for (;;) {
        unsigned unit = 0;
        if (!reader.read(&unit) || !errorString().empty())
            break;
        if (unit == kLF && lfEnds) {
            if (!trimLineEnding) {
                reader.add(unit);
                ++count;
            }
            ended = true;
            break;
        }
        if (unit == kCR && crEnds) {
            if (!trimLineEnding) {
                reader.add(unit);
                ++count;
            }
            if (lineEndingType == StringLineEndingTypeCR) {
                ended = true;
                break;
            }
            unsigned next = 0;
            const bool hasNext = reader.peek(&next);
            if (!errorString().empty())
                break;
            if (hasNext && next == kLF) {
                if (!reader.read(&next) || !errorString().empty())
                    break;
                if (!trimLineEnding) {
                    reader.add(next);
                    ++count;
                }
                ended = true;
                break;
            }
            if (lineEndingType == StringLineEndingTypeAny) {
                ended = true;  // a lone CR; the byte after it stays for the next line
                break;
            }
            // CR LF lines: a CR on its own is an ordinary byte, or dropped when trimmed.
            if (!trimLineEnding)
                reader.checkFull();
        } else {
            reader.add(unit);
            ++count;
            reader.checkFull();
        }
        if (count == INT_MAX || position() >= size())
            break;
    }
    if (!errorString().empty())
        return 0;
    reader.flush();
    if (ended && position() >= size() && count < INT_MAX)
        setStreamEndedWithLineEnding(true);
    return count;
}

int MoxStream::readLine(std::string* outResult, StringLineEndingType lineEndingType, bool trimLineEnding)
{
    clearTexts();
    if (!outResult) {
        mutableErrorString() = T("Output Line is NULL.");
        return 0;
    }
    outResult->clear();
    if (position() >= size()) {
        mutableWarningString() = T("No lines left to read");
        return 0;
    }
    std::uint8_t* area = readLineBuffer();
    if (!area) {
        mutableErrorString() = T("Read Line Buffer is NULL.");
        return 0;
    }
    setStreamEndedWithLineEnding(false);
    EightBitReader reader(*this, area, outResult);
    return readLineWith(reader, lineEndingType, trimLineEnding);
}

int MoxStream::readLine(ucstring* outResult, StringLineEndingType lineEndingType, short charSet, bool littleEndian,
                        bool trimLineEnding)
{
    clearTexts();
    if (!outResult) {
        mutableErrorString() = T("Output Line is NULL.");
        return 0;
    }
    outResult->clear();
    if (position() >= size()) {
        mutableWarningString() = T("No lines left to read");
        return 0;
    }
    std::uint8_t* area = readLineBuffer();
    if (!area) {
        mutableErrorString() = T("Read Line Buffer is NULL.");
        return 0;
    }
    setStreamEndedWithLineEnding(false);
    if (charSet == kCharSetUTF8) {
        UTF8Reader reader(*this, area, outResult);
        return readLineWith(reader, lineEndingType, trimLineEnding);
    }
    if (charSet == kCharSetUTF16) {
        UTF16Reader reader(*this, area, outResult, littleEndian);
        return readLineWith(reader, lineEndingType, trimLineEnding);
    }
    mutableErrorString() = T("Unsupported Character Set.");
    return 0;
}

namespace {

// The ending's bytes: 8-bit, or big-endian UTF-16 units.
std::string endingBytes(StringLineEndingType lineEndingType, bool utf16)
{
    std::string ending;
    const auto put = [&](char unit) {
        if (utf16)
            ending.push_back('\0');
        ending.push_back(unit);
    };
    switch (lineEndingType) {
    case StringLineEndingTypeCR:
        put('\r');
        break;
    case StringLineEndingTypeLF:
        put('\n');
        break;
    case StringLineEndingTypeCRLF:
        put('\r');
        put('\n');
        break;
    default:
        break;
    }
    return ending;
}

const std::uint8_t* bytesOf(const std::string& text)
{
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

}  // namespace

int MoxStream::writeLine(const std::string& line, StringLineEndingType lineEndingType)
{
    clearTexts();
    int count = 0;
    if (!line.empty()) {
        const std::size_t length = line.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : line.size();
        count = writeBytes(bytesOf(line), static_cast<int>(length));
        if (!errorString().empty())
            return count;
    }
    const std::string ending = endingBytes(lineEndingType, false);
    if (!ending.empty())
        count += writeBytes(bytesOf(ending), static_cast<int>(ending.size()));  // what the stream took
    return count;
}

int MoxStream::writeLine(const ucstring& line, StringLineEndingType lineEndingType, short charSet)
{
    clearTexts();
    const std::string ending = endingBytes(lineEndingType, charSet == kCharSetUTF16);
    int count = 0;
    if (!line.empty()) {
        std::string& scratch = mutableWriteLineBuffer();
        scratch.clear();
        if (charSet == kCharSetUTF8) {
            scratch.reserve(line.size() * 3);
            ucstringToUTF8String(line, &scratch);
        } else if (charSet == kCharSetUTF16) {
            scratch.reserve(line.size() * 2);
            for (unichar unit : line) {
                const unsigned value = static_cast<unsigned short>(unit);
                scratch.push_back(static_cast<char>(value >> 8));
                scratch.push_back(static_cast<char>(value & 0xFF));
            }
        } else {
            mutableErrorString() = T("Unsupported Character Set.");
            return 0;
        }
        if (!scratch.empty()) {
            const std::size_t length = scratch.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : scratch.size();
            count = writeBytes(bytesOf(scratch), static_cast<int>(length));
            if (!errorString().empty())
                return count;
        }
    }
    if (!ending.empty())
        count += writeBytes(bytesOf(ending), static_cast<int>(ending.size()));
    return count;
}
