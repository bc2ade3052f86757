// The base stream: position bookkeeping, the failing byte operations and the
// line reader and writer built on them.

#include "MoxStream.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The chunk of the line reader's work area: the unit in which a failed read
// leaves the line's collected bytes behind.
constexpr int kChunkBytes = 64;
// The work area, with room for a CR and an LF behind a chunk one short of full.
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

// The unit readers of readLine. Each reads one unit at a time through the
// stream's virtual byte operations, or takes a run of ordinary units (no line
// ending among them) from the stream's memory at once, and collects the units
// in the result. A failed read leaves the result as the line reader has always
// left it: holding the whole 64-byte chunks of the units settled before the
// failure (a line ending's unit settles only as an ordinary CR of CR LF lines),
// which abandon() makes it hold.
class ByteReader {
public:
    static constexpr int kUnitBytes = 1;
    explicit ByteReader(MoxStream& stream) : _stream(stream) {}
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
    static unsigned decode(const std::uint8_t* bytes) { return bytes[0]; }

protected:
    MoxStream& _stream;
};

class EightBitReader : public ByteReader {
public:
    EightBitReader(MoxStream& stream, std::string* out) : ByteReader(stream), _out(out) {}
    void addEnding(unsigned unit) { _out->push_back(static_cast<char>(unit)); }
    void add(unsigned unit)
    {
        addEnding(unit);
        settle();
    }
    void addRun(const std::uint8_t* bytes, int units)
    {
        _out->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(units));
        settle();
    }
    void settle() { _settled = _out->size(); }
    void flush() {}
    void abandon() { _out->resize(_settled / kChunkBytes * kChunkBytes); }

private:
    std::string* _out;
    std::size_t _settled = 0;
};

// The bytes are decoded at the end of the line, all at once. The chunks of the
// failure case are never cut inside a character (the lead byte of a two- or
// three-byte sequence near a chunk's end starts the next chunk instead), so
// decoding them one by one gives what decoding them together gives.
class UTF8Reader : public ByteReader {
public:
    UTF8Reader(MoxStream& stream, ucstring* out) : ByteReader(stream), _out(out) {}
    void addEnding(unsigned unit) { _pending.push_back(static_cast<char>(unit)); }
    void add(unsigned unit)
    {
        addEnding(unit);
        settle();
    }
    void addRun(const std::uint8_t* bytes, int units)
    {
        _pending.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(units));
        settle();
    }
    void settle() { _settled = _pending.size(); }
    void flush() { _out->append(_ucstringFromUTF8String(_pending.data(), _pending.size(), false)); }
    void abandon()
    {
        const auto at = [this](std::size_t i) { return static_cast<std::uint8_t>(_pending[i]); };
        const auto threeByteLead = [](std::uint8_t b) { return b >= 0xE0 && b <= 0xEF; };
        const auto twoByteLead = [](std::uint8_t b) { return b >= 0xC2 && b <= 0xDF; };
        const std::size_t chunk = static_cast<std::size_t>(kChunkBytes);
        std::size_t decoded = 0;
        while (_settled - decoded >= chunk) {
            const std::size_t last = decoded + chunk - 1;
            std::size_t held = 0;
            if (threeByteLead(at(last - 1)))
                held = 2;
            else if (threeByteLead(at(last)) || twoByteLead(at(last)))
                held = 1;
            decoded += chunk - held;
        }
        _out->append(_ucstringFromUTF8String(_pending.data(), decoded, false));
    }

private:
    ucstring* _out;
    std::string _pending;
    std::size_t _settled = 0;
};

class UTF16Reader {
public:
    static constexpr int kUnitBytes = 2;
    UTF16Reader(MoxStream& stream, ucstring* out, bool littleEndian)
        : _stream(stream), _out(out), _littleEndian(littleEndian)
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
    unsigned decode(const std::uint8_t* bytes) const
    {
        return _littleEndian ? bytes[0] + 256u * bytes[1] : bytes[1] + 256u * bytes[0];
    }
    void addEnding(unsigned unit) { _out->push_back(static_cast<unichar>(unit)); }
    void add(unsigned unit)
    {
        addEnding(unit);
        settle();
    }
    void addRun(const std::uint8_t* bytes, int units)
    {
        for (int i = 0; i < units; ++i)
            addEnding(decode(bytes + 2 * i));
        settle();
    }
    void settle() { _settled = _out->size(); }
    void flush() {}
    void abandon()
    {
        const std::size_t chunkUnits = static_cast<std::size_t>(kChunkBytes) / 2;
        _out->resize(_settled / chunkUnits * chunkUnits);
    }

private:
    MoxStream& _stream;
    ucstring* _out;
    bool _littleEndian;
    std::size_t _settled = 0;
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
    case MoxStreamDirectionFromCurrent: setPosition(clampedSum(position(), newPosition, limit)); break;
    }
    return true;
}

