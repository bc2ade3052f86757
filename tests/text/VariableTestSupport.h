// Readable forms of variables for the variable tests: UTF-8 text, and one
// name:type:text entry per variable of an array.
#pragma once

#include <string>

#include "text/MoxVariableArray.h"

inline std::string utf8(const ucstring& s)
{
    return ucstringToUTF8String(s);
}

// name:type:text of every variable, in order, separated by "|".
inline std::string describe(const MoxVariableArray& array)
{
    std::string result;
    for (const MoxVariable& v : array) {
        if (!result.empty())
            result += '|';
        result += utf8(v.name()) + ":" + std::to_string(v.type()) + ":" + utf8(v.variableAsString());
    }
    return result;
}
