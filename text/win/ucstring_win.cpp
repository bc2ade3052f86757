// The Windows form's bridges to the runtime's string and its normalisation.
#include "text/win/ucstring_win.h"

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

inline bool isHighSurrogate(unichar u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool isLowSurrogate(unichar u) { return u >= 0xDC00 && u <= 0xDFFF; }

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

// The runtime refuses text holding an unpaired surrogate, which host data can
// carry. Such a unit never combines with its neighbours, so the runs between
// them are normalised on their own and the lone units kept: the same result the
// macOS form gives, and no exception for the caller.
ucstring stringNormalizeUnicode(const ucstring& working)
{
    ucstring result;
    result.reserve(working.size());
    std::size_t runStart = 0;
    std::size_t i = 0;
    while (i < working.size()) {
        const unichar u = working[i];
        if (isHighSurrogate(u) && i + 1 < working.size() && isLowSurrogate(working[i + 1])) {
            i += 2;
            continue;
        }
        if (isHighSurrogate(u) || isLowSurrogate(u)) {
            result += normalizeRun(working, runStart, i);
            result.push_back(u);
            runStart = ++i;
            continue;
        }
        ++i;
    }
    result += normalizeRun(working, runStart, working.size());
    return result;
}