int MoxStream::readBytes(std::uint8_t*, int)
{
    clearTexts();
    mutableErrorString() = u8text("readBytes() Base Function is not overridden");
    return 0;
}

int MoxStream::peekBytes(std::uint8_t*, int)
{
    clearTexts();
    mutableErrorString() = u8text("peekBytes() Base Function is not overridden");
    return 0;
}

int MoxStream::writeBytes(const std::uint8_t*, int)
{
    clearTexts();
    mutableErrorString() = u8text("writeBytes() Base Function is not overridden");
    return 0;
}

int MoxStream::readFromStream(MoxStream*, int)
{
    clearTexts();
    mutableErrorString() = u8text("readFromStream() Base Function is not overridden");
    return 0;
}

int MoxStream::writeToStream(MoxStream*, int)
{
    clearTexts();
    mutableErrorString() = u8text("writeToStream() Base Function is not overridden");
    return 0;
}

int MoxStream::bufferedReadRun(const std::uint8_t** /*outBytes*/)
{
    return 0;
}

void MoxStream::skipBufferedReadRun(int /*count*/) {}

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
    constexpr int unitBytes = Reader::kUnitBytes;
    for (;;) {
        // The ordinary units that the stream holds in memory go as a run: the
        // same units, texts and position as reading them one at a time.
        const std::uint8_t* run = nullptr;
        const int available = bufferedReadRun(&run) / unitBytes;
        int units = 0;
        while (units < available && units < INT_MAX - count) {
            const unsigned unit = reader.decode(run + unitBytes * units);
            if ((unit == kLF && lfEnds) || (unit == kCR && crEnds))
                break;
            ++units;
        }
        if (units > 0) {
            reader.addRun(run, units);
            skipBufferedReadRun(unitBytes * units);
            count += units;
            if (count == INT_MAX || position() >= size())
                break;
        }

        unsigned unit = 0;
        if (!reader.read(&unit) || !errorString().empty())
            break;
        if (unit == kLF && lfEnds) {
            if (!trimLineEnding) {
                reader.addEnding(unit);
                ++count;
            }
            ended = true;
            break;
        }
        if (unit == kCR && crEnds) {
            if (!trimLineEnding) {
                reader.addEnding(unit);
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
                    reader.addEnding(next);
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
            reader.settle();
        } else {
            reader.add(unit);
            ++count;
        }
        if (count == INT_MAX || position() >= size())
            break;
    }
    if (!errorString().empty()) {
        reader.abandon();
        return 0;
    }
    reader.flush();
    if (ended && position() >= size() && count < INT_MAX)
        setStreamEndedWithLineEnding(true);
    return count;
}

int MoxStream::readLine(std::string* outResult, StringLineEndingType lineEndingType, bool trimLineEnding)
{
    clearTexts();
    if (!outResult) {
        mutableErrorString() = u8text("Output Line is NULL.");
        return 0;
    }
    outResult->clear();
    if (position() >= size()) {
        mutableWarningString() = u8text("No lines left to read");
        return 0;
    }
    std::uint8_t* area = readLineBuffer();
    if (!area) {
        mutableErrorString() = u8text("Read Line Buffer is NULL.");
        return 0;
    }
    setStreamEndedWithLineEnding(false);
    EightBitReader reader(*this, outResult);
    return readLineWith(reader, lineEndingType, trimLineEnding);
}

int MoxStream::readLine(ucstring* outResult, StringLineEndingType lineEndingType, short charSet, bool littleEndian,
                        bool trimLineEnding)
{
    clearTexts();
    if (!outResult) {
        mutableErrorString() = u8text("Output Line is NULL.");
        return 0;
    }
    outResult->clear();
    if (position() >= size()) {
        mutableWarningString() = u8text("No lines left to read");
        return 0;
    }
    std::uint8_t* area = readLineBuffer();
    if (!area) {
        mutableErrorString() = u8text("Read Line Buffer is NULL.");
        return 0;
    }
    setStreamEndedWithLineEnding(false);
    if (charSet == kCharSetUTF8) {
        UTF8Reader reader(*this, outResult);
        return readLineWith(reader, lineEndingType, trimLineEnding);
    }
    if (charSet == kCharSetUTF16) {
        UTF16Reader reader(*this, outResult, littleEndian);
        return readLineWith(reader, lineEndingType, trimLineEnding);
    }
    mutableErrorString() = u8text("Unsupported Character Set.");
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
    case StringLineEndingTypeCR: put('\r'); break;
    case StringLineEndingTypeLF: put('\n'); break;
    case StringLineEndingTypeCRLF:
        put('\r');
        put('\n');
        break;
    default: break;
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
            mutableErrorString() = u8text("Unsupported Character Set.");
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
