/*
 * Implements a named value that holds one of several kinds of data, with a type tag telling which
 * slot counts. The value setters share one path: clear(false) resets the tag and the slots other
 * than the timestamp, then the new tag and value are written, so the name survives. Pointers use
 * the integer slot, float strings the string slot, and dates, times and timestamps one timestamp
 * slot. The conversions and empty() choose by the tag, so a slot filled through its mutable
 * accessor goes unnoticed until the tag matches it.
 */
#include "text/MoxVariable.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "text/StringList.h"
#include "text/StringUtils.h"

namespace {

// Truncation toward zero that saturates instead of overflowing; NaN gives 0.
template <typename Int>
Int truncateSaturated(double value)
{
    // Every ordered comparison with NaN is false, so without this test NaN would slip past both
    // range checks and reach the cast, where the result is undefined.
    if (std::isnan(value))
        return 0;
    // The minimum is a power of two and therefore exact as a double. The int64_t maximum is not,
    // which is why the upper bound is derived from the minimum.
    constexpr double lowest = static_cast<double>(std::numeric_limits<Int>::min());
    // 2^63 (or 2^31) itself is the first value that no longer fits.
    constexpr double beyond = -lowest;
    if (value <= lowest)
        return std::numeric_limits<Int>::min();
    if (value >= beyond)
        return std::numeric_limits<Int>::max();
    // The cast drops the fraction, so -3.7 gives -3. For int32_t, 3e9 never gets here: it was
    // answered above with 2147483647.
    return static_cast<Int>(value);
}

bool isMidnight(const MoxDateTimeComponents& t)
{
    return t.hour == 0 && t.minute == 0 && t.second == 0 && t.millisecond == 0;
}

bool isFirstDayOfYearOne(const MoxDateTimeComponents& d)
{
    return d.year == 1 && d.month == 1 && d.day == 1;
}

}  // namespace

std::string stringFromDoubleExact(double value)
{
    constexpr double kExactIntegerLimit = 9007199254740992.0;  // 2^53
    const bool finite = std::isfinite(value);
    // The limit also keeps the cast to int64_t in range. Whole values come out without a point:
    // 3.0 gives "3", and -0.0 gives "0".
    if (finite && std::trunc(value) == value && std::fabs(value) <= kExactIntegerLimit)
        return stringFromInteger(static_cast<int64_t>(value));
    char buffer[64];
    // Beyond 2^53 every double is whole. Written as digits it would read back
    // as an integer, or as a text past the integer range; the exponent form
    // reads back as the float it is.
    char* const last = buffer + sizeof buffer;
    // Both forms write the shortest digits that read back as the same double: 0.1 gives "0.1",
    // while 1e16 takes the first branch and gives "1e+16". NaN and the infinities take the second.
    const std::to_chars_result r = finite && std::fabs(value) > kExactIntegerLimit
                                       ? std::to_chars(buffer, last, value, std::chars_format::scientific)
                                       : std::to_chars(buffer, last, value);
    // to_chars adds no terminating zero, so the length has to come from r.ptr.
    return std::string(buffer, r.ptr);
}

// Every slot starts as clear(true) leaves it: nothing more to do, on a path
// that every call and every row takes.
MoxVariable::MoxVariable() : _integerValue(0), _floatValue(0.0), _type(MoxVariableTypeNone) {}

// Copies member by member, including slots the type does not use. copyFromVariable() carries over
// only the slot that belongs to the type.
MoxVariable::MoxVariable(const MoxVariable& other) = default;

MoxVariable& MoxVariable::operator=(const MoxVariable& other) = default;

MoxVariable::~MoxVariable() = default;

