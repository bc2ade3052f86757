// The runtime string's normalisation over Win32 NormalizeString.
#include "standin/clr/ClrString.h"

#include <windows.h>
#include <winnls.h>

#include <string>

namespace clr {

namespace {

// FormC, like a value outside the enum, ends up at NormalizationC.
NORM_FORM win32Form(NormalizationForm form)
{
    switch (form) {
    case NormalizationForm::FormD: return NormalizationD;
    case NormalizationForm::FormKC: return NormalizationKC;
    case NormalizationForm::FormKD: return NormalizationKD;
    case NormalizationForm::FormC: break;
    }
    return NormalizationC;
}

}  // namespace

// Asks for a size estimate, converts into a buffer of that size, and tries again with a larger one
// when it was too small, ten times at most.
String String::Normalize(NormalizationForm form) const
{
    // Empty text is already normalised, and returning here keeps a zero length away from the Win32
    // call.
    if (_units.empty())
        return *this;
    const NORM_FORM winForm = win32Form(form);
    const int sourceLength = static_cast<int>(_units.size());
    int estimate = NormalizeString(winForm, _units.data(), sourceLength, nullptr, 0);
    // The estimate can be short; grow by the size the call asks for and retry.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (estimate <= 0) {
            const DWORD error = GetLastError();
            if (error == ERROR_NO_UNICODE_TRANSLATION)
                throw ArgumentException("Invalid Unicode code point found.");
            if (estimate == 0 && error == ERROR_SUCCESS)
                return String();
            throw std::runtime_error("NormalizeString failed");
        }
        std::wstring buffer(static_cast<std::size_t>(estimate), L'\0');
        const int written = NormalizeString(winForm, _units.data(), sourceLength, buffer.data(), estimate);
        if (written > 0) {
            // The estimate may be larger than the result, so the unused tail is cut off.
            buffer.resize(static_cast<std::size_t>(written));
            return String(std::move(buffer));
        }
        const DWORD error = GetLastError();
        if (error == ERROR_INSUFFICIENT_BUFFER) {
            // A buffer that is too small makes the call answer the negated size it wants: -40 asks
            // for 40. If that is no larger than the present buffer, the size doubles instead, so a
            // buffer of 30 and an answer of -20 lead to 60, and the next try has more room.
            estimate = -written;
            if (estimate <= static_cast<int>(buffer.size()))
                estimate = static_cast<int>(buffer.size()) * 2;
            continue;
        }
        if (error == ERROR_NO_UNICODE_TRANSLATION)
            throw ArgumentException("Invalid Unicode code point found.");
        if (written == 0 && error == ERROR_SUCCESS)
            return String();
        throw std::runtime_error("NormalizeString failed");
    }
    throw std::runtime_error("NormalizeString failed");
}

}  // namespace clr
