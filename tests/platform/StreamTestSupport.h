#pragma once
// A stream over bytes in memory, for the line operations and the string-list
// routines: reads and writes can be made to fail, and its size can claim more
// than it holds.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "MoxStream.h"

namespace streamtest {

inline ucstring U8(const std::string& text)
{
    return ucstringFromUTF8String(text, false);
}

inline std::string utf8(const ucstring& text)
{
    return ucstringToUTF8String(text);
}

class MemoryStream : public MoxStream {
public:
    explicit MemoryStream(std::string bytes = std::string()) : data(std::move(bytes))
    {
        setSize(static_cast<std::int64_t>(data.size()));
    }

    int readBytes(std::uint8_t* outBytes, int count) override
    {
        clearTexts();
        const int got = take(outBytes, count);
        if (got < 0)
            return 0;
        setPosition(position() + got);
        return got;
    }

    int peekBytes(std::uint8_t* outBytes, int count) override
    {
        clearTexts();
        const int got = take(outBytes, count);
        return got < 0 ? 0 : got;
    }

    int writeBytes(const std::uint8_t* bytes, int count) override
    {
        clearTexts();
        if (writeLimit >= 0 && static_cast<std::int64_t>(written) + count > writeLimit) {
            mutableErrorString() = U8("write failed");
            return 0;
        }
        const std::size_t at = static_cast<std::size_t>(position());
        if (data.size() < at + count)
            data.resize(at + count);
        std::memcpy(&data[at], bytes, static_cast<std::size_t>(count));
        written += static_cast<std::size_t>(count);
        setPosition(position() + count);
        if (position() > size())
            setSize(position());
        return count;
    }

    std::string data;
    std::int64_t failReadAt = -1;  // reading the byte at this offset fails
    std::int64_t writeLimit = -1;  // a write that would pass this many bytes fails
    std::size_t written = 0;

private:
    // The bytes from the position on; -1 when the read fails.
    int take(std::uint8_t* outBytes, int count)
    {
        const std::int64_t at = position();
        const std::int64_t held = std::min<std::int64_t>(size(), static_cast<std::int64_t>(data.size()));
        const int n = static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(count, held - at)));
        if (failReadAt >= 0 && at + n > failReadAt) {
            mutableErrorString() = U8("read failed");
            return -1;
        }
        if (n > 0)
            std::memcpy(outBytes, data.data() + at, static_cast<std::size_t>(n));
        if (n < count)
            mutableWarningString() = U8("No bytes left to read.");
        return n;
    }
};

// Bytes written as hex pairs ("00 41 0D"), for readable failures.
inline std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace streamtest
