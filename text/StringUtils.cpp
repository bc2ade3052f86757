// String utilities. The 8- and 16-bit forms share templates; they differ only
// in the white-space set of the trims (ASCII blanks for 8-bit text).
#include "text/StringUtils.h"

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

namespace {

// Supplies the text primitives: trimming, case change, searching, replacing, splitting a name from
// its value, and converting to and from numbers and booleans. Public overloads for 8-bit and
// 16-bit text pass into shared templates, which read characters through unitValue and the
// overloaded isSpaceUnit so that one body fits both widths. Case handling covers ASCII letters
// only and never changes a text's length, which several comparisons build on. Functions that
// return a text leave their input as it was, while the InPlace forms write through a pointer and
// ignore null.
inline unsigned unitValue(unichar u)
{
    return static_cast<std::uint16_t>(u);
}
// Plain char can be signed, so the cast goes through unsigned char: byte 0xE9 becomes 233 and not
// a huge value, which keeps the range tests correct.
inline unsigned unitValue(char c)
{
    return static_cast<unsigned char>(c);
}

inline bool isSpaceUnit(unichar c)
{
    return charIsSpace(c);
}
// The overload for char picks the narrower set. ASCII blanks never occur inside a multi-byte UTF-8
// sequence, so a trim can't cut one apart, whereas treating byte 0xA0 as a blank could.
inline bool isSpaceUnit(char c)
{
    return charIsASCIISpace(c);
}

// Moves a to z only, by offset: b is 98, less 97 plus 65 gives 66, which is B. Everything else
// comes back unchanged, accented letters included, so no locale affects the result.
template <class C>
inline C upperUnit(C c)
{
    const unsigned v = unitValue(c);
    return (v >= 'a' && v <= 'z') ? static_cast<C>(v - 'a' + 'A') : c;
}

template <class C>
inline C lowerUnit(C c)
{
    const unsigned v = unitValue(c);
    return (v >= 'A' && v <= 'Z') ? static_cast<C>(v - 'A' + 'a') : c;
}

template <class C>
inline bool unitsEqual(C a, C b, bool caseInsensitive)
{
    return caseInsensitive ? upperUnit(a) == upperUnit(b) : a == b;
}

// Each loop is bounded by the other index. A text of blanks only brings start up to end, the
// second loop then does nothing, and the result is empty.
template <class S>
S trimT(const S& working, bool left, bool right)
{
    std::size_t start = 0;
    std::size_t end = working.size();
    if (left)
        while (start < end && isSpaceUnit(working[start]))
            ++start;
    if (right)
        while (end > start && isSpaceUnit(working[end - 1]))
            --end;
    return working.substr(start, end - start);
}

template <class S>
S changeCaseT(const S& working, bool upper)
{
    S result(working);
    for (auto& c : result)
        c = upper ? upperUnit(c) : lowerUnit(c);
    return result;
}

// Makes no bounds check: the caller must ensure that findLength units can be read from working. A
// length of 0 matches at once, which is why an empty search text counts as both a prefix and a
// suffix.
template <class C>
bool matchesAt(const C* working, const C* find, std::size_t findLength, bool caseInsensitive)
{
    for (std::size_t i = 0; i < findLength; ++i)
        if (!unitsEqual(working[i], find[i], caseInsensitive))
            return false;
    return true;
}

// Finds the given occurrence, counting from start: forwards when it is positive, backwards when it
// is negative. Every matching position counts, overlapping ones too, so the second aa in aaa is at
// 1. The result is a position from the beginning of the text in both directions, or npos.
template <class S>
std::size_t findNthT(const S& working, const typename S::value_type* find, std::size_t findLength, bool caseInsensitive,
                     std::size_t start, std::int16_t occurrence)
{
    // The length test also protects the next subtraction, which is unsigned and would wrap if find
    // were longer than the text.
    if (occurrence == 0 || working.empty() || findLength == 0 || findLength > working.size())
        return npos;
    const std::size_t last = working.size() - findLength;
    // A start of npos, or one too far right for a full match, is moved to the last position where
    // find still fits. Backward searches can therefore pass npos to begin at the end; a forward
    // search from there tests just that one position.
    std::size_t pos = (start == npos || start > last) ? last : start;
    const bool forward = occurrence > 0;
    // Negated as an int because the lowest 16-bit value, -32768, has no positive counterpart in 16
    // bits.
    int remaining = forward ? occurrence : -static_cast<int>(occurrence);
    for (;;) {
        // The short circuit lets the count drop only on a match.
        if (matchesAt(working.data() + pos, find, findLength, caseInsensitive) && --remaining == 0)
            return pos;
        if (forward) {
            if (pos == last)
                return npos;
            ++pos;
        } else {
            // Tested before stepping, since pos is unsigned and would wrap below 0.
            if (pos == 0)
                return npos;
            --pos;
        }
    }
}

// The copy and in-place forms give the same result: matches are found left to
// right in the original text, so inserted text is never searched again.
template <class S>
S replaceAllT(const S& working, const S& find, const S& replacement, bool caseInsensitive)
{
    // An empty find would match at every position without moving from forward, so the loop below
    // would never end.
    if (find.empty())
        return working;
    S result;
    std::size_t from = 0;
    for (;;) {
        const std::size_t rest = working.size() - from;
        if (find.size() > rest)
            break;
        std::size_t match = npos;
        for (std::size_t p = from; p + find.size() <= working.size(); ++p)
            if (matchesAt(working.data() + p, find.data(), find.size(), caseInsensitive)) {
                match = p;
                break;
            }
        if (match == npos)
            break;
        result.append(working, from, match - from);
        result.append(replacement);
        // Continues behind the match in the source text. Replacing aa by b in aaa gives ba: one
        // match at 0, then a single a that is too short to match and is copied as the tail.
        from = match + find.size();
    }
    // Copies what lies behind the last match, or the whole text if there was none.
    result.append(working, from, S::npos);
    return result;
}

template <class S>
void replaceCharInPlaceT(S* ioWorking, typename S::value_type find, typename S::value_type replacement,
                         bool caseInsensitive)
{
    if (ioWorking == nullptr)
        return;
    for (auto& c : *ioWorking)
        if (unitsEqual(c, find, caseInsensitive))
            c = replacement;
}

// Has no general body. Only the two specialisations below exist, because the C library has
// separate functions for narrow and wide text.
template <class S>
std::int64_t toIntegerT(const S& working, std::int8_t base);

template <>
std::int64_t toIntegerT(const std::string& working, std::int8_t base)
{
    // strtoll stops at the first NUL, as the C library reads the text.
    return static_cast<std::int64_t>(std::strtoll(working.c_str(), nullptr, base));
}

template <>
std::int64_t toIntegerT(const ucstring& working, std::int8_t base)
{
    // wchar_t is 16 bits on some platforms and 32 on others, so the units are copied one by one
    // and not reinterpreted. As with strtoll, text without a number gives 0 and a value out of
    // range gives the nearest 64-bit limit.
    const std::wstring wide(working.begin(), working.end());
    return static_cast<std::int64_t>(std::wcstoll(wide.c_str(), nullptr, base));
}

template <class S>
bool startsWithT(const S& working, const S& search, bool caseInsensitive)
{
    if (search.size() > working.size())
        return false;
    return matchesAt(working.data(), search.data(), search.size(), caseInsensitive);
}

template <class S>
bool endsWithT(const S& working, const S& search, bool caseInsensitive)
{
    if (search.size() > working.size())
        return false;
    // The length check above keeps this offset from wrapping: a search text of 3 in a text of 7 is
    // compared from position 4.
    return matchesAt(working.data() + (working.size() - search.size()), search.data(), search.size(), caseInsensitive);
}

}  // namespace

