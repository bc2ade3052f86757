// The host's value types behind the plug-in interface: locales, texts,
// fixed-point numbers, dates and times, creator IDs, container data, values,
// value vectors and row sets, with their FM_ functions.
#include "HostObjects.h"

#include "calc/CalcEvaluator.h"
#include "model/HostText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

using namespace moxhost;
using fmx::_fmxcpt;

namespace moxhost {

namespace {

// Microseconds in one day, 86,400,000,000. That exceeds 32 bits, so the LL suffixes keep the
// product and the arithmetic built on it in 64 bits.
constexpr int64_t kMicrosPerDay = 86400LL * 1000000LL;

// A Date starts with all fields zero, and year 0 is the mark for "no date". Only the year is
// tested, so code that sets a date must never store year 0.
bool hasDate(const Date& d)
{
    // Callers check this before handing a date to daysFromCivil or a formatter, so a value without
    // a date gives empty text or 0 instead of a made-up day.
    return d.year != 0;
}

// ---------------------------------------------------------------- decimals

std::string stripDecimal(std::string s)
{
    // Brings a decimal to the canonical form Decimal asks for, so that equal numbers have equal
    // text: "3.250" becomes "3.25", "5.000" becomes "5" and "-007" becomes "-7".
    auto dot = s.find('.');
    if (dot != std::string::npos) {
        // Runs only when there is a point, otherwise "100" would shrink to "1". The loop stops at
        // the point at the latest, and the step after it drops a point left bare.
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    bool neg = !s.empty() && s[0] == '-';
    size_t start = neg ? 1 : 0;
    // Skips leading zeros but keeps the one in front of a point and the last remaining digit, so
    // "000.5" gives "0.5" and "000" gives "0".
    size_t nz = start;
    while (nz + 1 < s.size() && s[nz] == '0' && s[nz + 1] != '.')
        ++nz;
    s.erase(start, nz - start);
    // Everything that amounts to nothing becomes plain "0", including a signed zero: "-0.00" has
    // lost its fraction by now and arrives here as "-0". decimalIsZero depends on this.
    if (s.empty() || s == "-" || s == "-0")
        return "0";
    return s;
}

// Rounds half away from zero to `precision` fraction digits.
std::string roundDecimal(const std::string& d, int32_t precision)
{
    // A whole number or a negative precision leaves the text as it is. Rounding only ever shortens
    // the fraction; it adds no zeros to reach the precision, so "1.5" at precision 4 stays "1.5".
    auto dot = d.find('.');
    if (dot == std::string::npos || precision < 0)
        return d;
    if (static_cast<int64_t>(d.size() - dot - 1) <= precision)
        return d;
    // The sign is set aside and only the magnitude is rounded, which is what makes halves go away
    // from zero on both sides: "2.345" at precision 2 gives "2.35" and "-2.345" gives "-2.35".
    bool neg = d[0] == '-';
    std::string intPart = d.substr(neg ? 1 : 0, dot - (neg ? 1 : 0));
    std::string frac = d.substr(dot + 1);
    // The first dropped digit alone decides. It exists because the early return has already ruled
    // out fractions no longer than the precision.
    bool up = frac[static_cast<size_t>(precision)] >= '5';
    // Integer and fraction digits are joined without the point so that a carry can run from one
    // into the other; intLen remembers where the point goes back.
    std::string kept = intPart + frac.substr(0, static_cast<size_t>(precision));
    size_t intLen = intPart.size();
    if (up) {
        // Adds one to the last kept digit in decimal, turning each 9 into 0 and moving left until
        // a digit can take the carry.
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0) {
            if (kept[static_cast<size_t>(i)] == '9') {
                kept[static_cast<size_t>(i)] = '0';
                --i;
            } else {
                ++kept[static_cast<size_t>(i)];
                break;
            }
        }
        // The carry ran off the front, so the number gains a digit and the point moves right.
        // "9.99" at precision 1 keeps "99", which turns to "00", then "100" with intLen 2, giving
        // "10.0" and finally "10".
        if (i < 0) {
            kept.insert(kept.begin(), '1');
            ++intLen;
        }
    }
    std::string out = (neg ? "-" : "") + kept.substr(0, intLen);
    if (kept.size() > intLen)
        out += "." + kept.substr(intLen);
    // Rounding can leave trailing zeros or a negative zero: "-0.04" at precision 1 is "-0.0" here
    // and has to come out as "0".
    return stripDecimal(out);
}

// The number a text holds, read as the host reads one: the digits, the first
// decimal point and a minus before the first digit; other characters are
// skipped. nullopt when there is no digit.
std::optional<std::string> numberFromText(std::u16string_view t)
{
    // Works in two passes. Text that is a number as a whole, apart from surrounding white space,
    // goes through the model's own parser; anything else falls back to the scan that picks out
    // digits.
    std::string utf8 = model::utf16ToUtf8(t);
    std::string trimmed = utf8;
    auto notSpace = [](unsigned char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; };
    trimmed.erase(trimmed.begin(), std::find_if(trimmed.begin(), trimmed.end(), notSpace));
    trimmed.erase(std::find_if(trimmed.rbegin(), trimmed.rend(), notSpace).base(), trimmed.end());
    if (model::isNumberText(trimmed)) {
        if (auto c = model::canonicalDecimal(trimmed))
            return c;
    }
    // The fallback scan. "a-1b2.3.4" gives "-12.34": the minus counts because no digit came before
    // it, the letters are skipped, and the second point is dropped while the digit after it is
    // kept.
    std::string out;
    bool neg = false, dot = false, digit = false;
    for (char16_t c : t) {
        if (c >= u'0' && c <= u'9') {
            out += static_cast<char>(c);
            digit = true;
        } else if (c == u'.' && !dot) {
            dot = true;
            // A point met before any digit gets a zero in front, because the canonical form needs
            // an integer part: "x.5" is collected as "0.5".
            out += digit ? "." : "0.";
        } else if (c == u'-' && !digit)
            neg = true;
    }
    // The digit flag is tested rather than the collected text, since a lone point has already put
    // "0." into it without there being a number.
    if (!digit)
        return std::nullopt;
    if (!out.empty() && out.back() == '.')
        out.pop_back();
    return stripDecimal((neg ? "-" : "") + out);
}

// Strips first, so that "0.000", "-0" and the empty digits of an empty number count as zero as
// well as plain "0".
bool decimalIsZero(const std::string& d)
{
    return stripDecimal(d) == "0";
}

// std::from_chars ignores the process locale, so the point is always the decimal separator. Text
// that cannot be parsed, or lies outside the range of a double, gives 0.0.
double decimalToDouble(const std::string& d)
{
    double v = 0;
    auto r = std::from_chars(d.data(), d.data() + d.size(), v);
    return r.ec == std::errc() ? v : 0.0;
}

// Splits a canonical decimal into its integer part (truncated toward zero).
int64_t decimalToInt64(const std::string& d)
{
    // Reads digits up to the point, so the fraction is cut and not rounded: "-3.9" gives -3. Any
    // other character also ends the reading.
    bool neg = !d.empty() && d[0] == '-';
    int64_t v = 0;
    for (size_t i = neg ? 1 : 0; i < d.size() && d[i] != '.'; ++i) {
        int digit = d[i] - '0';
        if (digit < 0 || digit > 9)
            break;
        // Tests before multiplying, because signed overflow is undefined. A number too large for
        // 64 bits sticks at the nearest limit; the magnitude of the smallest int64 also lands
        // here, and the minimum returned is its exact value.
        if (v > (std::numeric_limits<int64_t>::max() - digit) / 10)
            return neg ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        v = v * 10 + digit;
    }
    return neg ? -v : v;
}

// Turns microseconds into seconds as a canonical decimal, the form in which times and timestamps
// are read as numbers: 5,400,000,000 gives "5400".
std::string decimalFromMicros(int64_t micros)
{
    bool neg = micros < 0;
    // Negating the smallest int64 directly would overflow, so one is added before the negation and
    // given back after the cast to unsigned.
    uint64_t m = neg ? static_cast<uint64_t>(-(micros + 1)) + 1 : static_cast<uint64_t>(micros);
    // Adding 1,000,000 and dropping the leading 1 pads the fraction to six digits. For 1,500
    // microseconds this yields "0" and "001500", so "0.001500", which is then stripped to
    // "0.0015".
    std::string s = std::to_string(m / 1000000) + "." + std::to_string(1000000 + m % 1000000).substr(1);
    return stripDecimal((neg ? "-" : "") + s);
}

// The inverse of decimalFromMicros, from seconds to microseconds. It rounds to the nearest
// microsecond, since a product that lands just under a whole number in binary would otherwise lose
// one.
int64_t microsFromDecimal(const std::string& d)
{
    double v = decimalToDouble(d);
    return static_cast<int64_t>(std::llround(v * 1e6));
}

}  // namespace

// ---------------------------------------------------------------- values

int32_t nativeTypeOf(const HostValue& v)
{
    // Every ValueType is listed and there is no default, which lets compilers that check enum
    // switches point out a new type. The return below covers values outside the enum. Empty maps
    // to the invalid type, which convertValue also accepts as a target.
    switch (v.type) {
    case ValueType::Empty: return fmx::kDTInvalid;
    case ValueType::Text: return fmx::kDTText;
    case ValueType::Number: return fmx::kDTNumber;
    case ValueType::Date: return fmx::kDTDate;
    case ValueType::Time: return fmx::kDTTime;
    case ValueType::Timestamp: return fmx::kDTTimeStamp;
    case ValueType::Container: return fmx::kDTBinary;
    case ValueType::Boolean: return fmx::kDTBoolean;
    }
    return fmx::kDTInvalid;
}

// Emptiness is separate from type: a text, number, date, timestamp or container can have its type
// and still be empty. Time and Boolean have no such form, because midnight and false are real
// values.
bool valueIsEmpty(const HostValue& v)
{
    switch (v.type) {
    case ValueType::Empty: return true;
    case ValueType::Text: return v.text.empty();
    case ValueType::Number: return v.number.digits.empty();
    case ValueType::Date:
    case ValueType::Timestamp: return !hasDate(v.date);
    case ValueType::Time: return false;
    // A container that has only a file name counts as filled.
    case ValueType::Container: return v.container.bytes.empty() && v.container.name.empty();
    case ValueType::Boolean: return false;
    }
    return true;
}

// Text as the calculation side shows it. Dates and timestamps without a date are caught first and
// give empty text, so calcValueAsText does not see year 0 from here.
std::u16string valueAsText(const HostValue& v)
{
    switch (v.type) {
    case ValueType::Empty: return {};
    case ValueType::Text: return v.text;
    case ValueType::Number: return model::ascii16(v.number.digits);
    case ValueType::Date:
    case ValueType::Timestamp:
        if (!hasDate(v.date))
            return {};
        return calcValueAsText(v);
    default: return calcValueAsText(v);
    }
}

// Same result as valueAsText, but written into the caller's string. For texts and numbers this can
// reuse the string's storage, which matters when many cells are read one after another.
void assignValueAsText(std::u16string& out, const HostValue& v)
{
    switch (v.type) {
    case ValueType::Empty: out.clear(); break;
    case ValueType::Text: out = v.text; break;
    case ValueType::Number: out.assign(v.number.digits.begin(), v.number.digits.end()); break;
    default: out = valueAsText(v); break;
    }
}

// Fills the text view stored inside the value and returns a reference to it, so the reference
// lives as long as the value does. The view is written through a const reference because reading
// as text does not change the value itself.
const TextObj& textViewOf(const DataObj& d)
{
    // A row set cell makes its text once and keeps it; any other value is converted again on each
    // call, because it may have been changed in between. A cell's value must therefore stay fixed
    // after its first text read, or the old text is returned.
    if (!d.rowSetCell || !d.textViewMade) {
        assignValueAsText(d.textView.s, d.value);
        d.textViewMade = d.rowSetCell;
    }
    return d.textView;
}

// Convenience form for a single value; the rules are in appendValueAsSQLText.
std::u16string valueAsSQLText(const HostValue& v)
{
    std::u16string out;
    appendValueAsSQLText(out, v);
    return out;
}

// Writes dates, times and timestamps in the model's canonical forms, where valueAsText goes
// through the calculation formatting. It appends and never clears, so a caller can build a longer
// text in one string.
void appendValueAsSQLText(std::u16string& out, const HostValue& v)
{
    // Widens byte by byte, which is right only for ASCII. Digits and canonical dates qualify; text
    // that may hold other characters is appended as UTF-16 instead.
    auto append = [&out](const std::string& ascii) { out.append(ascii.begin(), ascii.end()); };
    switch (v.type) {
    case ValueType::Empty: break;
    case ValueType::Text: out += v.text; break;
    case ValueType::Number: append(v.number.digits); break;
    case ValueType::Date:
        // Without a date nothing is appended, so an empty date reads the same as an empty value.
        if (hasDate(v.date))
            append(model::canonicalDate(v.date));
        break;
    case ValueType::Time: append(model::canonicalTime(v.time)); break;
    case ValueType::Timestamp:
        if (hasDate(v.date))
            append(model::canonicalTimestamp(Timestamp{v.date, v.time}));
        break;
    default: out += valueAsText(v); break;
    }
}

// The number behind a value, never empty: whatever has no number, such as an empty value, a
// container or text without digits, gives "0". A caller that must tell empty from zero has to ask
// valueIsEmpty first, as convertValue does.
std::string valueAsDecimal(const HostValue& v)
{
    switch (v.type) {
    case ValueType::Number: return v.number.digits.empty() ? "0" : v.number.digits;
    case ValueType::Boolean: return v.boolean ? "1" : "0";
    case ValueType::Text: return numberFromText(v.text).value_or("0");
    case ValueType::Date:
        return hasDate(v.date) ? std::to_string(daysFromCivil(v.date.year, v.date.month, v.date.day)) : "0";
    case ValueType::Time: return decimalFromMicros(v.time.microseconds);
    case ValueType::Timestamp:
        if (!hasDate(v.date))
            return "0";
        // A timestamp counts seconds from the start of day 1, hence the minus one. Day 2 at
        // 00:00:01 is one whole day plus a second, which gives "86401".
        return decimalFromMicros((daysFromCivil(v.date.year, v.date.month, v.date.day) - 1) * kMicrosPerDay +
                                 v.time.microseconds);
    default: return "0";
    }
}

// The stream type that stands for a container's main data. It marks the stream to prefer when
// binary data comes in and labels the one that goes out.
const StreamType& fileStreamType()
{
    static const StreamType t{{'F', 'I', 'L', 'E'}};
    return t;
}

// A host container holds one byte sequence, while plug-in data may hold several typed streams, so
// one is chosen and the others are not carried over. Without any stream the result has a name and
// no bytes.
HostValue containerFromBinary(const BinaryObj& b)
{
    HostValue v;
    v.type = ValueType::Container;
    v.container.name = model::utf16ToUtf8(b.name);
    // Null means that no stream was found, which is different from a stream that is found but
    // empty. The pointer refers into the argument, and the bytes are copied only once the choice
    // is made.
    const std::vector<uint8_t>* bytes = nullptr;
    for (const auto& s : b.streams)
        if (s.first == fileStreamType()) {
            bytes = &s.second;
            break;
        }
    // With no file stream, the first one added stands in, and its own type is lost: when the
    // container is read back, it comes out labelled as a file stream.
    if (bytes == nullptr && !b.streams.empty())
        bytes = &b.streams.front().second;
    if (bytes != nullptr)
        v.container.bytes = *bytes;
    return v;
}

BinaryObj binaryFromContainer(const Container& c)
{
    BinaryObj b;
    b.name = model::utf8ToUtf16(c.name);
    // Empty data produces no stream at all, so a container with only a name reports a stream count
    // of zero.
    if (!c.bytes.empty())
        b.streams.emplace_back(fileStreamType(), c.bytes);
    return b;
}

// Converts in place and reports whether the source could be read as the target type. On failure
// the value is overwritten all the same, mostly with the empty form of the target type, so a
// caller that still needs the original must work on a copy.
bool convertValue(HostValue& v, int32_t nativeType)
{
    if (nativeTypeOf(v) == nativeType)
        return true;
    HostValue out;
    bool ok = true;
    switch (nativeType) {
    // Converting to the invalid type clears the value and counts as success.
    case fmx::kDTInvalid: break;
    case fmx::kDTText: out = HostValue::makeText(valueAsText(v)); break;
    // Text in which no number is found becomes an empty number and a failure. Other empty values
    // become an empty number successfully, so emptiness is not turned into zero.
    case fmx::kDTNumber: {
        out.type = ValueType::Number;
        if (v.type == ValueType::Text) {
            auto n = numberFromText(v.text);
            ok = n.has_value();
            out.number.digits = n.value_or("");
        } else {
            out.number.digits = valueIsEmpty(v) ? "" : valueAsDecimal(v);
        }
        break;
    }
    case fmx::kDTDate: {
        out.type = ValueType::Date;
        if (v.type == ValueType::Timestamp)
            out.date = v.date;
        else if (v.type == ValueType::Text) {
            auto d = model::parseDateLenient(model::utf16ToUtf8(v.text));
            ok = d.has_value();
            if (d)
                out.date = *d;
        } else if (v.type == ValueType::Number) {
            // A number is read as a day count with its fraction cut: "45.9" means day 45.
            int64_t days = decimalToInt64(v.number.digits);
            // Day 3652059 is 31 December 9999 when 1 January of year 1 is day 1. The check comes
            // before civilFromDays, so only days within years 1 to 9999 are turned into dates.
            ok = days >= 1 && days <= 3652059;
            if (ok)
                out.date = civilFromDays(days);
        } else
            ok = false;
        break;
    }
    case fmx::kDTTime: {
        out.type = ValueType::Time;
        if (v.type == ValueType::Timestamp)
            out.time = v.time;
        else if (v.type == ValueType::Text) {
            auto t = model::parseTimeLenient(model::utf16ToUtf8(v.text));
            ok = t.has_value();
            if (t)
                out.time = *t;
        } else if (v.type == ValueType::Number)
            out.time.microseconds = microsFromDecimal(v.number.digits);
        else
            ok = false;
        // A time has no empty form, so a failed conversion left as a time would pass for midnight.
        // The value becomes Empty instead.
        if (!ok)
            out.type = ValueType::Empty;
        break;
    }
    // A date becomes midnight of that day and a number is read as seconds from the start of day 1.
    // A time alone is refused, since it names no day.
    case fmx::kDTTimeStamp: {
        out.type = ValueType::Timestamp;
        if (v.type == ValueType::Date)
            out.date = v.date;
        else if (v.type == ValueType::Text) {
            auto t = model::parseTimestampLenient(model::utf16ToUtf8(v.text));
            ok = t.has_value();
            if (t) {
                out.date = t->date;
                out.time = t->time;
            }
        } else if (v.type == ValueType::Number) {
            int64_t micros = microsFromDecimal(v.number.digits);
            // Undoes the formula in valueAsDecimal. For "86401" the division gives 1 whole day and
            // 1,000,000 microseconds over, so the result is day 2 at 00:00:01.
            int64_t days = micros / kMicrosPerDay;
            // The sign is tested on the microseconds because division truncates toward zero: half
            // a second below zero would otherwise pass as day 0. The upper test is strict because
            // one is added to the day afterwards.
            ok = micros >= 0 && days < 3652059;
            if (ok) {
                out.date = civilFromDays(days + 1);
                out.time.microseconds = micros % kMicrosPerDay;
            }
        } else
            ok = false;
        break;
    }
    // Nothing but a container has bytes to give. An empty value of another type turns into an
    // empty container; one with content fails.
    case fmx::kDTBinary:
        out.type = ValueType::Container;
        if (v.type == ValueType::Container)
            out.container = v.container;
        else
            ok = valueIsEmpty(v);
        break;
    // Goes through the number, so text without a digit is false and any nonzero number is true.
    // This conversion does not fail.
    case fmx::kDTBoolean:
        out.type = ValueType::Boolean;
        out.boolean = !decimalIsZero(valueAsDecimal(v));
        break;
    default:
        ok = false;
        out = HostValue();
        break;
    }
    v = std::move(out);
    return ok;
}

}  // namespace moxhost