// Writing through this reference leaves _nameUppercase as it was; setName() updates the two
// together.
ucstring& MoxVariable::mutableName()
{
    return _name;
}
const ucstring& MoxVariable::name() const
{
    return _name;
}
ucstring& MoxVariable::mutableNameUppercase()
{
    return _nameUppercase;
}
const ucstring& MoxVariable::nameUppercase() const
{
    return _nameUppercase;
}
// Does not change the type. Text written here shows up in the conversions only while the type is
// String or FloatString.
ucstring& MoxVariable::mutableStringValue()
{
    return _stringValue;
}
const ucstring& MoxVariable::stringValue() const
{
    return _stringValue;
}
void MoxVariable::_setIntegerValue(int64_t newValue)
{
    _integerValue = newValue;
}
int64_t MoxVariable::integerValue() const
{
    return _integerValue;
}
void MoxVariable::_setFloatValue(double newValue)
{
    _floatValue = newValue;
}
double MoxVariable::floatValue() const
{
    return _floatValue;
}
ucstringlist& MoxVariable::mutableListValue()
{
    return _listValue;
}
const ucstringlist& MoxVariable::listValue() const
{
    return _listValue;
}
MoxDateTime& MoxVariable::mutableTimestampValue()
{
    return _timestampValue;
}
const MoxDateTime& MoxVariable::timestampValue() const
{
    return _timestampValue;
}
// Changes the tag alone and converts nothing: the slot of the new type keeps whatever it held
// before.
void MoxVariable::setType(MoxVariableType newValue)
{
    _type = newValue;
}
MoxVariableType MoxVariable::type() const
{
    return _type;
}
MoxVariableArray& MoxVariable::mutableArrayValue()
{
    return _arrayValue;
}
const MoxVariableArray& MoxVariable::arrayValue() const
{
    return _arrayValue;
}

// The value setters pass false so that the name stays. _timestampValue is not reset and keeps its
// earlier date-time, which the conversions ignore while the type is none.
void MoxVariable::clear(bool clearName)
{
    setType(MoxVariableTypeNone);
    if (clearName) {
        // What setName(ucstring()) leaves, without trimming and upper-casing nothing.
        _name.clear();
        _nameUppercase.clear();
    }
    _stringValue.clear();
    _setIntegerValue(0);
    _setFloatValue(0.0);
    _arrayValue.clear();
    _listValue.clear();
}

// Keeps both spellings in step: the trimmed name for display in variableAsString(), and the
// normalized one beside it.
void MoxVariable::setName(const ucstring& newValue)
{
    _name = stringTrim(newValue);
    _nameUppercase = stringNormalize(newValue);
}

// Rebuilds the value through the setter for the source's type, so leftovers in the source's other
// slots are dropped. The source's name replaces this one even when it is empty.
void MoxVariable::copyFromVariable(const MoxVariable& newVariable)
{
    if (&newVariable == this)
        return;
    setName(newVariable.name());
    switch (newVariable.type()) {
    case MoxVariableTypeNone: clear(false); break;
    case MoxVariableTypeString: setStringValue(newVariable.stringValue()); break;
    case MoxVariableTypeInteger: setIntegerValue(newVariable.integerValue()); break;
    case MoxVariableTypeFloat: setFloatValue(newVariable.floatValue()); break;
    case MoxVariableTypeFloatString: setFloatStringValue(newVariable.stringValue()); break;
    case MoxVariableTypeArray: setArrayValue(newVariable.arrayValue()); break;
    case MoxVariableTypeList: setListValue(newVariable.listValue()); break;
    case MoxVariableTypeDate: setDateValue(newVariable.timestampValue()); break;
    case MoxVariableTypeTime: setTimeValue(newVariable.timestampValue()); break;
    case MoxVariableTypeTimestamp: setTimestampValue(newVariable.timestampValue()); break;
    case MoxVariableTypePointer: setPointerValue(newVariable.pointerValue()); break;
    default: break;  // an unknown type copies the name only
    }
}

void MoxVariable::setStringValue(const ucstring& newValue)
{
    // The argument may be this variable's own slot, which clear() empties.
    ucstring copy = newValue;
    // clear() must run before setType(), because it puts the type back to none. The setters below
    // keep the same order.
    clear(false);
    setType(MoxVariableTypeString);
    _stringValue = std::move(copy);
}

void MoxVariable::setStringValue(ucstring&& newValue)
{
    // Taken before clear(), which would empty it were it this variable's own slot.
    ucstring taken = std::move(newValue);
    clear(false);
    setType(MoxVariableTypeString);
    _stringValue = std::move(taken);
}

void MoxVariable::setIntegerValue(int64_t newValue)
{
    clear(false);
    setType(MoxVariableTypeInteger);
    _setIntegerValue(newValue);
}

void MoxVariable::setFloatValue(double newValue)
{
    clear(false);
    setType(MoxVariableTypeFloat);
    _setFloatValue(newValue);
}

void MoxVariable::setFloatStringValue(const ucstring& newValue)
{
    // As in setStringValue(), the copy protects an argument that refers to this variable's own
    // string slot.
    ucstring copy = newValue;
    clear(false);
    setType(MoxVariableTypeFloatString);
    _stringValue = std::move(copy);
}

