// The Windows form's bridges to the runtime's string and its normalisation.
#include "text/win/ucstring_win.h"

#include <cstdint>
#include <exception>
#include <new>

clr::String ucstringCreateSystemString(const ucstring& convert)
{
    return clr::String(convert.data(), convert.size());
}

ucstring ucstringFromSystemString(const clr::String& convert)
{
    return convert.units();
}

namespace {

inline bool isHighSurrogate(unichar u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}
inline bool isLowSurrogate(unichar u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

// U+FDD0 to U+FDEF and the last two code points of every plane.
inline bool isNoncharacter(std::uint32_t codePoint)
{
    return (codePoint >= 0xFDD0 && codePoint <= 0xFDEF) || (codePoint & 0xFFFE) == 0xFFFE;
}

ucstring normalizeRun(const ucstring& working, std::size_t begin, std::size_t end)
{
    if (begin == end)
        return ucstring();
    ucstring run = working.substr(begin, end - begin);
    try {
        return ucstringFromSystemString(ucstringCreateSystemString(run).Normalize(clr::NormalizationForm::FormC));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // A run the runtime still refuses is kept as it came.
        return run;
    }
}

}  // namespace

// The runtime refuses a whole text that holds an unpaired surrogate or a
// noncharacter (U+FFFE, U+FDD0 ...), both of which host data can carry. Such a
// unit is a starter that composes with nothing, so the runs between them are
// normalised on their own and the refused units kept: the result the macOS
// form gives, and no exception for the caller.
ucstring stringNormalizeUnicode(const ucstring& working)
{
    ucstring result;
    result.reserve(working.size());
    std::size_t runStart = 0;
    std::size_t i = 0;
    while (i < working.size()) {
        const unichar u = working[i];
        std::size_t length = 1;
        bool refused = false;
        if (isHighSurrogate(u) && i + 1 < working.size() && isLowSurrogate(working[i + 1])) {
            length = 2;
            const std::uint32_t codePoint = 0x10000 + ((static_cast<std::uint32_t>(u) - 0xD800) << 10) +
                                            (static_cast<std::uint32_t>(working[i + 1]) - 0xDC00);
            refused = isNoncharacter(codePoint);
        } else {
            refused = isHighSurrogate(u) || isLowSurrogate(u) || isNoncharacter(static_cast<std::uint16_t>(u));
        }
        if (refused) {
            result += normalizeRun(working, runStart, i);
            result.append(working, i, length);
            runStart = i + length;
        }
        i += length;
    }
    result += normalizeRun(working, runStart, working.size());
    return result;
}