// ================================================================ FM_ calls

namespace {

// Keeps digits and precision in step from the start: the stored digits have at most `precision`
// fraction digits.
FixPtObj fixPtOf(const std::string& digits, int32_t precision)
{
    FixPtObj f;
    f.precision = precision;
    f.digits = roundDecimal(digits, precision);
    return f;
}

// Splits a value into a date and a time for the plug-in's DateTime. The parts a value lacks stay
// zero, and year 0 then tells that there is no date.
DateTimeObj dateTimeOf(const HostValue& v)
{
    DateTimeObj d;
    switch (v.type) {
    case ValueType::Date: d.date = v.date; break;
    case ValueType::Time: d.time = v.time; break;
    case ValueType::Timestamp:
        d.date = v.date;
        d.time = v.time;
        break;
    default: {
        // Values of other types are tried as a timestamp first, which fills both halves. A
        // nonnegative number in range is therefore taken as seconds: 86401 gives day 2 at
        // 00:00:01.
        HostValue copy = v;
        if (convertValue(copy, fmx::kDTTimeStamp)) {
            d.date = copy.date;
            d.time = copy.time;
        } else {
            // A failed convertValue has already overwritten the copy, so each further attempt
            // starts from the original value again.
            copy = v;
            if (convertValue(copy, fmx::kDTDate))
                d.date = copy.date;
            copy = v;
            if (convertValue(copy, fmx::kDTTime))
                d.time = copy.time;
        }
    }
    }
    return d;
}

// Copies UTF-16 units from the caller. Null is accepted only together with length zero; the length
// rules otherwise, so zero units inside the text are kept.
std::u16string unitsOf(const fmx::unichar16* s, uint32_t length)
{
    if (s == nullptr && length != 0)
        throw std::invalid_argument("null text");
    return std::u16string(reinterpret_cast<const char16_t*>(s), length);
}

// Returns a copy of the part asked for. A position at or past the end gives empty text and an
// oversized size is cut to what is left: "hello" from 3 with size 10 gives "lo".
std::u16string sliceOf(const std::u16string& s, uint32_t position, uint32_t size)
{
    if (position >= s.size())
        return {};
    return s.substr(position, std::min<size_t>(size, s.size() - position));
}

// Shared bounds check for the item readers below. A position equal to the size is already out of
// range.
const DataObj& itemAt(const DataVectObj& v, uint32_t position)
{
    if (position >= v.items.size())
        throw std::out_of_range("value position past the end");
    return *v.items[position];
}

}  // namespace

