// The macOS form of the 16-bit string: unsigned 16-bit UTF-16 code units with
// traits of our own, so the unit is 16 bits whatever wchar_t is.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <functional>
#include <ios>
#include <string>
#include <string_view>
#include <type_traits>

using unichar = unsigned short;

// Compares n units as unsigned numbers: -1 at the first smaller unit of s1, 1 at
// the first larger one, 0 when all n are equal.
constexpr int ucmemcmp(const unichar* s1, const unichar* s2, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i) {
        if (s1[i] < s2[i])
            return -1;
        if (s1[i] > s2[i])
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

struct unichar_traits {
    using char_type = unichar;
    using int_type = int;
    using off_type = std::streamoff;
    using pos_type = std::streampos;
    using state_type = std::mbstate_t;
    using comparison_category = std::strong_ordering;

    static constexpr void assign(char_type& r, const char_type& a) noexcept { r = a; }
    static constexpr bool eq(char_type a, char_type b) noexcept { return a == b; }
    static constexpr bool lt(char_type a, char_type b) noexcept { return a < b; }
    static constexpr int compare(const char_type* s1, const char_type* s2, std::size_t n) noexcept
    {
        return ucmemcmp(s1, s2, n);
    }
    static constexpr std::size_t length(const char_type* s) noexcept { return uclen(s); }
    static constexpr const char_type* find(const char_type* s, std::size_t n, const char_type& a) noexcept
    {
        std::size_t i = 0;
        if (!std::is_constant_evaluated()) {
            // Four units per step: a lane equal to `a` becomes zero after the xor.
            const std::uint64_t pattern = 0x0001000100010001ull * a;
            for (; i + 4 <= n; i += 4) {
                std::uint64_t word;
                std::memcpy(&word, s + i, sizeof word);
                word ^= pattern;
                if (((word - 0x0001000100010001ull) & ~word & 0x8000800080008000ull) != 0)
                    break;
            }
        }
        for (; i < n; ++i)
            if (s[i] == a)
                return s + i;
        return nullptr;
    }
    static constexpr char_type* move(char_type* s1, const char_type* s2, std::size_t n) noexcept
    {
        if (n == 0)
            return s1;
        if (std::is_constant_evaluated()) {
            if (s1 < s2)
                for (std::size_t i = 0; i < n; ++i)
                    s1[i] = s2[i];
            else
                for (std::size_t i = n; i > 0; --i)
                    s1[i - 1] = s2[i - 1];
            return s1;
        }
        std::memmove(s1, s2, n * sizeof(char_type));
        return s1;
    }
    static constexpr char_type* copy(char_type* s1, const char_type* s2, std::size_t n) noexcept
    {
        if (n == 0)
            return s1;
        if (std::is_constant_evaluated()) {
            for (std::size_t i = 0; i < n; ++i)
                s1[i] = s2[i];
            return s1;
        }
        std::memcpy(s1, s2, n * sizeof(char_type));
        return s1;
    }
    static constexpr char_type* assign(char_type* s, std::size_t n, char_type a) noexcept
    {
        std::size_t i = 0;
        if (!std::is_constant_evaluated()) {
            // Four units per store; the fill of a new string is on StrCat's path.
            const std::uint64_t pattern = 0x0001000100010001ull * a;
            for (; i + 4 <= n; i += 4)
                std::memcpy(s + i, &pattern, sizeof pattern);
        }
        for (; i < n; ++i)
            s[i] = a;
        return s;
    }
    static constexpr int_type not_eof(int_type c) noexcept { return c == eof() ? 0 : c; }
    static constexpr char_type to_char_type(int_type c) noexcept { return static_cast<char_type>(c); }
    static constexpr int_type to_int_type(char_type c) noexcept { return static_cast<int_type>(c); }
    static constexpr bool eq_int_type(int_type a, int_type b) noexcept { return a == b; }
    static constexpr int_type eof() noexcept { return -1; }
};

using ucstring = std::basic_string<unichar, unichar_traits>;

template <>
struct std::hash<ucstring> {
    std::size_t operator()(const ucstring& s) const noexcept
    {
        return std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char*>(s.data()), s.size() * sizeof(unichar)));
    }
};