bool charIsSpace(unichar c)
{
    const unsigned u = unitValue(c);
    // Settles ASCII and Latin-1 text here, so the switch is reached only for higher units.
    if (u <= 0x00A0)
        return (u >= 0x0009 && u <= 0x000D) || u == 0x0020 || u == 0x0085 || u == 0x00A0;
    switch (u) {
    case 0x1680:
    case 0x180E:
    case 0x200C:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    // The range ends at 0x200A and the switch lists 0x200C, so U+200B is not a blank.
    default: return u >= 0x2000 && u <= 0x200A;
    }
}

bool charIsASCIISpace(char c)
{
    const unsigned u = unitValue(c);
    return (u >= 0x09 && u <= 0x0D) || u == 0x20;
}

ucstring stringTrimT(const ucstring& working, bool left, bool right)
{
    return trimT(working, left, right);
}
std::string stringTrimT(const std::string& working, bool left, bool right)
{
    return trimT(working, left, right);
}
ucstring stringTrim(const ucstring& working)
{
    return trimT(working, true, true);
}
ucstring stringTrimLeft(const ucstring& working)
{
    return trimT(working, true, false);
}
ucstring stringTrimRight(const ucstring& working)
{
    return trimT(working, false, true);
}
std::string stringTrim(const std::string& working)
{
    return trimT(working, true, true);
}
std::string stringTrimLeft(const std::string& working)
{
    return trimT(working, true, false);
}
std::string stringTrimRight(const std::string& working)
{
    return trimT(working, false, true);
}

