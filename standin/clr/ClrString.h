// The managed runtime's string as the Windows form uses it: immutable UTF-16
// text with Unicode normalisation (over Win32 NormalizeString).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace clr {

enum class NormalizationForm { FormC = 1, FormD = 2, FormKC = 5, FormKD = 6 };

// What the runtime throws for text it cannot handle (invalid code points).
class ArgumentException : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class String {
public:
    String() = default;
    String(const wchar_t* units, std::size_t length) : _units(units, length) {}
    explicit String(std::wstring units) : _units(std::move(units)) {}

    int Length() const { return static_cast<int>(_units.size()); }
    const wchar_t* data() const { return _units.data(); }
    const std::wstring& units() const { return _units; }

    // Throws ArgumentException when the text holds an unpaired surrogate.
    String Normalize(NormalizationForm form) const;

    bool operator==(const String& other) const { return _units == other._units; }

private:
    std::wstring _units;
};

}  // namespace clr
