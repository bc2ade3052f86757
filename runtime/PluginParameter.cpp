#include "PluginParameter.h"

#include "PluginSeams.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

#include "text/StringList.h"

namespace {

constexpr std::uint64_t kBufferStep = 256;

unsigned short* defaultAllocator(std::size_t units)
{
    return new (std::nothrow) unsigned short[units];
}

// Made on first use and never destroyed: a host thread may read a text while
// the process ends.
MoxSeam<unsigned short*(std::size_t)>& allocatorSeam()
{
    static auto* seam = new MoxSeam<unsigned short*(std::size_t)>;
    return *seam;
}

unsigned short* allocateUnits(std::size_t units)
{
    try {
        if (const TextBufferAllocator allocator = allocatorSeam().current())
            return allocator(units);
        return defaultAllocator(units);
    } catch (...) {
        return nullptr;
    }
}

// The units as the form's string type (the Windows form's unit is wchar_t,
// the same 16 bits).
ucstring ucstringFromUnits(const unsigned short* units, std::size_t count)
{
    return ucstring(reinterpret_cast<const unichar*>(units), count);
}

// A host date-time part as a MoxDateTime part. A value no part can hold is
// sent as 0xFFFF, which every part counts as out of range (so it is repaired),
// instead of wrapping round into a plausible value.
std::uint16_t part(std::int64_t value)
{
    return value < 0 || value > 0xFFFF ? std::uint16_t(0xFFFF) : static_cast<std::uint16_t>(value);
}

// A host number that is whole and fits 64 bits, read from its decimal text:
// a double holds only 53 bits, so 9007199254740993 would come back as its
// neighbour. A fraction of zeros still counts as whole.
bool wholeNumberOfUnits(const unichar* t, std::size_t size, std::int64_t* outValue)
{
    std::size_t i = 0;
    const bool negative = i < size && t[i] == '-';
    if (negative || (i < size && t[i] == '+'))
        ++i;
    const std::uint64_t limit =
        negative ? std::uint64_t(1) << 63 : std::uint64_t(std::numeric_limits<std::int64_t>::max());
    std::uint64_t value = 0;
    const std::size_t first = i;
    for (; i < size && t[i] >= '0' && t[i] <= '9'; ++i) {
        const unsigned digit = static_cast<unsigned>(t[i] - '0');
        if (value > (limit - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    if (i == first)
        return false;
    if (i < size && t[i] == '.')
        for (++i; i < size && t[i] == '0'; ++i) {
        }
    if (i != size)
        return false;
    *outValue = negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
    return true;
}

// The digits go through `digits`, a host text the caller keeps for many
// numbers, and are read onto the stack when they are as short as numbers
// mostly are: a row set has a number in every other cell.
bool wholeNumber(const fmx::FixPt& number, fmx::Text& digits, std::int64_t* outValue)
{
    constexpr std::size_t kShortDigits = 64;
    number.AsText(digits);
    const fmx::uint32 size = digits.GetSize();
    if (size > kShortDigits) {
        const ucstring t = ucstringFromFMXText(digits);
        return wholeNumberOfUnits(t.data(), t.size(), outValue);
    }
    unichar units[kShortDigits];
    if (size > 0)
        digits.GetUnicode(reinterpret_cast<fmx::unichar16*>(units), 0, size);
    return wholeNumberOfUnits(units, size, outValue);
}

MoxDateTime encoded(const MoxDateTimeComponents& components)
{
    // Started from a fixed moment rather than the clock: encodeDateTime sets
    // every part, and reads the clock only for a part it must repair.
    MoxDateTime result(boost::posix_time::ptime(boost::gregorian::date(1970, 1, 1)));
    result.encodeDateTime(components);
    return result;
}

}  // namespace

TextBufferAllocator setTextBufferAllocator(TextBufferAllocator allocator)
{
    return allocatorSeam().exchange(std::move(allocator));
}

PluginParameter::PluginParameter() : _buffer(nullptr), _bufferSize(0) {}

PluginParameter::~PluginParameter()
{
    delete[] _buffer;
}

void PluginParameter::setBuffer(unsigned short* newValue)
{
    _buffer = newValue;
}
unsigned short* PluginParameter::buffer()
{
    return _buffer;
}
void PluginParameter::setBufferSize(unsigned int newValue)
{
    _bufferSize = newValue;
}
unsigned int PluginParameter::bufferSize() const
{
    return _bufferSize;
}

void PluginParameter::extract(const fmx::Data& data, MoxVariable* var)
{
    if (var == nullptr)
        return;
    var->clear(true);
    if (!data.IsValid())
        return;
    switch (data.GetNativeType()) {
    case fmx::kDTText:
    case fmx::kDTBinary: var->setStringValue(extractText(data.GetAsText())); break;
    case fmx::kDTNumber: {
        const fmx::FixPt& number = data.GetAsNumber();
        std::int64_t whole = 0;
        if (!_digits)
            _digits = std::make_unique<fmx::TextAutoPtr>();
        if (wholeNumber(number, **_digits, &whole))
            var->setIntegerValue(whole);
        else
            var->setFloatValue(number.AsFloat());
        break;
    }
    case fmx::kDTBoolean: var->setIntegerValue(static_cast<std::int64_t>(data.GetAsNumber().AsLong())); break;
    case fmx::kDTDate:
        if (!data.IsEmpty())
            var->setDateValue(extractDate(data.GetAsDate()));
        break;
    case fmx::kDTTime:
        if (!data.IsEmpty())
            var->setTimeValue(extractTime(data.GetAsTime()));
        break;
    case fmx::kDTTimeStamp:
        if (!data.IsEmpty())
            var->setTimestampValue(extractTimestamp(data.GetAsTimeStamp()));
        break;
    default: break;
    }
}

ucstring PluginParameter::extractText(const fmx::Text& text)
{
    const fmx::uint32 size = text.GetSize();
    if (size >= bufferSize()) {
        delete[] buffer();
        setBuffer(nullptr);
        // Counted wide, so that a size near the 32-bit limit cannot wrap the
        // capacity round to a small number.
        const std::uint64_t steps = (std::uint64_t(size) - bufferSize()) / kBufferStep + 1;
        const std::uint64_t wanted = bufferSize() + steps * kBufferStep;
        unsigned short* fresh = wanted <= std::numeric_limits<unsigned int>::max()
                                    ? allocateUnits(static_cast<std::size_t>(wanted))
                                    : nullptr;
        // Without a buffer the capacity must not stay raised: every later,
        // shorter text would then skip the allocation and come back empty.
        setBufferSize(fresh != nullptr ? static_cast<unsigned int>(wanted) : 0);
        setBuffer(fresh);
    }
    if (buffer() == nullptr)
        return ucstring();
    if (size > 0)
        text.GetUnicode(buffer(), 0, size);
    buffer()[size] = 0;
    return ucstringFromUnits(buffer(), size);
}

MoxDateTime PluginParameter::extractDate(const fmx::DateTime& date)
{
    MoxDateTimeComponents c;
    c.year = part(date.GetYear());
    c.month = part(date.GetMonth());
    c.day = part(date.GetDay());
    return encoded(c);
}

MoxDateTime PluginParameter::extractTime(const fmx::DateTime& time)
{
    MoxDateTimeComponents c;
    c.year = 1;  // out of range on purpose: the current year
    c.month = 1;
    c.day = 1;
    c.hour = part(time.GetHour());
    c.minute = part(time.GetMinute());
    c.second = part(time.GetSec());
    c.millisecond = part(time.GetUSec() / 1000);
    return encoded(c);
}

MoxDateTime PluginParameter::extractTimestamp(const fmx::DateTime& timestamp)
{
    MoxDateTimeComponents c;
    c.year = part(timestamp.GetYear());
    c.month = part(timestamp.GetMonth());
    c.day = part(timestamp.GetDay());
    c.hour = part(timestamp.GetHour());
    c.minute = part(timestamp.GetMinute());
    c.second = part(timestamp.GetSec());
    c.millisecond = part(timestamp.GetUSec() / 1000);
    return encoded(c);
}

ucstring ucstringFromFMXText(const fmx::Text& text)
{
    const fmx::uint32 size = text.GetSize();
    if (size == 0)
        return ucstring();
    if (!allocatorSeam().installed()) {
        // Straight into the string: a statement's whole answer comes this way.
        ucstring result;
        try {
            result.resize(size);
        } catch (const std::bad_alloc&) {
            return ucstring();
        }
        text.GetUnicode(reinterpret_cast<fmx::unichar16*>(result.data()), 0, size);
        return result;
    }
    std::unique_ptr<unsigned short[]> units(allocateUnits(std::size_t(size) + 1));
    if (!units)
        return ucstring();
    text.GetUnicode(units.get(), 0, size);
    units[size] = 0;
    return ucstringFromUnits(units.get(), size);
}

void ucstringToFMXText(const ucstring& text, fmx::TextAutoPtr& outText)
{
    if (text.empty())
        return;
    // The host counts units in 32 bits; a longer text would be stored cut.
    if (text.size() > std::numeric_limits<fmx::uint32>::max())
        throw std::length_error("text too long for the host");
    outText->AssignUnicodeWithLength(reinterpret_cast<const fmx::unichar16*>(text.data()),
                                     static_cast<fmx::uint32>(text.size()));
}

void ucstringlistToFMXText(const ucstringlist& list, fmx::TextAutoPtr& outText)
{
    ucstringToFMXText(stringlistJoinWithLineEnding(list, StringLineEndingTypeCR), outText);
}