ucstring stringLeft(const ucstring& working, std::size_t count)
{
    return working.substr(0, count);
}

ucstring stringRight(const ucstring& working, std::size_t count)
{
    // Also keeps the subtraction below from wrapping when count exceeds the size. For abcdef and a
    // count of 2, the substring starts at 4 and gives ef.
    if (count >= working.size())
        return working;
    return working.substr(working.size() - count);
}

ucstring stringChangeCaseT(const ucstring& working, bool upper)
{
    return changeCaseT(working, upper);
}
std::string stringChangeCaseT(const std::string& working, bool upper)
{
    return changeCaseT(working, upper);
}
ucstring stringUpperCase(const ucstring& working)
{
    return changeCaseT(working, true);
}
std::string stringUpperCase(const std::string& working)
{
    return changeCaseT(working, true);
}
ucstring stringLowerCase(const ucstring& working)
{
    return changeCaseT(working, false);
}
std::string stringLowerCase(const std::string& working)
{
    return changeCaseT(working, false);
}

ucstring stringTitleCase(const ucstring& working)
{
    ucstring result(working);
    bool afterSpace = false;
    for (auto& c : result) {
        // A run of blanks leaves the flag set, and the next other unit uses it up even when it
        // isn't a letter: behind a blank, 2ND becomes 2nd.
        if (charIsSpace(c)) {
            afterSpace = true;
        } else if (afterSpace) {
            c = upperUnit(c);
            afterSpace = false;
        } else {
            c = lowerUnit(c);
        }
    }
    return result;
}

// Splits at the first delimiter only and trims the name, while stringValue returns the rest
// untouched. With an equals sign, the text Key = a=b has the name Key and the value a=b with its
// leading blank. Both give an empty string when there is no delimiter.
ucstring stringName(const ucstring& working, unichar delimiter)
{
    const std::size_t at = working.find(delimiter);
    if (at == ucstring::npos)
        return ucstring();
    return trimT(working.substr(0, at), true, true);
}

ucstring stringValue(const ucstring& working, unichar delimiter)
{
    const std::size_t at = working.find(delimiter);
    if (at == ucstring::npos)
        return ucstring();
    return working.substr(at + 1);
}

std::int64_t stringToInteger(const std::string& working, std::int8_t base)
{
    return toIntegerT(working, base);
}
std::int64_t stringToInteger(const ucstring& working, std::int8_t base)
{
    return toIntegerT(working, base);
}

// The C library settles what the text holds: its leading white space, sign,
// hexadecimal and special forms, where the number ends, and the limit values
// out of range. Its decimal reading is not correctly rounded everywhere (the
// Windows runtime misses by one double now and then), so a decimal number is
// read once more with from_chars, which is, and the forms agree to the bit.
double stringToDouble(const ucstring& working)
{
    const std::wstring wide(working.begin(), working.end());
    wchar_t* end = nullptr;
    const double libraryValue = std::wcstod(wide.c_str(), &end);
    std::size_t start = 0;
    // from_chars accepts neither leading white space nor a plus sign, though wcstod does, so both
    // are stepped over. A minus sign is understood by both and stays.
    while (start < wide.size() && std::iswspace(static_cast<std::wint_t>(wide[start])))
        ++start;
    // When the text is exhausted, start equals the size, and reading there is allowed: it yields
    // the terminating null.
    if (wide[start] == L'+')
        ++start;
    const std::size_t stop = static_cast<std::size_t>(end - wide.c_str());
    // If wcstod found no number, end points to the beginning and stop is 0, so the library's 0 is
    // returned. For two blanks followed by +1.5kg, start is 3 and stop is 6, leaving 1.5.
    if (stop <= start)
        return libraryValue;
    std::string number;
    number.reserve(stop - start);
    for (std::size_t i = start; i < stop; ++i) {
        const wchar_t c = wide[i];
        // Without its prefix handling, from_chars would read only the 0 of a hexadecimal number.
        // Units above 0x7F can't be carried over into the 8-bit copy, so both cases keep the
        // library's value.
        if (c == L'x' || c == L'X' || static_cast<unsigned>(c) > 0x7F)
            return libraryValue;
        number.push_back(static_cast<char>(c));
    }
    double value = 0.0;
    const std::from_chars_result read = std::from_chars(number.data(), number.data() + number.size(), value);
    // The second reading counts only if it succeeds and uses every character the library used.
    // Out-of-range numbers fail here and so keep the limit values from wcstod.
    if (read.ec != std::errc() || read.ptr != number.data() + number.size())
        return libraryValue;
    return value;
}

