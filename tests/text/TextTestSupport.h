// Small builders for the text tests: ucstrings and byte strings from literal
// unit or byte values, the same in both forms, and readable failure output.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <string>

#include "text/ucstring.h"

// Turns literal values into the strings the tests compare, and prints a ucstring with every unit
// visible when a comparison fails. UL builds each element through U, which stops at the first zero
// unit, so text with a zero inside has to come from units or bytes.
inline ucstring U(const char16_t* s)
{
    ucstring result;
    for (; *s; ++s)
        result.push_back(static_cast<unichar>(*s));
    return result;
}

inline ucstring units(std::initializer_list<unsigned> values)
{
    ucstring result;
    for (unsigned v : values)
        result.push_back(static_cast<unichar>(v));
    return result;
}

inline std::string bytes(std::initializer_list<unsigned> values)
{
    std::string result;
    for (unsigned v : values)
        result.push_back(static_cast<char>(v));
    return result;
}

inline ucstringlist UL(std::initializer_list<const char16_t*> items)
{
    ucstringlist result;
    for (const char16_t* s : items)
        result.push_back(U(s));
    return result;
}

inline void PrintTo(const ucstring& s, std::ostream* os)
{
    *os << "u\"";
    for (unichar c : s) {
        // Going through unsigned short keeps the value at or below 0xFFFF, so the escape is six
        // characters and its terminator fits in the buffer.
        const unsigned u = static_cast<unsigned short>(c);
        if (u >= 0x20 && u < 0x7F && u != '"' && u != '\\') {
            *os << static_cast<char>(u);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04X", u);
            *os << buffer;
        }
    }
    *os << "\"";
}