void MoxVariable::setArrayValue(const MoxVariableArray& newValue)
{
    // Copied first: the source may live inside this variable's own array.
    MoxVariableArray copy;
    copy.copyFromVariableArray(newValue);
    clear(false);
    setType(MoxVariableTypeArray);
    // The swap hands the children over without copying them a second time.
    _arrayValue.mutableVariableArray().swap(copy.mutableVariableArray());
}

void MoxVariable::setListValue(const ucstringlist& newValue)
{
    ucstringlist copy = newValue;
    clear(false);
    setType(MoxVariableTypeList);
    _listValue = std::move(copy);
}

void MoxVariable::setDateValue(const MoxDateTime& newValue)
{
    // No copy is needed for this variable's own timestamp, since clear() leaves _timestampValue
    // alone.
    clear(false);
    setType(MoxVariableTypeDate);
    _timestampValue.setDateTime(newValue);
}

// The whole date-time is stored, date part included. Only the tag makes variableAsString() show
// the time, and variableAsInteger() still counts the date in its seconds.
void MoxVariable::setTimeValue(const MoxDateTime& newValue)
{
    clear(false);
    setType(MoxVariableTypeTime);
    _timestampValue.setDateTime(newValue);
}

void MoxVariable::setTimestampValue(const MoxDateTime& newValue)
{
    clear(false);
    setType(MoxVariableTypeTimestamp);
    _timestampValue.setDateTime(newValue);
}

// Only the address is kept, in the integer slot. Nothing is owned, so clear() just zeroes it and
// frees nothing.
void MoxVariable::setPointerValue(void* newValue)
{
    clear(false);
    setType(MoxVariableTypePointer);
    _setIntegerValue(static_cast<int64_t>(reinterpret_cast<intptr_t>(newValue)));
}

void* MoxVariable::pointerValue() const
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(integerValue()));
}

// A number counts as empty when it is zero, not when it is unset. So -0.0 is empty, while NaN and
// -1 are not, although variableAsBoolean() gives false for both of those.
bool MoxVariable::empty() const
{
    switch (type()) {
    case MoxVariableTypeString: return stringValue().empty();
    case MoxVariableTypeInteger:
    case MoxVariableTypePointer: return integerValue() == 0;
    case MoxVariableTypeFloat: return floatValue() == 0.0;
    case MoxVariableTypeFloatString: return stringValue().empty() || stringToDouble(stringValue()) == 0.0;
    case MoxVariableTypeArray: return arrayValue().empty();
    case MoxVariableTypeList: return listValue().empty();
    case MoxVariableTypeDate: return isFirstDayOfYearOne(timestampValue().decodeDate());
    case MoxVariableTypeTime: return isMidnight(timestampValue().decodeTime());
    case MoxVariableTypeTimestamp: {
        const MoxDateTimeComponents c = timestampValue().decodeDateTime();
        return isFirstDayOfYearOne(c) && isMidnight(c);
    }
    default: return true;
    }
}

ucstring MoxVariable::variableAsString() const
{
    switch (type()) {
    case MoxVariableTypeString:
    case MoxVariableTypeFloatString: return stringValue();
    case MoxVariableTypeInteger: return ucstringFromString(stringFromInteger(integerValue()));
    case MoxVariableTypeFloat: return ucstringFromString(stringFromDoubleExact(floatValue()));
    case MoxVariableTypeArray: {
        // A child named a with integer 1 followed by an unnamed child with text x gives "{a=1;
        // x}". Nested arrays recurse into their own braces.
        ucstring result;
        for (const MoxVariable& child : arrayValue()) {
            if (result.empty())
                result += unichar('{');
            else
                result += ucstringFromUTF8CStr("; ");
            if (!child.name().empty()) {
                result += child.name();
                result += unichar('=');
            }
            result += child.variableAsString();
        }
        // An array without children never got its opening brace, so it gives empty text rather
        // than "{}".
        if (!result.empty())
            result += unichar('}');
        return result;
    }
    case MoxVariableTypeList: return stringlistJoinWithCharT(listValue(), unichar('\r'));
    case MoxVariableTypeDate: return ucstringFromString(timestampValue().dateString());
    case MoxVariableTypeTime: return ucstringFromString(timestampValue().timeString(false));
    case MoxVariableTypeTimestamp: return ucstringFromString(timestampValue().dateTimeString(false));
    case MoxVariableTypePointer: return ucstringFromUTF8CStr(integerValue() != 0 ? "Pointer" : "NULL");
    default: return ucstring();
    }
}