std::string stringFromInteger(std::int64_t value)
{
    // The longest result, the lowest 64-bit value, takes 20 characters and a terminator.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%" PRId64, value);
    return buffer;
}

std::string stringFromDouble(double value, int precision)
{
    char buffer[64];
    const int needed = std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
    if (needed < 0)
        return std::string();
    // snprintf returns the length without the terminator, so 63 characters still fit, while 64
    // means the buffer holds a cut-off text.
    if (static_cast<std::size_t>(needed) < sizeof buffer)
        return std::string(buffer, static_cast<std::size_t>(needed));
    // A large precision can need more room than the stack buffer holds.
    std::string result(static_cast<std::size_t>(needed) + 1, '\0');
    std::snprintf(result.data(), result.size(), "%.*g", precision, value);
    // The string was made one longer to hold the terminator snprintf writes; this removes it
    // again.
    result.resize(static_cast<std::size_t>(needed));
    return result;
}

bool stringParseBoolean(const std::string& inWorking)
{
    const std::string normal = stringNormalize(inWorking);
    if (normal == "T" || normal == "TRUE" || normal == "Y" || normal == "YES" || normal == "ON")
        return true;
    // Any other text is true when the number it begins with is above 0: 2 and 12abc are true,
    // while 0, -1 and abc1 are false.
    return stringHasDigits(normal) && std::strtoll(normal.c_str(), nullptr, 10) > 0;
}

// One byte per unit for the 8-bit reading. A unit beyond U+00FF has no byte of
// its own; its low byte could pass for a Latin letter or a digit (Cyrillic б to
// й would read as 1 to 9), so it becomes a byte that is neither.
bool stringParseBoolean(const ucstring& working)
{
    std::string narrowed;
    narrowed.reserve(working.size());
    for (unichar unit : working)
        narrowed.push_back(unitValue(unit) <= 0xFF ? static_cast<char>(unitValue(unit)) : '?');
    // Trimming happens after narrowing, so the ASCII blank set applies here, not the wider 16-bit
    // one.
    return stringParseBoolean(narrowed);
}

ucstring stringNormalize(const ucstring& working)
{
    return changeCaseT(trimT(working, true, true), true);
}
std::string stringNormalize(const std::string& working)
{
    return changeCaseT(trimT(working, true, true), true);
}

// Gives the answer of comparing stringNormalize(working) with normalized, but without building a
// string. The second argument must already be trimmed and upper-cased; a lower-case letter in it
// can never match.
bool stringNormalizesTo(const ucstring& working, const ucstring& normalized)
{
    // Trimming only shortens; and a printable ASCII unit, the usual end of a
    // name, is no blank without asking charIsSpace.
    if (working.size() < normalized.size())
        return false;
    const auto blank = [](unichar c) {
        const unsigned u = unitValue(c);
        return (u <= 0x20 || u >= 0x7F) && isSpaceUnit(c);
    };
    std::size_t start = 0;
    std::size_t end = working.size();
    while (start < end && blank(working[start]))
        ++start;
    while (end > start && blank(working[end - 1]))
        --end;
    // Besides rejecting other lengths, this keeps the index into normalized within range in the
    // loop below. For Yes with a blank on each side, start is 1 and end is 4, which fits the 3
    // units of YES.
    if (end - start != normalized.size())
        return false;
    for (std::size_t i = start; i < end; ++i)
        if (upperUnit(working[i]) != normalized[i - start])
            return false;
    return true;
}

bool stringHasDigits(const std::string& working)
{
    for (char c : working)
        if (c >= '0' && c <= '9')
            return true;
    return false;
}

std::size_t stringFindNth(const ucstring& working, const ucstring& find, bool caseInsensitive, std::size_t start,
                          std::int16_t occurrence)
{
    return findNthT(working, find.data(), find.size(), caseInsensitive, start, occurrence);
}

std::size_t stringFindNth(const ucstring& working, unichar find, bool caseInsensitive, std::size_t start,
                          std::int16_t occurrence)
{
    // A single unit is searched as a text of length 1 through the parameter's address, which is
    // valid until the call returns.
    return findNthT(working, &find, 1, caseInsensitive, start, occurrence);
}

