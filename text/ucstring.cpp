// UTF-8 codec, 8-bit narrowing and widening, and byte-order sniffing: the
// parts of the ucstring conversions that are the same in every form.
#include "text/ucstring.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "text/StringUtils.h"

namespace {

inline unsigned unitValue(unichar u)
{
    return static_cast<std::uint16_t>(u);
}

inline bool isContinuation(unsigned char b)
{
    return b >= 0x80 && b <= 0xBF;
}

// Word-at-a-time helpers. The lanes of a word loaded with memcpy are in
// memory order only on a little-endian machine; elsewhere the converters take
// one unit or byte at a time.
constexpr bool kWordLanesInOrder = std::endian::native == std::endian::little;

// Blocks of a fixed count of units or bytes, whose counting loops the
// compiler turns into vector code.
constexpr std::size_t kCountBlock = 64;

// The UTF-8 length of the units: one byte each, one more from U+0080 and
// another from U+0800.
std::size_t utf8Length(const unichar* in, std::size_t count)
{
    std::size_t length = count;
    std::size_t i = 0;
    for (; i + kCountBlock <= count; i += kCountBlock) {
        unsigned extra = 0;
        for (std::size_t k = 0; k < kCountBlock; ++k) {
            const unsigned u = unitValue(in[i + k]);
            extra += (u >= 0x80) + (u >= 0x800);
        }
        length += extra;
    }
    for (; i < count; ++i) {
        const unsigned u = unitValue(in[i]);
        length += (u >= 0x80) + (u >= 0x800);
    }
    return length;
}

// The units that UTF-8 bytes decode to when they are valid: one for each byte
// that is not a continuation byte.
std::size_t utf16LengthOfValid(const unsigned char* bytes, std::size_t len)
{
    std::size_t units = len;
    std::size_t i = 0;
    for (; i + kCountBlock <= len; i += kCountBlock) {
        unsigned continuations = 0;
        for (std::size_t k = 0; k < kCountBlock; ++k)
            continuations += (bytes[i + k] & 0xC0) == 0x80;
        units -= continuations;
    }
    for (; i < len; ++i)
        units -= isContinuation(bytes[i]);
    return units;
}

// Four 16-bit ASCII lanes of a word as four bytes, first lane lowest.
inline std::uint64_t narrowAsciiLanes(std::uint64_t word)
{
    word = (word | (word >> 8)) & 0x0000FFFF0000FFFFull;
    return (word | (word >> 16)) & 0xFFFFFFFFull;
}

// The top bit of each 16-bit lane of a word that holds a unit from U+0080
// below U+0800, a unit of two UTF-8 bytes. A lane's bits from a limit up,
// moved down one so that adding cannot carry into the next lane, reach the
// lane's top bit when any is set.
inline std::uint64_t twoByteLanes(std::uint64_t word)
{
    constexpr std::uint64_t kFrom0080 = 0x7FC07FC07FC07FC0ull;
    constexpr std::uint64_t kFrom0800 = 0x7C007C007C007C00ull;
    constexpr std::uint64_t kLaneTop = 0x8000800080008000ull;
    const std::uint64_t half = word >> 1;
    const std::uint64_t fromTwo = ((half & kFrom0080) + kFrom0080) & kLaneTop;
    const std::uint64_t fromThree = ((half & kFrom0800) + kFrom0800) & kLaneTop;
    return fromTwo & ~fromThree;
}

// The three UTF-8 bytes of a unit from U+0800, first byte lowest.
inline std::uint32_t packedThree(unsigned u)
{
    return (0xE0 | (u >> 12)) | ((0x80 | ((u >> 6) & 0x3F)) << 8) | ((0x80 | (u & 0x3F)) << 16);
}

// The UTF-8 bytes of one unit, first byte lowest, picked without a branch;
// the bytes past its length are left over and overwritten by what follows.
inline std::uint32_t packedUTF8(unsigned u)
{
    const std::uint32_t two = (0xC0 | (u >> 6)) | ((0x80 | (u & 0x3F)) << 8);
    const std::uint32_t three = packedThree(u);
    // Masks rather than a conditional, which the compiler would turn back
    // into branches.
    const std::uint32_t isOne = 0u - static_cast<std::uint32_t>(u < 0x80);
    const std::uint32_t isThree = 0u - static_cast<std::uint32_t>(u >= 0x800);
    return (u & isOne) | (two & ~(isOne | isThree)) | (three & isThree);
}

// Grows the result to hold, behind the units before `out`, one unit for each
// of the `bytesLeft` bytes; answers where `out` is in the grown result. Out of
// line, so that the decoding loop keeps its values in registers.
[[gnu::noinline]] unichar* makeRoomForEveryByte(ucstring* result, unichar* out, std::size_t bytesLeft)
{
    const std::size_t written = static_cast<std::size_t>(out - result->data());
    result->resize(std::max(result->size(), written + bytesLeft));
    return result->data() + written;
}

}  // namespace

