// Feeds random date-time texts, with and without a layout, to MoxDateTime's
// readers. Reading must end and never crash; the layout reader may only
// throw std::out_of_range, and then leaves the value as it was. Whatever was
// read is a real date-time within the years the value can hold, and its own
// text (dateTimeString with milliseconds) reads back as the same value.
//
// Input: byte 0 bit 0 reads with a layout; the rest is the text, then (with
// a layout) U+001F and the layout.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "text/MoxDateTime.h"

using fuzzsupport::fail;
using fuzzsupport::pieces;

namespace {

void requireReal(const MoxDateTime& value, const std::string& input)
{
    const MoxDateTimeComponents c = value.decodeDateTime();
    if (c.year < MoxDateTime::kFirstYear || c.year > MoxDateTime::kLastYear || c.month < 1 || c.month > 12 ||
        c.day < 1 || c.day > MoxDateTime::daysInMonthOfYear(c.month, c.year) || c.hour > 23 || c.minute > 59 ||
        c.second > 59 || c.millisecond > 999)
        fail("not a real date-time", input + " -> " + value.dateTimeString(true));
    MoxDateTime again;
    again.setDateTimeString(value.dateTimeString(true));
    if (again != value)
        fail("its own text reads back as another value",
             value.dateTimeString(true) + " -> " + again.dateTimeString(true));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    MoxDateTime value;
    value.setDateTimeString("1/2/2003 04:05:06.007");
    const MoxDateTime before = value;
    if (data[0] & 1) {
        std::vector<std::string> parts = pieces(rest, '\x1F');
        parts.resize(2);
        try {
            value.setDateTimeString(parts[0], parts[1]);
        } catch (const std::out_of_range&) {
            if (value != before)
                fail("a refused text changed the value", rest);
        }
    } else {
        value.setDateTimeString(rest);
    }
    requireReal(value, rest);
    return 0;
}