std::size_t stringFindNth(const std::string& working, const std::string& find, bool caseInsensitive, std::size_t start,
                          std::int16_t occurrence)
{
    return findNthT(working, find.data(), find.size(), caseInsensitive, start, occurrence);
}

std::size_t stringFindNth(const std::string& working, char find, bool caseInsensitive, std::size_t start,
                          std::int16_t occurrence)
{
    return findNthT(working, &find, 1, caseInsensitive, start, occurrence);
}

ucstring stringReplaceAll(const ucstring& working, const ucstring& find, const ucstring& replacement,
                          bool caseInsensitive)
{
    return replaceAllT(working, find, replacement, caseInsensitive);
}

ucstring stringReplaceAll(const ucstring& working, unichar find, unichar replacement, bool caseInsensitive)
{
    ucstring result(working);
    replaceCharInPlaceT(&result, find, replacement, caseInsensitive);
    return result;
}

std::string stringReplaceAll(const std::string& working, const std::string& find, const std::string& replacement,
                             bool caseInsensitive)
{
    return replaceAllT(working, find, replacement, caseInsensitive);
}

std::string stringReplaceAll(const std::string& working, char find, char replacement, bool caseInsensitive)
{
    std::string result(working);
    replaceCharInPlaceT(&result, find, replacement, caseInsensitive);
    return result;
}

void stringReplaceAllInPlace(ucstring* ioWorking, const ucstring& find, const ucstring& replacement,
                             bool caseInsensitive)
{
    // The result is built in a separate string and assigned afterwards, so find or replacement may
    // refer to the very text being changed.
    if (ioWorking != nullptr && !find.empty())
        *ioWorking = replaceAllT(*ioWorking, find, replacement, caseInsensitive);
}

void stringReplaceAllInPlace(ucstring* ioWorking, unichar find, unichar replacement, bool caseInsensitive)
{
    replaceCharInPlaceT(ioWorking, find, replacement, caseInsensitive);
}

void stringReplaceAllInPlace(std::string* ioWorking, const std::string& find, const std::string& replacement,
                             bool caseInsensitive)
{
    if (ioWorking != nullptr && !find.empty())
        *ioWorking = replaceAllT(*ioWorking, find, replacement, caseInsensitive);
}

void stringReplaceAllInPlace(std::string* ioWorking, char find, char replacement, bool caseInsensitive)
{
    replaceCharInPlaceT(ioWorking, find, replacement, caseInsensitive);
}

bool stringStartsWith(const ucstring& working, const ucstring& search, bool caseInsensitive)
{
    return startsWithT(working, search, caseInsensitive);
}

bool stringEndsWith(const ucstring& working, const ucstring& search, bool caseInsensitive)
{
    return endsWithT(working, search, caseInsensitive);
}

// Tests unit by unit and asks for no particular content beyond a non-empty text. With the matching
// flags, a lone point or a text of blanks passes. With both check flags off, every unit that isn't
// a blank is accepted.
bool stringIsAlphaNumericT(const ucstring& working, bool checkAlpha, bool checkNumeric, bool whitespaceOK,
                           bool decimalOK, bool allowMultipleDecimals)
{
    if (working.empty())
        return false;
    bool sawDecimal = false;
    for (unichar unit : working) {
        const unsigned u = unitValue(unit);
        // The point gets its own handling only when digits are checked; in a letters-only check it
        // reaches the letter test and fails. Without allowMultipleDecimals, 1.2.3 is rejected at
        // its second point.
        if (u == '.' && checkNumeric) {
            if (!decimalOK || (sawDecimal && !allowMultipleDecimals))
                return false;
            sawDecimal = true;
            continue;
        }
        if (charIsSpace(unit)) {
            if (!whitespaceOK)
                return false;
            continue;
        }
        // Letters and digits by the default ("C") locale's classification: ASCII only.
        const bool isDigit = u >= '0' && u <= '9';
        const bool isLetter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        if (checkAlpha && checkNumeric) {
            if (!isDigit && !isLetter)
                return false;
        } else if (checkAlpha) {
            if (!isLetter)
                return false;
        } else if (checkNumeric) {
            if (!isDigit)
                return false;
        }
    }
    return true;
}

bool stringIsNumeric(const ucstring& working, bool decimalOK, bool whitespaceOK, bool allowMultipleDecimals)
{
    // decimalOK and whitespaceOK stand in the opposite order in the two signatures. All are bool,
    // so the compiler would accept a mix-up without complaint. A sign is not a digit, so -5 is not
    // numeric here.
    return stringIsAlphaNumericT(working, false, true, whitespaceOK, decimalOK, allowMultipleDecimals);
}
