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

// Hands a broken invariant of a chain to the handler installed through
// setStrCatAssertHandler (MoxTextSeams.h), if any.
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

    // Every constructor writes all four fields as whole words. A chain is a run
    // of small temporaries that are copied right after being built; a narrow
    // store (one character) read back by a wide copy stalls the processor.
    constexpr StrCatData() noexcept : StrCatData(StrCatDataTypeSeed, 0, nullptr) {}
    constexpr StrCatData(StrCatDataType type, std::size_t length, const void* pointer) noexcept
        : _dataType(type), _reserved(0), _length(length), _pointer(pointer)
    {
    }

    static constexpr StrCatData seed() noexcept { return StrCatData(); }
    static constexpr StrCatData fromChar(char_type c) noexcept
    {
        return StrCatData(StrCatDataTypeSingle, static_cast<std::size_t>(c), nullptr);
    }
    static constexpr StrCatData fromRun(const char_type* data, std::size_t length) noexcept
    {
        return StrCatData(StrCatDataTypeString, length, data);
    }
    static constexpr StrCatData fromLink(const StrCat<S>* link) noexcept
    {
        return StrCatData(StrCatDataTypeStrCat, 0, link);
    }

    char_type single() const { return static_cast<char_type>(_length); }
    const char_type* run() const { return static_cast<const char_type*>(_pointer); }
    const StrCat<S>* link() const { return static_cast<const StrCat<S>*>(_pointer); }

    // The payload by kind: nothing (Seed), the character in _length (Single),
    // length and first character (String), the earlier link (StrCat).
    StrCatDataType _dataType;
    std::uint32_t _reserved;
    std::size_t _length;
    const void* _pointer;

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

    // Measures the whole chain, allocates once, and writes every piece straight
    // into place. Both walks follow the left links iteratively, so a long chain
    // costs no stack; pieces are written back to front into their final places.
    operator S() const
    {
        std::size_t total = 0;
        bool holdsNul = false;
        const StrCat* link = this;
        for (;;) {
            measure(link->_right, total, holdsNul);
            if (link->_left._dataType != StrCatDataTypeStrCat) {
                measure(link->_left, total, holdsNul);
                break;
            }
            link = link->_left.link();
        }

        S result(total, static_cast<char_type>('?'));
        if (total == 0)
            return result;
        char_type* const begin = result.data();
        char_type* end = begin + total;
        link = this;
        for (;;) {
            end = writeBefore(link->_right, end);
            if (link->_left._dataType != StrCatDataTypeStrCat) {
                end = writeBefore(link->_left, end);
                break;
            }
            link = link->_left.link();
        }
        if (end != begin)
            strCatReportAssert("operator basic_string", "written length == measured length");
        // A piece holding a NUL breaks the NUL-free result the callers expect;
        // it is reported, and the string is returned as written. The pieces are
        // checked rather than the result: the same answer, from colder memory.
        if (holdsNul)
            strCatReportAssert("operator basic_string", "result.length() == traits_type::length(&begin)");
        return result;
    }

    StrCatData<S> _left;
    StrCatData<S> _right;

private:
    static void measure(const StrCatData<S>& slot, std::size_t& total, bool& holdsNul)
    {
        switch (slot._dataType) {
        case StrCatDataTypeSingle:
            total += 1;
            holdsNul = holdsNul || slot.single() == char_type();
            return;
        case StrCatDataTypeString:
            total += slot._length;
            holdsNul =
                holdsNul || (slot._length > 0 && traits_type::find(slot.run(), slot._length, char_type()) != nullptr);
            return;
        default: total += slot.length(); return;
        }
    }

    // Writes the slot so that it ends at `end`; returns where it begins.
    static char_type* writeBefore(const StrCatData<S>& slot, char_type* end)
    {
        switch (slot._dataType) {
        case StrCatDataTypeSingle: *--end = slot.single(); return end;
        case StrCatDataTypeString:
            end -= slot._length;
            if (slot._length > 0)
                traits_type::copy(end, slot.run(), slot._length);
            return end;
        default: {
            char_type* start = end - slot.length();
            slot.write(start);
            return start;
        }
        }
    }
};

inline const char* const kStrCatDataTypeAssert =
    "_dataType == StrCatDataTypeSeed || _dataType == StrCatDataTypeSingle || "
    "_dataType == StrCatDataTypeString || _dataType == StrCatDataTypeStrCat";

template <class S>
std::size_t StrCatData<S>::length() const
{
    switch (_dataType) {
    case StrCatDataTypeSeed: return 0;
    case StrCatDataTypeSingle: return 1;
    case StrCatDataTypeString: return _length;
    case StrCatDataTypeStrCat: return link()->_left.length() + link()->_right.length();
    }
    strCatReportAssert("length", kStrCatDataTypeAssert);
    return 0;
}

template <class S>
typename StrCatData<S>::char_type* StrCatData<S>::write(char_type* output) const
{
    switch (_dataType) {
    case StrCatDataTypeSeed: return output;
    case StrCatDataTypeSingle: *output = single(); return output + 1;
    case StrCatDataTypeString:
        if (_length > 0)
            S::traits_type::copy(output, run(), _length);
        return output + _length;
    case StrCatDataTypeStrCat: return link()->_right.write(link()->_left.write(output));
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
    return StrCat<std::string>(
        StrCatData<std::string>::seed(),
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
