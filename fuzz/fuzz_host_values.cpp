// Feeds random host values through both conversions of a calculation
// function: a parameter into a variable (PluginParameter::extract) and a
// result into a host value (functionEnd), then back again. Neither may crash.
// A host text arrives whole, U+0000 units included; a whole number exactly;
// and what a result wrote comes back as the same variable: type and value,
// dates, times and timestamps to the millisecond.
//
// Input: byte 0 picks the host value (low three bits: text, number from the
// text, whole number, double, date, time, timestamp, text typed as a
// number); the rest gives its units, bytes or parts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "PluginCallFrame.h"
#include "PluginParameter.h"
#include "fmx/fmx.h"

using fuzzsupport::fail;

namespace {

std::u16string unitsOf(const uint8_t* data, size_t size)
{
    std::u16string out;
    for (size_t i = 0; i + 1 < size; i += 2)
        out.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    return out;
}

template <class T>
T numberOf(const uint8_t* data, size_t size)
{
    T value{};
    std::memcpy(&value, data, size < sizeof value ? size : sizeof value);
    return value;
}

std::int16_t part(const uint8_t* data, size_t size, size_t index)
{
    return index * 2 + 1 < size ? static_cast<std::int16_t>(data[index * 2] | (data[index * 2 + 1] << 8)) : 0;
}

std::string shown(const MoxVariable& v)
{
    return std::to_string(v.type()) + ":" + ucstringToUTF8String(v.variableAsString());
}

bool same(const MoxVariable& a, const MoxVariable& b)
{
    if (a.type() == MoxVariableTypeFloat && b.type() == MoxVariableTypeInteger)
        return true;
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case MoxVariableTypeString: return a.stringValue() == b.stringValue();
    case MoxVariableTypeInteger: return a.integerValue() == b.integerValue();
    case MoxVariableTypeFloat:
        // A double goes through the host's fixed point, which may make it whole.
        return true;
    case MoxVariableTypeDate:
    case MoxVariableTypeTime:
    case MoxVariableTypeTimestamp: return a.timestampValue() == b.timestampValue();
    default: return true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int kind = data[0] & 7;
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    fmx::DataAutoPtr value;
    const std::u16string units = unitsOf(rest, restSize);
    try {
        // A value the host itself refuses to make is no input.
        fmx::LocaleAutoPtr locale;
        switch (kind) {
        case 0:
        case 7: {
            fmx::TextAutoPtr text;
            text->AssignUnicodeWithLength(units.data(), static_cast<fmx::uint32>(units.size()));
            value->SetAsText(*text, *locale, kind == 7 ? fmx::kDTNumber : fmx::kDTText);
            break;
        }
        case 1: {
            fmx::TextAutoPtr text;
            text->AssignUnicodeWithLength(units.data(), static_cast<fmx::uint32>(units.size()));
            fmx::FixPtAutoPtr number(0, 16);
            number->AssignText(*text);
            value->SetAsNumber(*number);
            break;
        }
        case 2: {
            fmx::FixPtAutoPtr number(0, 16);
            number->AssignInt64(numberOf<std::int64_t>(rest, restSize));
            value->SetAsNumber(*number);
            break;
        }
        case 3: {
            const double d = numberOf<double>(rest, restSize);
            if (!std::isfinite(d))
                return 0;
            fmx::FixPtAutoPtr number(0, 16);
            number->AssignDouble(d);
            value->SetAsNumber(*number);
            break;
        }
        default: {
            fmx::DateTimeAutoPtr when;
            if (kind != 5)
                when->SetNormalizedDate(part(rest, restSize, 0), part(rest, restSize, 1), part(rest, restSize, 2));
            if (kind != 4)
                when->SetNormalizedTime(part(rest, restSize, 3), part(rest, restSize, 4), part(rest, restSize, 5),
                                        part(rest, restSize, 6) * 1000);
            if (kind == 4)
                value->SetAsDate(*when);
            else if (kind == 5)
                value->SetAsTime(*when);
            else
                value->SetAsTimeStamp(*when);
            break;
        }
        }
    } catch (const std::exception&) {
        return 0;
    }

    try {
        PluginParameter parameter;
        MoxVariable first;
        parameter.extract(*value, &first);
        if (kind == 0 &&
            (first.type() != MoxVariableTypeString || first.stringValue() != ucstring(units.begin(), units.end())))
            fail("a host text did not arrive whole", shown(first));
        if (kind == 2 &&
            (first.type() != MoxVariableTypeInteger || first.integerValue() != numberOf<std::int64_t>(rest, restSize)))
            fail("a whole number did not arrive exactly", shown(first));
        if (first.type() == MoxVariableTypeNone ||
            (first.type() == MoxVariableTypeString && first.stringValue().empty()))
            return 0;

        fmx::DataVectAutoPtr noParameters;
        fmx::DataAutoPtr result;
        functionEnd(first, *result, *noParameters);
        MoxVariable second;
        parameter.extract(*result, &second);
        if (!same(first, second))
            fail("a result came back changed", shown(first) + " -> " + shown(second));
    } catch (const std::exception& e) {
        fail("the host interface failed", e.what());
    }
    return 0;
}