extern "C" {

// ---- Locale
fmx::Locale* FM_Locale_Constructor1(fmx::int32 localeType, _fmxcpt& _x)
{
    // The pattern of the calls below: the work runs as a lambda inside a guarded helper, which
    // receives the function's name, the exception record and a value of the return type. Bad
    // arguments are reported by throwing inside the lambda.
    return guarded<fmx::Locale*>(__func__, _x, nullptr, [&] {
        auto* o = new LocaleObj;
        o->type = localeType;
        return handleOf<fmx::Locale>(o);
    });
}
fmx::Locale* FM_Locale_Constructor2(const fmx::Locale& copy, _fmxcpt& _x)
{
    return guarded<fmx::Locale*>(__func__, _x, nullptr,
                                 [&] { return handleOf<fmx::Locale>(new LocaleObj(objectOf<LocaleObj>(copy))); });
}
// Frees what a constructor above handed out. The pointer is cast straight back to the object type,
// so it must come from a Locale constructor and the handle must be the object's own address. The
// other Delete calls work the same way.
void FM_Locale_Delete(void* self, _fmxcpt& _x)
{
    guardedDelete(__func__, _x, [&] { delete static_cast<LocaleObj*>(self); });
}
void FM_Locale_Assign(fmx::Locale* self, const fmx::Locale& other, _fmxcpt& _x)
{
    guardedVoid(__func__, _x, [&] { objectOf<LocaleObj>(self) = objectOf<LocaleObj>(other); });
}
fmx::int32 FM_Locale_GetType(const fmx::Locale* self, _fmxcpt& _x)
{
    return guarded<fmx::int32>(__func__, _x, 0, [&] { return objectOf<LocaleObj>(self).type; });
}

// ---- Text
fmx::Text* FM_Text_Constructor1(_fmxcpt& _x)
{
    return guarded<fmx::Text*>(__func__, _x, nullptr, [&] { return handleOf<fmx::Text>(new TextObj); });
}
void FM_Text_Delete(void* self, _fmxcpt& _x)
{
    guardedDelete(__func__, _x, [&] { delete static_cast<TextObj*>(self); });
}
fmx::uint32 FM_Text_GetSize(const fmx::Text* self, _fmxcpt& _x)
{
    return guarded<fmx::uint32>(__func__, _x, 0,
                                [&] { return static_cast<fmx::uint32>(objectOf<TextObj>(self).s.size()); });
}
void FM_Text_AssignUnicodeWithLength(fmx::Text* self, const fmx::unichar16* s, fmx::uint32 length, _fmxcpt& _x)
{
    guardedVoid(__func__, _x, [&] { objectOf<TextObj>(self).s = unitsOf(s, length); });
}
// The length is found by counting units up to the terminating zero, so the caller's text must have
// one. Null is refused here, since there is no length that could mark it as empty.
void FM_Text_AssignUnicode(fmx::Text* self, const fmx::unichar16* s, _fmxcpt& _x)
{
    guardedVoid(__func__, _x, [&] {
        if (s == nullptr)
            throw std::invalid_argument("null text");
        uint32_t n = 0;
        while (s[n] != 0)
            ++n;
        objectOf<TextObj>(self).s = unitsOf(s, n);
    });
}
// UTF-8 is the one encoding accepted. The length counts bytes, not characters.
void FM_Text_AssignWithLength(fmx::Text* self, const char* s, fmx::uint32 byteLength, fmx::int32 encoding, _fmxcpt& _x)
{
    guardedVoid(__func__, _x, [&] {
        if (encoding != fmx::kEncodingUTF8)
            throw std::invalid_argument("unknown encoding");
        if (s == nullptr && byteLength != 0)
            throw std::invalid_argument("null text");
        // A null pointer gets this far only with length zero and is replaced by an empty literal,
        // so the view always has a valid address.
        objectOf<TextObj>(self).s = model::utf8ToUtf16(std::string_view(s == nullptr ? "" : s, byteLength));
    });
}
// Replaces the whole text with a part of the other one. The part is copied first, so both may be
// the same object.
void FM_Text_SetText(fmx::Text* self, const fmx::Text& other, fmx::uint32 position, fmx::uint32 size, _fmxcpt& _x)
{
    guardedVoid(__func__, _x, [&] { objectOf<TextObj>(self).s = sliceOf(objectOf<TextObj>(other).s, position, size); });
}
// The slice is a string of its own before it is appended, so a text can be appended to itself.
void FM_Text_AppendText(fmx::Text* self, const fmx::Text& other, fmx::uint32 position, fmx::uint32 size, _fmxcpt& _x)
{
    guardedVoid(__func__, _x,
                [&] { objectOf<TextObj>(self).s += sliceOf(objectOf<TextObj>(other).s, position, size); });
}
void FM_Text_GetUnicode(const fmx::Text* self, fmx::unichar16* s, fmx::uint32 position, fmx::uint32 size, _fmxcpt& _x)
{
    guardedVoid(__func__, _x, [&] {
        // Copied straight from the text: a plug-in reads every cell of a
        // row set so, and a slice made first would cost a heap copy each.
        const std::u16string& text = objectOf<TextObj>(self).s;
        // Nothing is written in this case, not even a terminator; the caller's buffer stays as it
        // was.
        if (position >= text.size())
            return;
        const size_t count = std::min<size_t>(size, text.size() - position);
        if (count == 0)
            return;
        // Checked only once there is something to copy, so a null buffer is accepted for an empty
        // range.
        if (s == nullptr)
            throw std::invalid_argument("null buffer");
        // The count is in 16-bit units and is turned into bytes here. No terminating zero follows
        // the units, so the caller has to know the length, for example from FM_Text_GetSize.
        std::memmove(s, text.data() + position, count * sizeof(char16_t));
    });
}
// Returns the full UTF-8 length without the terminator, even if the buffer was too small or null.
// A caller can ask for the size first and then pass a buffer one byte larger.
fmx::uint32 FM_Text_GetBytes(const fmx::Text* self, char* buffer, fmx::uint32 bufferSize, fmx::int32 encoding,
                             _fmxcpt& _x)
{
    return guarded<fmx::uint32>(__func__, _x, 0, [&] {
        if (encoding != fmx::kEncodingUTF8)
            throw std::invalid_argument("unknown encoding");
        std::string utf8 = model::utf16ToUtf8(objectOf<TextObj>(self).s);
        if (buffer != nullptr && bufferSize > 0) {
            // One byte is kept back for the terminator. With "é", which takes two bytes, and a
            // buffer of 2, n starts at 1, falls inside the character and steps back to 0: the
            // buffer holds an empty string and the call returns 2.
            size_t n = std::min<size_t>(utf8.size(), bufferSize - 1);
            // A cut falls before a character, never inside its bytes.
            while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
                --n;
            std::memcpy(buffer, utf8.data(), n);
            buffer[n] = 0;
        }
        return static_cast<fmx::uint32>(utf8.size());
    });
}
// Compares unit by unit, so upper and lower case differ, and so do composed and decomposed
// accents.
bool FM_Text_operatorEQ(const fmx::Text* self, const fmx::Text& other, _fmxcpt& _x)
{
    return guarded<bool>(__func__, _x, false, [&] { return objectOf<TextObj>(self).s == objectOf<TextObj>(other).s; });
}

// ---- FixPt
fmx::FixPt* FM_FixPt_Constructor1(fmx::int32 value, fmx::int32 precision, _fmxcpt& _x)
{
    return guarded<fmx::FixPt*>(__func__, _x, nullptr, [&] {
        return handleOf<fmx::FixPt>(new FixPtObj(fixPtOf(std::to_string(value), precision)));
    });
}
// Digits and precision are both copied, unlike FM_FixPt_AssignFixPt, where the target keeps its
// own precision.
fmx::FixPt* FM_FixPt_Constructor2(const fmx::FixPt& copy, _fmxcpt& _x)
{
    return guarded<fmx::FixPt*>(__func__, _x, nullptr,
                                [&] { return handleOf<fmx::FixPt>(new FixPtObj(objectOf<FixPtObj>(copy))); });
}
void FM_FixPt_Delete(void* self, _fmxcpt& _x)
{
    guardedDelete(__func__, _x, [&] { delete static_cast<FixPtObj*>(self); });
}
// A whole number has no fraction to round, so the digits are stored directly and the precision
// stays as set.
void FM_FixPt_AssignInt(fmx::FixPt* self, fmx::int32 value, _fmxcpt& _x)
{
    guardedVoid(__func__, _x, [&] { objectOf<FixPtObj>(self).digits = std::to_string(value); });
}
// Goes through text and not through a double, so all 64 bits are kept exactly.
void FM_FixPt_AssignInt64(fmx::FixPt* self, fmx::int64 value, _fmxcpt& _x)
{
    guardedVoid(__func__, _x, [&] { objectOf<FixPtObj>(self).digits = std::to_string(value); });
}
void FM_FixPt_AssignDouble(fmx::FixPt* self, double value, _fmxcpt& _x)
{
    guardedVoid(__func__, _x, [&] {
        // Infinity and NaN have no decimal form, so they are refused before the number is touched.
        if (!std::isfinite(value))
            throw std::invalid_argument("not a finite number");
        auto& f = objectOf<FixPtObj>(self);
        // The double's decimal text is made canonical first and then cut to the precision the
        // object already has.
        f.digits = roundDecimal(stripDecimal(model::decimalFromDouble(value)), f.precision);
    });
}
void FM_FixPt_AssignFixPt(fmx::FixPt* self, const fmx::FixPt& other, _fmxcpt& _x)
{
    guardedVoid(__func__, _x, [&] {
        auto& f = objectOf<FixPtObj>(self);
        // The target's precision decides: 1.239 assigned to a number of precision 2 is stored as
        // 1.24.
        f.digits = roundDecimal(objectOf<FixPtObj>(other).digits, f.precision);
    });
}
bool FM_FixPt_AssignText(fmx::FixPt* self, const fmx::Text& decimal, _fmxcpt& _x)
{
    return guarded<bool>(__func__, _x, false, [&] {
        auto& f = objectOf<FixPtObj>(self);
        // Only canonicalDecimal is used here, without the digit-picking scan of numberFromText. If
        // it gives nothing, the number becomes 0 and the call returns false; the old digits are
        // not kept.
        auto c = model::canonicalDecimal(model::utf16ToUtf8(objectOf<TextObj>(decimal).s));
        f.digits = c ? roundDecimal(*c, f.precision) : "0";
        return c.has_value();
    });
}
fmx::int32 FM_FixPt_AsLong(const fmx::FixPt* self, _fmxcpt& _x)
{
    return guarded<fmx::int32>(__func__, _x, 0, [&] {
        // The fraction is cut, not rounded, and the result then sticks at the 32-bit limits:
        // 3000000000 comes back as 2147483647 instead of wrapping to a negative number.
        int64_t v = decimalToInt64(objectOf<FixPtObj>(self).digits);
        return static_cast<fmx::int32>(
            std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    });
}
fmx::int64 FM_FixPt_AsLong64(const fmx::FixPt* self, _fmxcpt& _x)
{
    return guarded<fmx::int64>(__func__, _x, 0, [&] { return decimalToInt64(objectOf<FixPtObj>(self).digits); });
}
double FM_FixPt_AsFloat(const fmx::FixPt* self, _fmxcpt& _x)
{
    return guarded<double>(__func__, _x, 0.0, [&] { return decimalToDouble(objectOf<FixPtObj>(self).digits); });
}
void FM_FixPt_AsText(const fmx::FixPt* self, fmx::Text& out, _fmxcpt& _x)
{
    guardedVoid(__func__, _x, [&] {
        // Assigned in place, so that a text read for many numbers keeps its room.
        const std::string& digits = objectOf<FixPtObj>(self).digits;
        // The digits are ASCII, so each byte is a valid UTF-16 unit by itself and no conversion is
        // needed.
        objectOf<TextObj>(out).s.assign(digits.begin(), digits.end());
    });
}
fmx::int32 FM_FixPt_GetPrecision(const fmx::FixPt* self, _fmxcpt& _x)
{
    return guarded<fmx::int32>(__func__, _x, 0, [&] { return objectOf<FixPtObj>(self).precision; });
}
// Lowering the precision rounds the stored digits for good. After 1.256 is set to precision 2 it
// is 1.26, and raising the precision again does not bring the old digits back.
void FM_FixPt_SetPrecision(fmx::FixPt* self, fmx::int32 precision, _fmxcpt& _x)
{
    guardedVoid(__func__, _x, [&] {
        // Tested before the object is changed, so a refused precision leaves the number as it was.
        if (precision < 0 || precision > 400)
            throw std::invalid_argument("precision out of range");
        auto& f = objectOf<FixPtObj>(self);
        f.precision = precision;
        f.digits = roundDecimal(f.digits, precision);
    });
}

// ---- DateTime
fmx::DateTime* FM_DateTime_Constructor1(_fmxcpt& _x)
{
    return guarded<fmx::DateTime*>(__func__, _x, nullptr, [&] { return handleOf<fmx::DateTime>(new DateTimeObj); });
}
fmx::DateTime* FM_DateTime_Constructor2(const fmx::DateTime& copy, _fmxcpt& _x)
{
    return guarded<fmx::DateTime*>(
        __func__, _x, nullptr, [&] { return handleOf<fmx::DateTime>(new DateTimeObj(objectOf<DateTimeObj>(copy))); });
}
void FM_DateTime_Delete(void* self, _fmxcpt& _x)
{
    guardedDelete(__func__, _x, [&] { delete static_cast<DateTimeObj*>(self); });
}
// Sets the date half only; the time stays. The range is checked after normalisation and before the
// assignment, so a refused date leaves the old one in place and year 0, the mark for no date,
// cannot be stored this way.
void FM_DateTime_SetNormalizedDate(fmx::DateTime* self, fmx::int16 month, fmx::int16 day, fmx::int16 year, _fmxcpt& _x)
{
    guardedVoid(__func__, _x, [&] {
        Date d = normalizedDate(month, day, year);
        if (d.year < 1 || d.year > 9999)
            throw std::out_of_range("date out of range");
        objectOf<DateTimeObj>(self).date = d;
    });
}
void FM_DateTime_SetNormalizedTime(fmx::DateTime* self, fmx::int32 hour, fmx::int16 minute, fmx::int16 second,
                                   fmx::int32 microsecond, _fmxcpt& _x)
{
    guardedVoid(__func__, _x, [&] {
        // The parts are simply added up, without wrapping at a day: 1:30:00 gives 5,400,000,000
        // and 25 hours are kept as 25 hours. The hour is widened first because the product would
        // overflow 32 bits.
        objectOf<DateTimeObj>(self).time.microseconds =
            ((static_cast<int64_t>(hour) * 60 + minute) * 60 + second) * 1000000LL + microsecond;
    });
}
// Returns 0 when there is no date; the month and day of an unset date read as 0 too.
fmx::int16 FM_DateTime_GetYear(const fmx::DateTime* self, _fmxcpt& _x)
{
    return guarded<fmx::int16>(__func__, _x, 0,
                               [&] { return static_cast<fmx::int16>(objectOf<DateTimeObj>(self).date.year); });
}
fmx::int16 FM_DateTime_GetMonth(const fmx::DateTime* self, _fmxcpt& _x)
{
    return guarded<fmx::int16>(__func__, _x, 0,
                               [&] { return static_cast<fmx::int16>(objectOf<DateTimeObj>(self).date.month); });
}
fmx::int16 FM_DateTime_GetDay(const fmx::DateTime* self, _fmxcpt& _x)
{
    return guarded<fmx::int16>(__func__, _x, 0,
                               [&] { return static_cast<fmx::int16>(objectOf<DateTimeObj>(self).date.day); });
}
// The hour is not reduced modulo 24, so a duration of 25 hours gives 25. The smaller units below
// are remainders, which means that all parts together add up to the stored time.
fmx::int32 FM_DateTime_GetHour(const fmx::DateTime* self, _fmxcpt& _x)
{
    return guarded<fmx::int32>(__func__, _x, 0, [&] {
        return static_cast<fmx::int32>(objectOf<DateTimeObj>(self).time.microseconds / 3600000000LL);
    });
}
fmx::int16 FM_DateTime_GetMinute(const fmx::DateTime* self, _fmxcpt& _x)
{
    return guarded<fmx::int16>(__func__, _x, 0, [&] {
        // For 5,400,000,000 microseconds this is 90 minutes in total, of which 30 remain after the
        // full hour.
        return static_cast<fmx::int16>(objectOf<DateTimeObj>(self).time.microseconds / 60000000LL % 60);
    });
}
fmx::int16 FM_DateTime_GetSec(const fmx::DateTime* self, _fmxcpt& _x)
{
    return guarded<fmx::int16>(__func__, _x, 0, [&] {
        return static_cast<fmx::int16>(objectOf<DateTimeObj>(self).time.microseconds / 1000000LL % 60);
    });
}
fmx::int32 FM_DateTime_GetUSec(const fmx::DateTime* self, _fmxcpt& _x)
{
    return guarded<fmx::int32>(__func__, _x, 0, [&] {
        // Only the part below a full second, from 0 to 999,999 for a time that is not negative.
        return static_cast<fmx::int32>(objectOf<DateTimeObj>(self).time.microseconds % 1000000LL);
    });
}
fmx::int32 FM_DateTime_GetDaysSinceEpoch(const fmx::DateTime* self, _fmxcpt& _x)
{
    return guarded<fmx::int32>(__func__, _x, 0, [&] {
        const Date& d = objectOf<DateTimeObj>(self).date;
        // Zero stands for no date. It is tested first because daysFromCivil should see only real
        // dates.
        return d.year == 0 ? 0 : static_cast<fmx::int32>(daysFromCivil(d.year, d.month, d.day));
    });
}
bool FM_DateTime_operatorEQ(const fmx::DateTime* self, const fmx::DateTime& other, _fmxcpt& _x)
{
    return guarded<bool>(__func__, _x, false, [&] {
        const auto& a = objectOf<DateTimeObj>(self);
        const auto& b = objectOf<DateTimeObj>(other);
        // Compares the stored fields, not the moment they describe: 24:00 on one day and 00:00 on
        // the next are different.
        return a.date.year == b.date.year && a.date.month == b.date.month && a.date.day == b.date.day &&
               a.time.microseconds == b.time.microseconds;
    });
}

// ---- QuadChar
fmx::QuadChar* FM_QuadChar_Constructor1(_fmxcpt& _x)
{
    return guarded<fmx::QuadChar*>(__func__, _x, nullptr, [&] { return handleOf<fmx::QuadChar>(new QuadCharObj); });
}
fmx::QuadChar* FM_QuadChar_Constructor2(char c0, char c1, char c2, char c3, _fmxcpt& _x)
{
    return guarded<fmx::QuadChar*>(__func__, _x, nullptr, [&] {
        auto* q = new QuadCharObj;
        q->c = {{c0, c1, c2, c3}};
        return handleOf<fmx::QuadChar>(q);
    });
}
fmx::QuadChar* FM_QuadChar_Constructor3(const fmx::QuadChar& copy, _fmxcpt& _x)
{
    return guarded<fmx::QuadChar*>(
        __func__, _x, nullptr, [&] { return handleOf<fmx::QuadChar>(new QuadCharObj(objectOf<QuadCharObj>(copy))); });
}
void FM_QuadChar_Delete(void* self, _fmxcpt& _x)
{
    guardedDelete(__func__, _x, [&] { delete static_cast<QuadCharObj*>(self); });
}
char FM_QuadChar_At(const fmx::QuadChar* self, fmx::int32 index, _fmxcpt& _x)
{
    // The four characters are addressed as 0 to 3. The check comes before the cast, where a
    // negative index would become a huge one.
    return guarded<char>(__func__, _x, 0, [&] {
        if (index < 0 || index > 3)
            throw std::out_of_range("creator ID index");
        return objectOf<QuadCharObj>(self).c[static_cast<size_t>(index)];
    });
}
// All four characters must match exactly, including their case.
bool FM_QuadChar_operatorEQ(const fmx::QuadChar* self, const fmx::QuadChar& other, _fmxcpt& _x)
{
    return guarded<bool>(__func__, _x, false,
                         [&] { return objectOf<QuadCharObj>(self).c == objectOf<QuadCharObj>(other).c; });
}

// ---- BinaryData
// Container data with one stream holding a copy of the caller's bytes.
static fmx::BinaryData* newBinary(const fmx::Text& name, const StreamType& type, fmx::uint32 amount, const void* buffer)
{
    // Null is fine for an empty stream. This still creates a stream of size zero, so the data then
    // has a count of 1.
    if (buffer == nullptr && amount != 0)
        throw std::invalid_argument("null buffer");
    // Held by a unique_ptr until the end, because copying the name or the bytes can throw and the
    // object would then leak. release hands it to the caller, who frees it with
    // FM_BinaryData_Delete.
    auto b = std::make_unique<BinaryObj>();
    b->name = objectOf<TextObj>(name).s;
    const auto* p = static_cast<const uint8_t*>(buffer);
    b->streams.emplace_back(type, std::vector<uint8_t>(p, p + amount));
    return handleOf<fmx::BinaryData>(b.release());
}

fmx::BinaryData* FM_BinaryData_Constructor1(_fmxcpt& _x)
{
    return guarded<fmx::BinaryData*>(__func__, _x, nullptr, [&] { return handleOf<fmx::BinaryData>(new BinaryObj); });
}
fmx::BinaryData* FM_BinaryData_Constructor2(const fmx::BinaryData& copy, _fmxcpt& _x)
{
    return guarded<fmx::BinaryData*>(
        __func__, _x, nullptr, [&] { return handleOf<fmx::BinaryData>(new BinaryObj(objectOf<BinaryObj>(copy))); });
}
fmx::BinaryData* FM_BinaryData_Constructor3(const fmx::Text& name, const fmx::QuadChar& streamType, fmx::uint32 amount,
                                            const void* buffer, _fmxcpt& _x)
{
    return guarded<fmx::BinaryData*>(
        __func__, _x, nullptr, [&] { return newBinary(name, objectOf<QuadCharObj>(streamType).c, amount, buffer); });
}
#if !defined(MOXHOST_OMIT_FM_BinaryData_Constructor4)
// Same as the constructor above with the stream type fixed to the file type, the one
// containerFromBinary looks for first.
fmx::BinaryData* FM_BinaryData_Constructor4(const fmx::Text& name, fmx::uint32 amount, const void* buffer, _fmxcpt& _x)
{
    return guarded<fmx::BinaryData*>(__func__, _x, nullptr,
                                     [&] { return newBinary(name, fileStreamType(), amount, buffer); });
}
#endif
void FM_BinaryData_Delete(void* self, _fmxcpt& _x)
{
    guardedDelete(__func__, _x, [&] { delete static_cast<BinaryObj*>(self); });
}
void FM_BinaryData_Assign(fmx::BinaryData* self, const fmx::BinaryData& other, _fmxcpt& _x)
{
    guardedVoid(__func__, _x, [&] { objectOf<BinaryObj>(self) = objectOf<BinaryObj>(other); });
}
fmx::int32 FM_BinaryData_GetCount(const fmx::BinaryData* self, _fmxcpt& _x)
{
    return guarded<fmx::int32>(__func__, _x, 0,
                               [&] { return static_cast<fmx::int32>(objectOf<BinaryObj>(self).streams.size()); });
}
fmx::int32 FM_BinaryData_GetIndex(const fmx::BinaryData* self, const fmx::QuadChar& streamType, _fmxcpt& _x)
{
    // Index 0 is a real stream, so -1 marks a type that was not found and is also the value given
    // to guarded.
    return guarded<fmx::int32>(__func__, _x, -1, [&] {
        const auto& b = objectOf<BinaryObj>(self);
        const auto& t = objectOf<QuadCharObj>(streamType).c;
        for (size_t i = 0; i < b.streams.size(); ++i)
            if (b.streams[i].first == t)
                return static_cast<fmx::int32>(i);
        return -1;
    });
}
void FM_BinaryData_GetType(const fmx::BinaryData* self, fmx::int32 index, fmx::QuadChar& streamType, _fmxcpt& _x)
{
    guardedVoid(__func__, _x, [&] {
        const auto& b = objectOf<BinaryObj>(self);
        // An unknown index is an exception here and in FM_BinaryData_GetSize, while
        // FM_BinaryData_GetData answers it with an error code.
        if (index < 0 || static_cast<size_t>(index) >= b.streams.size())
            throw std::out_of_range("stream index");
        objectOf<QuadCharObj>(streamType).c = b.streams[static_cast<size_t>(index)].first;
    });
}
fmx::uint32 FM_BinaryData_GetSize(const fmx::BinaryData* self, fmx::int32 index, _fmxcpt& _x)
{
    return guarded<fmx::uint32>(__func__, _x, 0, [&] {
        const auto& b = objectOf<BinaryObj>(self);
        if (index < 0 || static_cast<size_t>(index) >= b.streams.size())
            throw std::out_of_range("stream index");
        return static_cast<fmx::uint32>(b.streams[static_cast<size_t>(index)].second.size());
    });
}
// Copies exactly the amount asked for or nothing. An unknown stream and a range that goes past the
// end both return 100; there is no partial read.
fmx::errcode FM_BinaryData_GetData(const fmx::BinaryData* self, fmx::int32 index, fmx::uint32 offset,
                                   fmx::uint32 amount, void* buffer, _fmxcpt& _x)
{
    return guarded<fmx::errcode>(__func__, _x, 0, [&]() -> fmx::errcode {
        const auto& b = objectOf<BinaryObj>(self);
        if (index < 0 || static_cast<size_t>(index) >= b.streams.size())
            return 100;
        const auto& bytes = b.streams[static_cast<size_t>(index)].second;
        // Written as a subtraction because offset plus amount could wrap around in 32 bits. For a
        // stream of 10 bytes, offset 4 with amount 7 fails, since only 6 are left. The first test
        // keeps the subtraction from going below zero.
        if (offset > bytes.size() || amount > bytes.size() - offset)
            return 100;
        // Reading zero bytes succeeds even at the very end of the stream and needs no buffer.
        if (amount == 0)
            return 0;
        if (buffer == nullptr)
            throw std::invalid_argument("null buffer");
        std::memcpy(buffer, bytes.data() + offset, amount);
        return 0;
    });
}
fmx::errcode FM_BinaryData_Add(fmx::BinaryData* self, const fmx::QuadChar& streamType, fmx::uint32 amount,
                               const void* buffer, _fmxcpt& _x)
{
    return guarded<fmx::errcode>(__func__, _x, 0, [&]() -> fmx::errcode {
        if (buffer == nullptr && amount != 0)
            throw std::invalid_argument("null buffer");
        auto& b = objectOf<BinaryObj>(self);
        const auto& t = objectOf<QuadCharObj>(streamType).c;
        // Refuses a type that is present and leaves the existing bytes alone.
        // FM_BinaryData_AddFinish behaves differently and replaces them.
        for (const auto& s : b.streams)
            if (s.first == t)
                return 12;  // a stream of that type exists already
        const auto* p = static_cast<const uint8_t*>(buffer);
        b.streams.emplace_back(t, std::vector<uint8_t>(p, p + amount));
        return 0;
    });
}
bool FM_BinaryData_Remove(fmx::BinaryData* self, const fmx::QuadChar& streamType, _fmxcpt& _x)
{
    return guarded<bool>(__func__, _x, false, [&] {
        auto& b = objectOf<BinaryObj>(self);
        const auto& t = objectOf<QuadCharObj>(streamType).c;
        auto it = std::find_if(b.streams.begin(), b.streams.end(), [&](const auto& s) { return s.first == t; });
        if (it == b.streams.end())
            return false;
        // The streams behind the removed one move up, so indexes fetched earlier may now mean
        // another stream.
        b.streams.erase(it);
        return true;
    });
}
// Also drops streams begun but not finished, whose contexts then return 958. The file name stays,
// and the context counter is not reset, so an old context number is not handed out again for a new
// stream.
void FM_BinaryData_RemoveAll(fmx::BinaryData* self, _fmxcpt& _x)
{
    guardedVoid(__func__, _x, [&] {
        auto& b = objectOf<BinaryObj>(self);
        b.streams.clear();
        b.pending.clear();
    });
}
void FM_BinaryData_GetFileName(const fmx::BinaryData* self, fmx::Text& name, _fmxcpt& _x)
{
    guardedVoid(__func__, _x, [&] { objectOf<TextObj>(name).s = objectOf<BinaryObj>(self).name; });
}
void FM_BinaryData_SetFileName(fmx::BinaryData* self, const fmx::Text& name, _fmxcpt& _x)
{
    guardedVoid(__func__, _x, [&] { objectOf<BinaryObj>(self).name = objectOf<TextObj>(name).s; });
}
#if !defined(MOXHOST_OMIT_FM_BinaryData_AddBegin)
// First of three steps for adding a stream in pieces: begin gives a context, append collects bytes
// under it, and finish makes the stream visible. Until then the bytes sit in `pending` and do not
// count in size, index or type queries.
fmx::errcode FM_BinaryData_AddBegin(fmx::BinaryData* self, const fmx::QuadChar& streamType, fmx::uint32* context,
                                    _fmxcpt& _x)
{
    return guarded<fmx::errcode>(__func__, _x, 0, [&]() -> fmx::errcode {
        if (context == nullptr)
            throw std::invalid_argument("null context");
        auto& b = objectOf<BinaryObj>(self);
        // The counter belongs to this object, so a context has a meaning only together with the
        // data that issued it. Several can be open at once.
        uint32_t id = b.nextContext++;
        b.pending[id] = {objectOf<QuadCharObj>(streamType).c, {}};
        *context = id;
        return 0;
    });
}
#endif
#if !defined(MOXHOST_OMIT_FM_BinaryData_AddAppend)
fmx::errcode FM_BinaryData_AddAppend(fmx::BinaryData* self, fmx::uint32 context, fmx::uint32 amount, const void* buffer,
                                     _fmxcpt& _x)
{
    return guarded<fmx::errcode>(__func__, _x, 0, [&]() -> fmx::errcode {
        auto& b = objectOf<BinaryObj>(self);
        auto it = b.pending.find(context);
        // The context was never issued by this object, or it was finished or removed since.
        if (it == b.pending.end())
            return 958;
        if (buffer == nullptr && amount != 0)
            throw std::invalid_argument("null buffer");
        const auto* p = static_cast<const uint8_t*>(buffer);
        // Pieces are joined in the order of the calls. The caller's bytes are copied, so its
        // buffer can be reused for the next piece.
        it->second.second.insert(it->second.second.end(), p, p + amount);
        return 0;
    });
}
#endif
#if !defined(MOXHOST_OMIT_FM_BinaryData_AddFinish)
fmx::errcode FM_BinaryData_AddFinish(fmx::BinaryData* self, fmx::uint32 context, _fmxcpt& _x)
{
    return guarded<fmx::errcode>(__func__, _x, 0, [&]() -> fmx::errcode {
        auto& b = objectOf<BinaryObj>(self);
        auto it = b.pending.find(context);
        if (it == b.pending.end())
            return 958;
        // Moved out before the erase, which destroys the map entry. The context is used up from
        // here on, so finishing it twice returns 958.
        auto stream = std::move(it->second);
        b.pending.erase(it);
        // A stream of the same type is replaced in its place and keeps its index; a new type goes
        // to the end.
        for (auto& s : b.streams)
            if (s.first == stream.first) {
                s.second = std::move(stream.second);
                return 0;
            }
        b.streams.push_back(std::move(stream));
        return 0;
    });
}
#endif

// ---- Data
fmx::Data* FM_Data_Constructor1(_fmxcpt& _x)
{
    return guarded<fmx::Data*>(__func__, _x, nullptr, [&] { return handleOf<fmx::Data>(new DataObj); });
}
fmx::Data* FM_Data_Constructor2(const fmx::Data& copy, _fmxcpt& _x)
{
    return guarded<fmx::Data*>(__func__, _x, nullptr, [&] {
        const auto& c = objectOf<DataObj>(copy);
        // Only the value and its locale are copied. The views are derived from the value and get
        // built when asked for, and the copy does not take over the row set mark, so it makes its
        // text anew on each read.
        auto* d = new DataObj;
        d->value = c.value;
        d->locale = c.locale;
        return handleOf<fmx::Data>(d);
    });
}
void FM_Data_Delete(void* self, _fmxcpt& _x)
{
    guardedDelete(__func__, _x, [&] { delete static_cast<DataObj*>(self); });
}
void FM_Data_Assign(fmx::Data* self, const fmx::Data& other, _fmxcpt& _x)
{
    guardedVoid(__func__, _x, [&] {
        auto& d = objectOf<DataObj>(self);
        const auto& o = objectOf<DataObj>(other);
        // Assigning a value to itself has nothing to do and returns before any copying.
        if (&d == &o)
            return;
        d.value = o.value;
        d.locale = o.locale;
    });
}
// Leaves an empty value of the type asked for and keeps the locale. For Boolean that is false,
// which FM_Data_IsEmpty does not count as empty.
void FM_Data_Clear(fmx::Data* self, fmx::int32 newNativeType, _fmxcpt& _x)
{
    guardedVoid(__func__, _x, [&] {
        auto& d = objectOf<DataObj>(self);
        d.value = HostValue();
        switch (newNativeType) {
        case fmx::kDTText: d.value.type = ValueType::Text; break;
        case fmx::kDTNumber:
            d.value.type = ValueType::Number;
            // A new Decimal holds "0", which would be a real zero. The digits are cleared because
            // valueIsEmpty recognises an empty number by its missing digits.
            d.value.number.digits.clear();
            break;
        case fmx::kDTDate: d.value.type = ValueType::Date; break;
        case fmx::kDTTimeStamp: d.value.type = ValueType::Timestamp; break;
        case fmx::kDTBinary: d.value.type = ValueType::Container; break;
        case fmx::kDTBoolean: d.value.type = ValueType::Boolean; break;
        default: break;  // time has no empty form of its own: the value stays invalid
        }
    });
}
bool FM_Data_IsEmpty(const fmx::Data* self, _fmxcpt& _x)
{
    return guarded<bool>(__func__, _x, true, [&] { return valueIsEmpty(objectOf<DataObj>(self).value); });
}
// Valid means having a type, not having content: after a clear to text, the value is both valid
// and empty.
bool FM_Data_IsValid(const fmx::Data* self, _fmxcpt& _x)
{
    return guarded<bool>(__func__, _x, false, [&] { return objectOf<DataObj>(self).value.type != ValueType::Empty; });
}
fmx::int32 FM_Data_GetNativeType(const fmx::Data* self, _fmxcpt& _x)
{
    return guarded<fmx::int32>(__func__, _x, 0, [&] { return nativeTypeOf(objectOf<DataObj>(self).value); });
}
fmx::errcode FM_Data_ConvertData(fmx::Data* self, fmx::int32 nativeType, _fmxcpt& _x)
{
    return guarded<fmx::errcode>(__func__, _x, 0, [&]() -> fmx::errcode {
        // Relies on the native type constants forming one range from invalid to Boolean; a new
        // constant outside it would be refused here.
        if (nativeType < fmx::kDTInvalid || nativeType > fmx::kDTBoolean)
            throw std::invalid_argument("unknown native type");
        // Returns 1000 if the value cannot be read as the new type. The old value is gone in that
        // case too, since convertValue works in place.
        return convertValue(objectOf<DataObj>(self).value, nativeType) ? 0 : 1000;
    });
}
// Lends a pointer into the value. It ends with the value and must not be deleted by the caller;
// the same holds for the other getters that return a const pointer.
const fmx::Locale* FM_Data_GetLocale(const fmx::Data* self, _fmxcpt& _x)
{
    return guarded<const fmx::Locale*>(__func__, _x, nullptr,
                                       [&] { return handleOf<fmx::Locale>(&objectOf<DataObj>(self).locale); });
}
const fmx::Text* FM_Data_GetAsText(const fmx::Data* self, _fmxcpt& _x)
{
    return guarded<const fmx::Text*>(__func__, _x, nullptr, [&] {
        const auto& d = objectOf<DataObj>(self);
        // The text belongs to the value. For a value that is not a row set cell, the next text
        // read refills the same object, so an earlier pointer then shows the newer text.
        return handleOf<fmx::Text>(&textViewOf(d));
    });
}
const fmx::FixPt* FM_Data_GetAsNumber(const fmx::Data* self, _fmxcpt& _x)
{
    return guarded<const fmx::FixPt*>(__func__, _x, nullptr, [&] {
        const auto& d = objectOf<DataObj>(self);
        // The digits go in unrounded; the 16 is only the precision the view reports. A later call
        // overwrites the same view.
        d.numberView = FixPtObj{valueAsDecimal(d.value), 16};
        return handleOf<fmx::FixPt>(&d.numberView);
    });
}
// Serves all three date and time getters from one view per value. Their pointers are the same
// address, so asking for the time after the date replaces what the first pointer shows; a caller
// that needs both must copy or ask for the timestamp.
static const fmx::DateTime* dateView(const fmx::Data* self, ValueType want)
{
    const auto& d = objectOf<DataObj>(self);
    DateTimeObj all = dateTimeOf(d.value);
    // Reset first, so the half that was not asked for reads as zero and not as a leftover of the
    // previous call.
    d.dateView = DateTimeObj{};
    if (want != ValueType::Time)
        d.dateView.date = all.date;
    if (want != ValueType::Date)
        d.dateView.time = all.time;
    return handleOf<fmx::DateTime>(&d.dateView);
}
const fmx::DateTime* FM_Data_GetAsDate(const fmx::Data* self, _fmxcpt& _x)
{
    return guarded<const fmx::DateTime*>(__func__, _x, nullptr, [&] { return dateView(self, ValueType::Date); });
}
const fmx::DateTime* FM_Data_GetAsTime(const fmx::Data* self, _fmxcpt& _x)
{
    return guarded<const fmx::DateTime*>(__func__, _x, nullptr, [&] { return dateView(self, ValueType::Time); });
}
const fmx::DateTime* FM_Data_GetAsTimeStamp(const fmx::Data* self, _fmxcpt& _x)
{
    return guarded<const fmx::DateTime*>(__func__, _x, nullptr, [&] { return dateView(self, ValueType::Timestamp); });
}
bool FM_Data_GetAsBoolean(const fmx::Data* self, _fmxcpt& _x)
{
    // Decided by the number behind the value: "-0.5" is true, while text without a digit is false.
    return guarded<bool>(__func__, _x, false,
                         [&] { return !decimalIsZero(valueAsDecimal(objectOf<DataObj>(self).value)); });
}
const fmx::BinaryData* FM_Data_GetBinaryData(const fmx::Data* self, _fmxcpt& _x)
{
    return guarded<const fmx::BinaryData*>(__func__, _x, nullptr, [&] {
        const auto& d = objectOf<DataObj>(self);
        // A value that is not a container gives empty binary data, not null, so the caller can ask
        // for its stream count without a check.
        d.binaryView = d.value.type == ValueType::Container ? binaryFromContainer(d.value.container) : BinaryObj{};
        return handleOf<fmx::BinaryData>(&d.binaryView);
    });
}
fmx::errcode FM_Data_SetAsText(fmx::Data* self, const fmx::Text& text, const fmx::Locale& locale, fmx::int32 nativeType,
                               _fmxcpt& _x)
{
    return guarded<fmx::errcode>(__func__, _x, 0, [&]() -> fmx::errcode {
        auto& d = objectOf<DataObj>(self);
        // The new value is built on the side and moved in at the end. The locale is stored with
        // it, which the setters for other types do not do.
        HostValue v = HostValue::makeText(objectOf<TextObj>(text).s);
        d.locale = objectOf<LocaleObj>(locale);
        bool ok = nativeType == fmx::kDTText || convertValue(v, nativeType);
        // Stored even if the conversion failed. A caller that gets 1000 finds the converted form,
        // usually an empty value of the requested type, and not the text it passed.
        d.value = std::move(v);
        return ok ? 0 : 1000;
    });
}
fmx::errcode FM_Data_SetAsNumber(fmx::Data* self, const fmx::FixPt& number, fmx::int32 nativeType, _fmxcpt& _x)
{
    return guarded<fmx::errcode>(__func__, _x, 0, [&]() -> fmx::errcode {
        HostValue v = HostValue::makeNumber(objectOf<FixPtObj>(number).digits);
        // The conversion is skipped if the number is wanted as a number. With the date type the
        // digits count as days, with the timestamp type as seconds.
        bool ok = nativeType == fmx::kDTNumber || convertValue(v, nativeType);
        objectOf<DataObj>(self).value = std::move(v);
        return ok ? 0 : 1000;
    });
}
// Common part of the three date and time setters. `kind` says which halves of the source to take,
// and nativeType what the result is stored as.
static fmx::errcode setDateTime(fmx::Data* self, const fmx::DateTime& dt, ValueType kind, fmx::int32 nativeType)
{
    const auto& src = objectOf<DateTimeObj>(dt);
    HostValue v;
    v.type = kind;
    if (kind != ValueType::Time) {
        // Only a plain time can do without a date. Throwing here leaves the value as it was.
        if (src.date.year == 0)
            throw std::invalid_argument("date-time without a date");
        v.date = src.date;
    }
    if (kind != ValueType::Date)
        v.time = src.time;
    // Only timestamps are brought into one day. A plain time may run past 24 hours and keeps its
    // full length.
    if (kind == ValueType::Timestamp) {
        // A time beyond the day carries into the date.
        int64_t carry = v.time.microseconds >= 0 ? v.time.microseconds / kMicrosPerDay
                                                 : -((kMicrosPerDay - 1 - v.time.microseconds) / kMicrosPerDay);
        // The carry is a floor division, so the remaining time always lies within the day. 25
        // hours carry 1 and leave 01:00 on the next day; one microsecond below zero carries -1 and
        // leaves the last microsecond of the day before.
        if (carry != 0) {
            v.date = civilFromDays(daysFromCivil(v.date.year, v.date.month, v.date.day) + carry);
            v.time.microseconds -= carry * kMicrosPerDay;
        }
    }
    bool ok = nativeType == nativeTypeOf(v) || convertValue(v, nativeType);
    objectOf<DataObj>(self).value = std::move(v);
    return ok ? 0 : 1000;
}
fmx::errcode FM_Data_SetAsDate(fmx::Data* self, const fmx::DateTime& date, fmx::int32 nativeType, _fmxcpt& _x)
{
    return guarded<fmx::errcode>(__func__, _x, 0, [&] { return setDateTime(self, date, ValueType::Date, nativeType); });
}
fmx::errcode FM_Data_SetAsTime(fmx::Data* self, const fmx::DateTime& time, fmx::int32 nativeType, _fmxcpt& _x)
{
    return guarded<fmx::errcode>(__func__, _x, 0, [&] { return setDateTime(self, time, ValueType::Time, nativeType); });
}
fmx::errcode FM_Data_SetAsTimeStamp(fmx::Data* self, const fmx::DateTime& timestamp, fmx::int32 nativeType, _fmxcpt& _x)
{
    return guarded<fmx::errcode>(__func__, _x, 0,
                                 [&] { return setDateTime(self, timestamp, ValueType::Timestamp, nativeType); });
}
fmx::errcode FM_Data_SetAsBoolean(fmx::Data* self, bool value, fmx::int32 nativeType, _fmxcpt& _x)
{
    return guarded<fmx::errcode>(__func__, _x, 0, [&]() -> fmx::errcode {
        HostValue v;
        v.type = ValueType::Boolean;
        v.boolean = value;
        // The number is kept in step with the flag, as HostValue expects a Boolean to hold 0 or 1
        // there too.
        v.number.digits = value ? "1" : "0";
        bool ok = nativeType == fmx::kDTBoolean || convertValue(v, nativeType);
        objectOf<DataObj>(self).value = std::move(v);
        return ok ? 0 : 1000;
    });
}
fmx::errcode FM_Data_SetBinaryData(fmx::Data* self, const fmx::BinaryData& data, bool forceBinaryNativeType,
                                   _fmxcpt& _x)
{
    return guarded<fmx::errcode>(__func__, _x, 0, [&]() -> fmx::errcode {
        // Only finished streams count. Pieces still pending under a context are not taken into the
        // value.
        const auto& b = objectOf<BinaryObj>(data);
        HostValue v = containerFromBinary(b);
        // Without the force flag, data that is only a name reads as text.
        if (!forceBinaryNativeType && b.streams.empty())
            v = HostValue::makeText(b.name);
        objectOf<DataObj>(self).value = std::move(v);
        return 0;
    });
}

// ---- DataVect
fmx::DataVect* FM_DataVect_Constructor1(_fmxcpt& _x)
{
    return guarded<fmx::DataVect*>(__func__, _x, nullptr, [&] { return handleOf<fmx::DataVect>(new DataVectObj); });
}
void FM_DataVect_Delete(void* self, _fmxcpt& _x)
{
    guardedDelete(__func__, _x, [&] { delete static_cast<DataVectObj*>(self); });
}
fmx::uint32 FM_DataVect_Size(const fmx::DataVect* self, _fmxcpt& _x)
{
    return guarded<fmx::uint32>(__func__, _x, 0,
                                [&] { return static_cast<fmx::uint32>(objectOf<DataVectObj>(self).items.size()); });
}
bool FM_DataVect_IsEmpty(const fmx::DataVect* self, _fmxcpt& _x)
{
    return guarded<bool>(__func__, _x, true, [&] { return objectOf<DataVectObj>(self).items.empty(); });
}
// Destroys the items, so pointers obtained earlier through the At calls are no longer valid.
void FM_DataVect_Clear(fmx::DataVect* self, _fmxcpt& _x)
{
    guardedVoid(__func__, _x, [&] { objectOf<DataVectObj>(self).items.clear(); });
}
void FM_DataVect_PushBack(fmx::DataVect* self, const fmx::Data& data, _fmxcpt& _x)
{
    guardedVoid(__func__, _x, [&] {
        const auto& src = objectOf<DataObj>(data);
        // Stores a copy, so the caller keeps and still has to free its own value. Each item is
        // allocated separately, which keeps its address when the vector grows: pointers from the
        // At calls survive later additions.
        auto d = std::make_unique<DataObj>();
        d->value = src.value;
        d->locale = src.locale;
        objectOf<DataVectObj>(self).items.push_back(std::move(d));
    });
}
fmx::Data* FM_DataVect_PopBack(fmx::DataVect* self, _fmxcpt& _x)
{
    return guarded<fmx::Data*>(__func__, _x, nullptr, [&]() -> fmx::Data* {
        auto& v = objectOf<DataVectObj>(self);
        // An empty vector returns null without throwing.
        if (v.items.empty())
            return nullptr;
        // Ownership passes to the caller, who frees the value with FM_Data_Delete. The release
        // must come before pop_back, which would otherwise destroy the object being returned.
        DataObj* d = v.items.back().release();
        v.items.pop_back();
        return handleOf<fmx::Data>(d);
    });
}
const fmx::Data* FM_DataVect_At(const fmx::DataVect* self, fmx::uint32 position, _fmxcpt& _x)
{
    // Lends the item itself, not a copy. It lasts until the item is popped or the vector is
    // cleared or deleted.
    return guarded<const fmx::Data*>(
        __func__, _x, nullptr, [&] { return handleOf<fmx::Data>(&itemAt(objectOf<DataVectObj>(self), position)); });
}
const fmx::Text* FM_DataVect_AtAsText(const fmx::DataVect* self, fmx::uint32 position, _fmxcpt& _x)
{
    return guarded<const fmx::Text*>(__func__, _x, nullptr, [&] {
        const auto& d = itemAt(objectOf<DataVectObj>(self), position);
        // For a row set cell this builds the text on the first read and returns the stored one
        // afterwards.
        return handleOf<fmx::Text>(&textViewOf(d));
    });
}
const fmx::FixPt* FM_DataVect_AtAsNumber(const fmx::DataVect* self, fmx::uint32 position, _fmxcpt& _x)
{
    return guarded<const fmx::FixPt*>(__func__, _x, nullptr, [&] {
        const auto& d = itemAt(objectOf<DataVectObj>(self), position);
        // Each item has its own view, so numbers read from different positions stay valid side by
        // side.
        d.numberView = FixPtObj{valueAsDecimal(d.value), 16};
        return handleOf<fmx::FixPt>(&d.numberView);
    });
}
const fmx::DateTime* FM_DataVect_AtAsDate(const fmx::DataVect* self, fmx::uint32 position, _fmxcpt& _x)
{
    return guarded<const fmx::DateTime*>(__func__, _x, nullptr, [&] {
        // Wraps the item as a Data handle to reuse dateView. Date, time and timestamp of one
        // position share a single view, while different positions do not disturb each other.
        return dateView(handleOf<fmx::Data>(&itemAt(objectOf<DataVectObj>(self), position)), ValueType::Date);
    });
}
const fmx::DateTime* FM_DataVect_AtAsTime(const fmx::DataVect* self, fmx::uint32 position, _fmxcpt& _x)
{
    return guarded<const fmx::DateTime*>(__func__, _x, nullptr, [&] {
        return dateView(handleOf<fmx::Data>(&itemAt(objectOf<DataVectObj>(self), position)), ValueType::Time);
    });
}
const fmx::DateTime* FM_DataVect_AtAsTimeStamp(const fmx::DataVect* self, fmx::uint32 position, _fmxcpt& _x)
{
    return guarded<const fmx::DateTime*>(__func__, _x, nullptr, [&] {
        return dateView(handleOf<fmx::Data>(&itemAt(objectOf<DataVectObj>(self), position)), ValueType::Timestamp);
    });
}
bool FM_DataVect_AtAsBoolean(const fmx::DataVect* self, fmx::uint32 position, _fmxcpt& _x)
{
    return guarded<bool>(__func__, _x, false, [&] {
        // Same rule as FM_Data_GetAsBoolean: true if the number behind the item is not zero.
        return !decimalIsZero(valueAsDecimal(itemAt(objectOf<DataVectObj>(self), position).value));
    });
}
const fmx::BinaryData* FM_DataVect_AtAsBinaryData(const fmx::DataVect* self, fmx::uint32 position, _fmxcpt& _x)
{
    return guarded<const fmx::BinaryData*>(__func__, _x, nullptr, [&] {
        const auto& d = itemAt(objectOf<DataVectObj>(self), position);
        // Rebuilds the view on every call, copying the container's bytes each time; for large data
        // it pays to keep the pointer and not ask again.
        d.binaryView = d.value.type == ValueType::Container ? binaryFromContainer(d.value.container) : BinaryObj{};
        return handleOf<fmx::BinaryData>(&d.binaryView);
    });
}

// ---- RowVect
fmx::RowVect* FM_RowVect_Constructor1(_fmxcpt& _x)
{
    return guarded<fmx::RowVect*>(__func__, _x, nullptr, [&] { return handleOf<fmx::RowVect>(new RowVectObj); });
}
void FM_RowVect_Delete(void* self, _fmxcpt& _x)
{
    guardedDelete(__func__, _x, [&] { delete static_cast<RowVectObj*>(self); });
}
fmx::uint32 FM_RowVect_Size(const fmx::RowVect* self, _fmxcpt& _x)
{
    return guarded<fmx::uint32>(__func__, _x, 0,
                                [&] { return static_cast<fmx::uint32>(objectOf<RowVectObj>(self).rows.size()); });
}
bool FM_RowVect_IsEmpty(const fmx::RowVect* self, _fmxcpt& _x)
{
    return guarded<bool>(__func__, _x, true, [&] { return objectOf<RowVectObj>(self).rows.empty(); });
}
const fmx::DataVect* FM_RowVect_At(const fmx::RowVect* self, fmx::uint32 position, _fmxcpt& _x)
{
    return guarded<const fmx::DataVect*>(__func__, _x, nullptr, [&] {
        const auto& r = objectOf<RowVectObj>(self);
        if (position >= r.rows.size())
            throw std::out_of_range("row position past the end");
        // Lends the row, which the row set goes on owning. The pointer must not be passed to
        // FM_DataVect_Delete and ends with the row set.
        return handleOf<fmx::DataVect>(r.rows[position].get());
    });
}

}  // extern "C"
