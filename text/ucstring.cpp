// UTF-8 codec, 8-bit narrowing and widening, and byte-order sniffing: the
// parts of the ucstring conversions that are the same in every form.
#include "text/ucstring.h"

#include <cstring>

#include "text/StringUtils.h"

namespace {

inline unsigned unitValue(unichar u) { return static_cast<std::uint16_t>(u); }

inline bool isContinuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

}  // namespace

// Both directions size the result once for the worst case (three bytes per
// unit, one unit per byte), write through a pointer and cut the result to what
// was written; runs of ASCII go eight bytes or four units at a time.
void ucstringToUTF8String(const ucstring& convert, std::string* outResult)
{
    if (outResult == nullptr || convert.empty())
        return;
    const std::size_t start = outResult->size();
    const std::size_t count = convert.size();
    outResult->resize(start + count * 3);
    unsigned char* out = reinterpret_cast<unsigned char*>(outResult->data()) + start;
    unsigned char* const first = out;
    const unichar* in = convert.data();
    std::size_t i = 0;
    while (i < count) {
        if (i + 4 <= count) {
            std::uint64_t word = 0;
            for (int k = 0; k < 4; ++k)
                word |= static_cast<std::uint64_t>(unitValue(in[i + k])) << (16 * k);
            if ((word & 0xFF80FF80FF80FF80ull) == 0) {
                out[0] = static_cast<unsigned char>(word);
                out[1] = static_cast<unsigned char>(word >> 16);
                out[2] = static_cast<unsigned char>(word >> 32);
                out[3] = static_cast<unsigned char>(word >> 48);
                out += 4;
                i += 4;
                continue;
            }
        }
        const unsigned u = unitValue(in[i++]);
        if (u < 0x80) {
            *out++ = static_cast<unsigned char>(u);
        } else if (u < 0x800) {
            *out++ = static_cast<unsigned char>(0xC0 | (u >> 6));
            *out++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        } else {
            // Surrogates too: each unit on its own, never a four-byte sequence.
            *out++ = static_cast<unsigned char>(0xE0 | (u >> 12));
            *out++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        }
    }
    outResult->resize(start + static_cast<std::size_t>(out - first));
}

std::string ucstringToUTF8String(const ucstring& convert)
{
    std::string result;
    ucstringToUTF8String(convert, &result);
    return result;
}

ucstring _ucstringFromUTF8String(const char* convert, std::size_t len, bool lazy)
{
    ucstring result;
    if (convert == nullptr || len == 0)
        return result;
    result.resize(len);
    unichar* out = result.data();
    unichar* const first = out;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(convert);
    std::size_t i = 0;
    while (i < len) {
        if (i + 8 <= len) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, sizeof word);
            if ((word & 0x8080808080808080ull) == 0) {
                for (int k = 0; k < 8; ++k)
                    out[k] = static_cast<unichar>(bytes[i + k]);
                out += 8;
                i += 8;
                continue;
            }
        }
        const unsigned char lead = bytes[i];
        const std::size_t left = len - i - 1;  // bytes after the lead, still inside len
        if (lead < 0x80) {
            *out++ = static_cast<unichar>(lead);
            i += 1;
        } else if (lead >= 0xC2 && lead <= 0xDF && left >= 1 && isContinuation(bytes[i + 1])) {
            *out++ = static_cast<unichar>(((lead & 0x1F) << 6) | (bytes[i + 1] & 0x3F));
            i += 2;
        } else if (lead == 0xE0 && left >= 2 && bytes[i + 1] >= 0xA0 && bytes[i + 1] <= 0xBF &&
                   isContinuation(bytes[i + 2])) {
            *out++ = static_cast<unichar>(((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F));
            i += 3;
        } else if (lead >= 0xE1 && lead <= 0xEF && left >= 2 && isContinuation(bytes[i + 1]) &&
                   isContinuation(bytes[i + 2])) {
            *out++ = static_cast<unichar>(((lead & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) |
                                          (bytes[i + 2] & 0x3F));
            i += 3;
        } else {
            // An invalid byte stands alone; the bytes after it are judged afresh.
            *out++ = static_cast<unichar>(lazy ? lead : 0x3F);
            i += 1;
        }
    }
    result.resize(static_cast<std::size_t>(out - first));
    return result;
}

ucstring ucstringFromUTF8String(const std::string& convert, bool lazy)
{
    return _ucstringFromUTF8String(convert.data(), convert.size(), lazy);
}

ucstring ucstringFromUTF8CStr(const char* convert, bool lazy)
{
    if (convert == nullptr)
        return ucstring();
    return _ucstringFromUTF8String(convert, std::char_traits<char>::length(convert), lazy);
}

std::string ucstringToString(const ucstring& convert)
{
    std::string result;
    result.reserve(convert.size());
    for (unichar unit : convert)
        result.push_back(static_cast<char>(unitValue(unit) & 0xFF));
    return result;
}

ucstring ucstringFromString(const std::string& convert)
{
    ucstring result;
    result.reserve(convert.size());
    for (char c : convert)
        result.push_back(static_cast<unichar>(static_cast<unsigned char>(c)));
    return result;
}

bool stringNormalizeUnicodeUpperCaseCompare(const ucstring& string1, const ucstring& string2)
{
    return stringUpperCase(stringNormalizeUnicode(string1)) == stringUpperCase(stringNormalizeUnicode(string2));
}

bool checkForUnicodeCharSet(const void* bytes, std::uint16_t bytesLength, short* charSet, bool* littleEndian,
                            std::uint16_t* bomLength)
{
    if (charSet)
        *charSet = kCharSetUTF8;
    if (littleEndian)
        *littleEndian = false;
    if (bomLength)
        *bomLength = 0;
    if (bytes == nullptr)
        return false;
    const unsigned char* b = static_cast<const unsigned char*>(bytes);

    auto found = [&](short set, bool little, std::uint16_t mark) {
        if (charSet)
            *charSet = set;
        if (littleEndian)
            *littleEndian = little;
        if (bomLength)
            *bomLength = mark;
        return true;
    };

    if (bytesLength < 2)
        return false;
    if (b[0] == 0xFE && b[1] == 0xFF)
        return found(kCharSetUTF16, false, 2);
    if (b[0] == 0xFF && b[1] == 0xFE)
        return found(kCharSetUTF16, true, 2);
    if (bytesLength < 3)
        return false;
    if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return found(kCharSetUTF8, false, 3);
    if (bytesLength < 4)
        return false;
    if (b[0] == 0 && b[1] != 0 && b[2] == 0 && b[3] != 0)
        return found(kCharSetUTF16, false, 0);
    if (b[0] != 0 && b[1] == 0 && b[2] != 0 && b[3] == 0)
        return found(kCharSetUTF16, true, 0);
    return false;
}
