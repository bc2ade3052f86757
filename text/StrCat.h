// Joins many pieces into one string with a single allocation: a chain of plus
// operations, starting at a StrCatSeed, describes the pieces without copying
// them; converting the chain measures the total, allocates once and writes each
// piece straight into place. Works for ucstring and 8-bit std::string.
//
//     ucstring msg = StrCatSeed() + name + unichar(')') + tail;
//
// The links only point at the pieces and at each other, so a chain must be
// converted within the full expression that builds it; never store one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "text/ucstring.h"

// Receives the text of a broken invariant of a chain (function name, assertion).
// The chain goes on and returns its string; the default reports nowhere.
using StrCatAssertHandler = void (*)(const char* function, const char* assertion);
StrCatAssertHandler setStrCatAssertHandler(StrCatAssertHandler handler);
void strCatReportAssert(const char* function, const char* assertion);

struct StrCatSeed {};

using StrCatDataType = std::uint32_t;
constexpr StrCatDataType StrCatDataTypeSeed = 0;
constexpr StrCatDataType StrCatDataTypeSingle = 1;
constexpr StrCatDataType StrCatDataTypeString = 2;
constexpr StrCatDataType StrCatDataTypeStrCat = 3;

template <class S>
class StrCat;

// One slot of a link: nothing, one character, a borrowed run, or an earlier link.
template <class S>
struct StrCatData {
    using char_type = typename S::value_type;

    StrCatDataType _dataType = StrCatDataTypeSeed;
    union {
        char_type single;
        struct {
            std::size_t length;
            const char_type* data;
        } string;
        const StrCat<S>* link;
    } _data{};

    static StrCatData seed() { return StrCatData(); }
    static StrCatData fromChar(char_type c)
    {
        StrCatData d;
        d._dataType = StrCatDataTypeSingle;
        d._data.single = c;
        return d;
    }
    static StrCatData fromRun(const char_type* data, std::size_t length)
    {
        StrCatData d;
        d._dataType = StrCatDataTypeString;
        d._data.string.length = length;
        d._data.string.data = data;
        return d;
    }
    static StrCatData fromLink(const StrCat<S>* link)
    {
        StrCatData d;
        d._dataType = StrCatDataTypeStrCat;
        d._data.link = link;
        return d;
    }

    std::size_t length() const;
    char_type* write(char_type* output) const;
};

// One link of a chain: its left slot is the seed or the link before, its right
// slot the piece this plus named.
template <class S>
class StrCat {
public:
    using string_type = S;
    using char_type = typename S::value_type;
    using traits_type = typename S::traits_type;

    StrCat(const StrCatData<S>& left, const StrCatData<S>& right) : _left(left), _right(right) {}

    StrCat operator+(const S& piece) const
    {
        return StrCat(StrCatData<S>::fromLink(this), StrCatData<S>::fromRun(piece.data(), piece.size()));
    }
    // A NUL-terminated array; a null pointer adds nothing.
    StrCat operator+(const char_type* piece) const
    {
        return StrCat(StrCatData<S>::fromLink(this),
                      StrCatData<S>::fromRun(piece, piece ? traits_type::length(piece) : 0));
    }
    StrCat operator+(char_type piece) const
    {
        return StrCat(StrCatData<S>::fromLink(this), StrCatData<S>::fromChar(piece));
    }

    operator S() const
    {
        const std::size_t total = _left.length() + _right.length();
        S result(total, static_cast<char_type>('?'));
        if (total > 0) {
            char_type* begin = result.data();
            char_type* end = _right.write(_left.write(begin));
            if (static_cast<std::size_t>(end - begin) != total)
                strCatReportAssert("operator basic_string", "written length == measured length");
            // A piece holding a NUL breaks the NUL-free result the callers expect;
            // it is reported, and the string is returned as written.
            if (result.length() != traits_type::length(result.c_str()))
                strCatReportAssert("operator basic_string", "result.length() == traits_type::length(&begin)");
        }
        return result;
    }

    StrCatData<S> _left;
    StrCatData<S> _right;
};

inline const char* const kStrCatDataTypeAssert =
    "_dataType == StrCatDataTypeSeed || _dataType == StrCatDataTypeSingle || "
    "_dataType == StrCatDataTypeString || _dataType == StrCatDataTypeStrCat";

template <class S>
std::size_t StrCatData<S>::length() const
{
    switch (_dataType) {
    case StrCatDataTypeSeed:
        return 0;
    case StrCatDataTypeSingle:
        return 1;
    case StrCatDataTypeString:
        return _data.string.length;
    case StrCatDataTypeStrCat:
        return _data.link->_left.length() + _data.link->_right.length();
    }
    strCatReportAssert("length", kStrCatDataTypeAssert);
    return 0;
}

template <class S>
typename StrCatData<S>::char_type* StrCatData<S>::write(char_type* output) const
{
    switch (_dataType) {
    case StrCatDataTypeSeed:
        return output;
    case StrCatDataTypeSingle:
        *output = _data.single;
        return output + 1;
    case StrCatDataTypeString:
        if (_data.string.length > 0)
            S::traits_type::copy(output, _data.string.data, _data.string.length);
        return output + _data.string.length;
    case StrCatDataTypeStrCat:
        return _data.link->_right.write(_data.link->_left.write(output));
    }
    strCatReportAssert("write", kStrCatDataTypeAssert);
    return output;
}

// The first plus: the piece's type decides the chain's string type.
inline StrCat<std::string> operator+(StrCatSeed, const std::string& piece)
{
    return StrCat<std::string>(StrCatData<std::string>::seed(),
                               StrCatData<std::string>::fromRun(piece.data(), piece.size()));
}
inline StrCat<std::string> operator+(StrCatSeed, const char* piece)
{
    return StrCat<std::string>(StrCatData<std::string>::seed(),
                               StrCatData<std::string>::fromRun(piece, piece ? std::char_traits<char>::length(piece) : 0));
}
inline StrCat<std::string> operator+(StrCatSeed, char piece)
{
    return StrCat<std::string>(StrCatData<std::string>::seed(), StrCatData<std::string>::fromChar(piece));
}
inline StrCat<ucstring> operator+(StrCatSeed, const ucstring& piece)
{
    return StrCat<ucstring>(StrCatData<ucstring>::seed(), StrCatData<ucstring>::fromRun(piece.data(), piece.size()));
}
inline StrCat<ucstring> operator+(StrCatSeed, const unichar* piece)
{
    return StrCat<ucstring>(StrCatData<ucstring>::seed(),
                            StrCatData<ucstring>::fromRun(piece, piece ? ucstring::traits_type::length(piece) : 0));
}
inline StrCat<ucstring> operator+(StrCatSeed, unichar piece)
{
    return StrCat<ucstring>(StrCatData<ucstring>::seed(), StrCatData<ucstring>::fromChar(piece));
}