// Texts are parsed in base 10, floats are cut toward zero and saturate at the int64_t limits, and
// arrays and lists answer with their number of entries.
int64_t MoxVariable::variableAsInteger() const
{
    switch (type()) {
    case MoxVariableTypeString: return stringToInteger(stringValue(), 10);
    case MoxVariableTypeInteger:
    case MoxVariableTypePointer: return integerValue();
    case MoxVariableTypeFloat: return truncateSaturated<int64_t>(floatValue());
    case MoxVariableTypeFloatString: return truncateSaturated<int64_t>(stringToDouble(stringValue()));
    case MoxVariableTypeArray: return static_cast<int64_t>(arrayValue().size());
    case MoxVariableTypeList: return static_cast<int64_t>(listValue().size());
    // seconds() is an unsigned 32-bit count, so the result is never negative: one second before
    // 1970 gives 4294967295.
    case MoxVariableTypeDate:
    case MoxVariableTypeTime:
    case MoxVariableTypeTimestamp: return static_cast<int64_t>(timestampValue().seconds());
    default: return 0;
    }
}

// Numbers are true only above zero, so -1 is false. Date, time and timestamp values fall to the
// default and are false whatever they hold.
bool MoxVariable::variableAsBoolean() const
{
    switch (type()) {
    case MoxVariableTypeString: return stringParseBoolean(stringValue());
    case MoxVariableTypeInteger:
    case MoxVariableTypePointer: return integerValue() > 0;
    case MoxVariableTypeFloat: return floatValue() > 0.0;
    case MoxVariableTypeFloatString: return stringToDouble(stringValue()) > 0.0;
    case MoxVariableTypeArray: return !arrayValue().empty();
    case MoxVariableTypeList: return !listValue().empty();
    default: return false;
    }
}

void MoxVariable::copyVariableToList(ucstringlist* outResult) const
{
    if (outResult == nullptr)
        return;
    outResult->clear();
    switch (type()) {
    case MoxVariableTypeString:
        // Empty text gives an empty list. An empty array, by contrast, adds one empty entry,
        // because variableAsString() returns empty text for it.
        if (!stringValue().empty())
            stringlistAppendLines(outResult, stringValue());
        break;
    case MoxVariableTypeInteger:
    case MoxVariableTypeFloat:
    case MoxVariableTypePointer:
    case MoxVariableTypeFloatString:
    case MoxVariableTypeArray:
    case MoxVariableTypeDate:
    case MoxVariableTypeTime:
    case MoxVariableTypeTimestamp: outResult->push_back(variableAsString()); break;
    case MoxVariableTypeList: *outResult = listValue(); break;
    default: break;
    }
}

// Types without a reading as a date (none, pointer, array) leave *outResult untouched, so the
// caller's earlier value stays.
void MoxVariable::copyVariableToTimestamp(MoxDateTime* outResult) const
{
    if (outResult == nullptr)
        return;
    switch (type()) {
    case MoxVariableTypeString: outResult->setDateTimeString(ucstringToUTF8String(stringValue())); break;
    case MoxVariableTypeInteger:
        // Keeps the low 32 bits, the inverse of seconds(): -1 becomes 4294967295, which is
        // 2106-02-07 06:28:15.
        outResult->setSeconds(static_cast<uint32_t>(static_cast<uint64_t>(integerValue()) & 0xFFFFFFFFu));
        break;
    case MoxVariableTypeFloat:
        // Floats saturate at the signed 32-bit limits instead of wrapping: 3e9 becomes 2147483647,
        // which is 2038-01-19 03:14:07. A negative count then wraps as an integer does.
        outResult->setSeconds(static_cast<uint32_t>(truncateSaturated<int32_t>(floatValue())));
        break;
    case MoxVariableTypeFloatString:
        outResult->setSeconds(static_cast<uint32_t>(truncateSaturated<int32_t>(stringToDouble(stringValue()))));
        break;
    case MoxVariableTypeList:
        // front() requires an entry, so an empty list changes nothing. Entries after the first are
        // ignored.
        if (!listValue().empty())
            outResult->setDateTimeString(ucstringToUTF8String(listValue().front()));
        break;
    case MoxVariableTypeDate:
    case MoxVariableTypeTime:
    case MoxVariableTypeTimestamp: outResult->setDateTime(timestampValue()); break;
    default: break;
    }
}