// UTF-16 to UTF-8 sizes the result exactly in a first pass, so only the bytes
// of the result are cleared before they are written. Then blocks of eight
// units: all ASCII at once; otherwise each unit stores four bytes and moves on
// by its length, by a step chosen for the lengths the block holds (a branch on
// each unit only where the block is mostly of one length, since mixed lengths
// give a branch nothing to predict). Surrogates are encoded each on its own,
// never as one four-byte sequence.
void ucstringToUTF8String(const ucstring& convert, std::string* outResult)
{
    if (outResult == nullptr || convert.empty())
        return;
    const std::size_t start = outResult->size();
    const std::size_t count = convert.size();
    const unichar* in = convert.data();
    const std::size_t length = utf8Length(in, count);
    outResult->resize(start + length);
    unsigned char* out = reinterpret_cast<unsigned char*>(outResult->data()) + start;
    std::size_t i = 0;
    if constexpr (kWordLanesInOrder) {
        // Every unit is at least one byte, so with three more units behind a
        // block, its last four-byte store still ends inside the result.
        constexpr std::size_t kBlock = 8;
        while (i + kBlock + 3 <= count) {
            std::uint64_t low, high;
            std::memcpy(&low, in + i, sizeof low);
            std::memcpy(&high, in + i + 4, sizeof high);
            if (((low | high) & 0xFF80FF80FF80FF80ull) == 0) {
                const std::uint64_t bytes = narrowAsciiLanes(low) | (narrowAsciiLanes(high) << 32);
                std::memcpy(out, &bytes, sizeof bytes);
                out += kBlock;
                i += kBlock;
                continue;
            }
            // A block of one class of lengths goes by its own shorter step;
            // text mostly keeps to one class for a while.
            if (((low | high) & 0xF800F800F800F800ull) == 0) {
                for (std::size_t k = 0; k < kBlock; ++k) {
                    const unsigned u = unitValue(in[i + k]);
                    const std::uint32_t one = u < 0x80;
                    const std::uint32_t two = (0xC0 | (u >> 6)) | ((0x80 | (u & 0x3F)) << 8);
                    const std::uint32_t packed = (u & (0u - one)) | (two & (one - 1u));
                    std::memcpy(out, &packed, sizeof packed);
                    out += 2 - one;
                }
            } else if ((twoByteLanes(low) | twoByteLanes(high)) == 0) {
                // Ideographs with a little ASCII among them: a branch that
                // is mostly right costs less than the select.
                for (std::size_t k = 0; k < kBlock; ++k) {
                    const unsigned u = unitValue(in[i + k]);
                    if (u < 0x80) {
                        *out++ = static_cast<unsigned char>(u);
                    } else {
                        const std::uint32_t packed = packedThree(u);
                        std::memcpy(out, &packed, sizeof packed);
                        out += 3;
                    }
                }
            } else {
                for (std::size_t k = 0; k < kBlock; ++k) {
                    const unsigned u = unitValue(in[i + k]);
                    const std::uint32_t packed = packedUTF8(u);
                    std::memcpy(out, &packed, sizeof packed);
                    out += 1 + (u >= 0x80) + (u >= 0x800);
                }
            }
            i += kBlock;
        }
    }
    for (; i < count; ++i) {
        const unsigned u = unitValue(in[i]);
        if (u < 0x80) {
            *out++ = static_cast<unsigned char>(u);
        } else if (u < 0x800) {
            out[0] = static_cast<unsigned char>(0xC0 | (u >> 6));
            out[1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
            out += 2;
        } else {
            // Surrogates too: each unit on its own, never a four-byte sequence.
            out[0] = static_cast<unsigned char>(0xE0 | (u >> 12));
            out[1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            out[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
            out += 3;
        }
    }
}

std::string ucstringToUTF8String(const ucstring& convert)
{
    std::string result;
    ucstringToUTF8String(convert, &result);
    return result;
}

// UTF-8 to UTF-16 sizes the result at one unit per byte that is not a
// continuation byte: exact for valid text. Only a stray continuation byte (an
// invalid one, which becomes a unit of its own) can need more; the first one
// makes room for one unit per byte left. Runs of ASCII go eight bytes at a time.
ucstring _ucstringFromUTF8String(const char* convert, std::size_t len, bool lazy)
{
    ucstring result;
    if (convert == nullptr || len == 0)
        return result;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(convert);
    const std::size_t units = utf16LengthOfValid(bytes, len);
    result.resize(units);
    unichar* first = result.data();
    unichar* out = first;
    bool roomForEveryByte = units == len;
    std::size_t i = 0;
    // One character; `nearEnd` when fewer than three bytes are left, so that
    // the main loop reads the two bytes after a lead without checking.
    const auto decodeOne = [&](auto nearEnd) {
        const unsigned lead = bytes[i];
        if (lead < 0x80) {
            *out++ = static_cast<unichar>(lead);
            i += 1;
            // Behind an ASCII byte, the ASCII bytes of the next eight go at
            // once: all eight are widened and the result moves on by those
            // before the first other byte. Text that mixes ASCII with other
            // letters then has no branch on where that byte is.
            if constexpr (kWordLanesInOrder && !decltype(nearEnd)::value) {
                while (i + 8 <= len && static_cast<std::size_t>(out - first) + 8 <= result.size()) {
                    std::uint64_t word;
                    std::memcpy(&word, bytes + i, sizeof word);
                    for (int half = 0; half < 2; ++half) {
                        std::uint64_t lanes = (word >> (32 * half)) & 0xFFFFFFFFull;
                        lanes = (lanes | (lanes << 16)) & 0x0000FFFF0000FFFFull;
                        lanes = (lanes | (lanes << 8)) & 0x00FF00FF00FF00FFull;
                        std::memcpy(out + 4 * half, &lanes, sizeof lanes);
                    }
                    const std::uint64_t others = word & 0x8080808080808080ull;
                    const unsigned ascii = others == 0 ? 8u : static_cast<unsigned>(std::countr_zero(others)) / 8;
                    out += ascii;
                    i += ascii;
                    if (ascii < 8)
                        break;
                }
            }
            return;
        }
        // Near the end, bytes past it read as 0, which continues nothing.
        unsigned second, third;
        if constexpr (decltype(nearEnd)::value) {
            second = i + 1 < len ? bytes[i + 1] : 0;
            third = i + 2 < len ? bytes[i + 2] : 0;
        } else {
            second = bytes[i + 1];
            third = bytes[i + 2];
        }
        if (lead >= 0xE0) {
            const unsigned lowest = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
            if (lead <= 0xEF && second >= lowest && second <= 0xBF &&
                isContinuation(static_cast<unsigned char>(third))) {
                *out++ = static_cast<unichar>(((lead & 0x0F) << 12) | ((second & 0x3F) << 6) | (third & 0x3F));
                i += 3;
                // Ideographs come in runs: the next ones by a pattern test of
                // four bytes (a lead E1 to EF and two continuation bytes).
                if constexpr (kWordLanesInOrder && !decltype(nearEnd)::value) {
                    while (i + 4 <= len) {
                        std::uint32_t word;
                        std::memcpy(&word, bytes + i, sizeof word);
                        if ((word & 0xC0C0F0u) != 0x8080E0u || (word & 0xFFu) == 0xE0u)
                            break;
                        *out++ = static_cast<unichar>(((word & 0x0F) << 12) | ((word >> 2) & 0x0FC0) |
                                                      ((word >> 16) & 0x3F));
                        i += 3;
                    }
                }
                return;
            }
        } else if (lead >= 0xC2 && isContinuation(static_cast<unsigned char>(second))) {
            *out++ = static_cast<unichar>(((lead & 0x1F) << 6) | (second & 0x3F));
            i += 2;
            return;
        }
        // An invalid byte stands alone; the bytes after it are judged afresh.
        const unichar unit = static_cast<unichar>(lazy ? lead : 0x3F);
        if (!roomForEveryByte && isContinuation(static_cast<unsigned char>(lead))) {
            out = makeRoomForEveryByte(&result, out, len - i);
            first = result.data();
            roomForEveryByte = true;
        }
        *out++ = unit;
        i += 1;
    };
    while (i + 2 < len)
        decodeOne(std::false_type());
    while (i < len)
        decodeOne(std::true_type());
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
