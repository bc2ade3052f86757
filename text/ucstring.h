// The system's 16-bit text type and its conversions to UTF-8, to 8-bit text,
// to Unicode Normalization Form C, and the byte-order sniffing of raw buffers.
// The per-system form of the type (and the bridges to the operating system's
// string) comes from ucstring_form.h, chosen by the build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ucstring_form.h"

static_assert(sizeof(unichar) == 2, "ucstring holds 16-bit units");

using ucstringlist = std::vector<ucstring>;

// Character-set codes of checkForUnicodeCharSet and the string-list files.
constexpr short kCharSetUTF16 = 0;
constexpr short kCharSetUTF8 = 1;

// Appends the UTF-8 bytes of `convert` to *outResult; does nothing when
// outResult is null or the text is empty. Every unit is encoded on its own, so a
// surrogate pair becomes two three-byte sequences.
void ucstringToUTF8String(const ucstring& convert, std::string* outResult);
std::string ucstringToUTF8String(const ucstring& convert);

// Decodes len bytes of UTF-8. An invalid byte becomes U+003F, or with `lazy` the
// unit of the byte's own value (the Latin-1 reading).
ucstring _ucstringFromUTF8String(const char* convert, std::size_t len, bool lazy);
// The whole std::string, NUL bytes included.
ucstring ucstringFromUTF8String(const std::string& convert, bool lazy = false);
// Up to the first NUL byte; a null pointer gives an empty text.
ucstring ucstringFromUTF8CStr(const char* convert, bool lazy = false);
// A fixed text of the code (a UTF-8 literal) by the strict decoder: the one
// helper every layer uses for its literals.
inline ucstring u8text(const char* utf8)
{
    return ucstringFromUTF8CStr(utf8);
}

// One byte per unit, keeping the low 8 bits; and one unit per byte.
std::string ucstringToString(const ucstring& convert);
ucstring ucstringFromString(const std::string& convert);

// The text in Unicode Normalization Form C.
ucstring stringNormalizeUnicode(const ucstring& working);
// Equal after normalisation and ASCII upper-casing (other letters keep their case).
bool stringNormalizeUnicodeUpperCaseCompare(const ucstring& string1, const ucstring& string2);

// Looks at the first four bytes at most for a byte-order mark or a UTF-16
// pattern. Every out-parameter given is first set to UTF-8, big-endian, no mark.
bool checkForUnicodeCharSet(const void* bytes, std::uint16_t bytesLength, short* charSet, bool* littleEndian,
                            std::uint16_t* bomLength);
