// The Windows form of the 16-bit string: the standard wide string, whose unit
// is a 16-bit UTF-16 code unit there.
#pragma once

#include <cstddef>
#include <string>

using unichar = wchar_t;
using ucstring = std::wstring;

static_assert(sizeof(unichar) == 2, "the Windows form needs 16-bit wide characters");

// Compares n units as unsigned numbers: -1 at the first smaller unit of s1, 1 at
// the first larger one, 0 when all n are equal.
constexpr int ucmemcmp(const unichar* s1, const unichar* s2, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned a = static_cast<unsigned short>(s1[i]), b = static_cast<unsigned short>(s2[i]);
        if (a < b)
            return -1;
        if (a > b)
            return 1;
    }
    return 0;
}

// Number of units before the first unit 0.
constexpr std::size_t uclen(const unichar* s) noexcept
{
    std::size_t n = 0;
    while (s[n] != 0)
        ++n;
    return n;
}
