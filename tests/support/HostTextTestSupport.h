// Text helpers shared by the tests that talk to the test host: ucstring to
// and from UTF-16 literals and UTF-8, host texts to and from UTF-16, and the
// host put back to an empty state between tests.
#pragma once

#include <string>
#include <string_view>

#include "Host.h"
#include "fmx/fmx.h"
#include "text/ucstring.h"

namespace hosttext {

inline ucstring U(std::u16string_view s)
{
    ucstring result;
    for (char16_t c : s)
        result.push_back(static_cast<unichar>(c));
    return result;
}

inline std::u16string u16(const ucstring& s)
{
    std::u16string result;
    for (unichar c : s)
        result.push_back(static_cast<char16_t>(c));
    return result;
}

inline std::string utf8(const ucstring& s)
{
    return ucstringToUTF8String(s);
}

inline void assign(fmx::Text& t, std::u16string_view s)
{
    t.AssignUnicodeWithLength(s.data(), static_cast<fmx::uint32>(s.size()));
}

inline std::u16string textOf(const fmx::Text& t)
{
    std::u16string s(t.GetSize(), u'\0');
    if (!s.empty())
        t.GetUnicode(s.data(), 0, static_cast<fmx::uint32>(s.size()));
    return s;
}

// No plug-in, no files, no injected failures, default switches.
inline void resetHost(moxhost::Host& h)
{
    h.unloadPlugin();
    h.closeAllFiles();
    h.clearFailures();
    h.setSwitches(moxhost::HostSwitches{});
}

}  // namespace hosttext
