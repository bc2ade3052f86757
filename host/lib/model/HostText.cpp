/*
 * Converts text between UTF-8 and UTF-16 and turns dates, times and numbers into one fixed
 * spelling and back. The readers are built in layers: small helpers take a string and a cursor i
 * and advance it past what they accept, and the public parsers chain them and then check that i
 * reached the end, so trailing characters make the text fail. A failed helper may leave i moved,
 * so a caller that tries another form first sets it back to 0. Parsers report failure as nullopt,
 * and nothing is remembered between calls.
 */
#include "HostText.h"

#include <charconv>
#include <cmath>

namespace moxhost::model {

// Decodes one code point per pass. A malformed sequence yields U+FFFD and advances one byte, so
// decoding resumes at the very next byte: a text ending in the cut-off pair E2 82 gives two
// U+FFFD.
std::u16string utf8ToUtf16(std::string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xF4) {
            len = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            char32_t v = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
            bool ok = i + len <= s.size();
            for (size_t k = 1; ok && k < len; ++k) {
                const unsigned char cc = static_cast<unsigned char>(s[i + k]);
                if ((cc & 0xC0) != 0x80)
                    ok = false;
                v = (v << 6) | (cc & 0x3F);
            }
            // The smallest value that needs this length. Anything below it is an overlong spelling
            // (E0 80 80 for zero) and is refused, as are encoded surrogates.
            const char32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
            if (ok && v >= minimum && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF))
                cp = v;
            else
                len = 1;
        }
        i += len;
        if (cp >= 0x10000) {
            // UTF-16 needs a surrogate pair here: U+1F600 leaves F600, whose upper ten bits give
            // D83D and lower ten DE00.
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

// Joins a high surrogate with the low one right after it before encoding. An unpaired surrogate is
// replaced first, so it leaves as the three bytes of U+FFFD and the output stays valid UTF-8.
std::string utf16ToUtf8(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            // The low half is already consumed; without this step it would be read again as a lone
            // surrogate.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::u16string decimalText(int64_t value)
{
    return ascii16(std::to_string(value));
}

namespace {

// Zero-fills to at least width digits and never cuts longer numbers. The sign is not counted in
// the width: -5 at width 2 gives "-05".
std::string pad(int64_t v, int width)
{
    std::string s = std::to_string(v < 0 ? -v : v);
    while (static_cast<int>(s.size()) < width)
        s.insert(s.begin(), '0');
    return v < 0 ? "-" + s : s;
}

bool isLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
// m must be 1 to 12, since it indexes the table; validDate tests the month before calling.
int daysIn(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}
// Accepts years 1 to 4000 and real calendar days: 2024-02-29 passes, 1900-02-29 does not.
bool validDate(const Date& d)
{
    return d.year >= 1 && d.year <= 4000 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
           d.day <= daysIn(d.year, d.month);
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Reads 1..maxDigits digits at s[i]; exact = digits must be exactly that many.
bool readNumber(std::string_view s, size_t& i, int minDigits, int maxDigits, int& out)
{
    size_t start = i;
    int v = 0;
    // Stopping at maxDigits keeps v small and leaves further digits unread, so in "12345-01-01"
    // the year reads 1234 and the separator test then fails on the 5.
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && static_cast<int>(i - start) < maxDigits)
        v = v * 10 + (s[i++] - '0');
    out = v;
    return static_cast<int>(i - start) >= minDigits;
}

// The year needs four digits, but month and day may have one, so "2024-3-5" is read and
// canonicalDate later writes it as 2024-03-05. The bounds test stands before each s[i++], which
// also steps over the separator.
std::optional<Date> readIsoDate(std::string_view s, size_t& i)
{
    Date d;
    if (!readNumber(s, i, 4, 4, d.year) || i >= s.size() || s[i++] != '-')
        return std::nullopt;
    if (!readNumber(s, i, 1, 2, d.month) || i >= s.size() || s[i++] != '-')
        return std::nullopt;
    if (!readNumber(s, i, 1, 2, d.day))
        return std::nullopt;
    if (!validDate(d))
        return std::nullopt;
    return d;
}

std::optional<Date> readUsDate(std::string_view s, size_t& i)
{
    Date d;
    if (!readNumber(s, i, 1, 2, d.month) || i >= s.size() || s[i++] != '/')
        return std::nullopt;
    if (!readNumber(s, i, 1, 2, d.day) || i >= s.size() || s[i++] != '/')
        return std::nullopt;
    if (!readNumber(s, i, 4, 4, d.year))
        return std::nullopt;
    if (!validDate(d))
        return std::nullopt;
    return d;
}

// A time of day (hours 0-23) for timestamps; a time field may hold a
// duration of up to 9999 hours.
std::optional<Time> readTime(std::string_view s, size_t& i, bool timeOfDay = true)
{
    int h = 0, m = 0, sec = 0;
    // A duration may have up to four hour digits, so "30:00" is fine for a time field; as a time
    // of day it is refused by the limit of 23 below.
    if (!readNumber(s, i, 1, timeOfDay ? 2 : 4, h) || i >= s.size() || s[i++] != ':')
        return std::nullopt;
    if (!readNumber(s, i, 2, 2, m) || m > 59)
        return std::nullopt;
    int64_t micro = 0;
    if (i < s.size() && s[i] == ':') {
        ++i;
        if (!readNumber(s, i, 2, 2, sec) || sec > 59)
            return std::nullopt;
        if (i < s.size() && s[i] == '.') {
            ++i;
            size_t start = i;
            int64_t scale = 100000;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
                // The first digit is worth 100000 microseconds and each next one a tenth of that:
                // ".25" gives 200000 + 50000. After six digits scale is 0, so further digits are
                // consumed but dropped, not rounded.
                if (scale > 0)
                    micro += (s[i] - '0') * scale;
                scale /= 10;
                ++i;
            }
            if (i == start)
                return std::nullopt;
        }
    }
    if (timeOfDay && h > 23)
        return std::nullopt;
    return Time{((int64_t(h) * 60 + m) * 60 + sec) * 1000000 + micro};
}

// A 12-hour clock suffix after a time: " AM" or " PM" in any case.
bool readAmPm(std::string_view s, size_t& i, Time& t)
{
    size_t k = i;
    while (k < s.size() && s[k] == ' ')
        ++k;
    if (k + 2 != s.size())
        return false;
    // Clearing bit 0x20 turns an ASCII small letter into its capital.
    const char a = char(s[k] & ~0x20), m = char(s[k + 1] & ~0x20);
    if ((a != 'A' && a != 'P') || m != 'M')
        return false;
    const int64_t hourUs = 3600LL * 1000000;
    const int64_t hour = t.microseconds / hourUs;
    if (hour < 1 || hour > 12)
        return false;
    // Twelve is the special hour: 12:30 AM becomes 00:30 and 12:30 PM stays, while 1:15 PM becomes
    // 13:15. Hours 0 and 13 upwards take no suffix.
    if (a == 'A' && hour == 12)
        t.microseconds -= 12 * hourUs;
    if (a == 'P' && hour != 12)
        t.microseconds += 12 * hourUs;
    i = s.size();
    return true;
}

}  // namespace

std::string canonicalDate(const Date& d)
{
    // The common case, every part in its width, written in one go.
    if (d.year >= 0 && d.year <= 9999 && d.month >= 0 && d.month <= 99 && d.day >= 0 && d.day <= 99) {
        char out[10] = {char('0' + d.year / 1000),
                        char('0' + d.year / 100 % 10),
                        char('0' + d.year / 10 % 10),
                        char('0' + d.year % 10),
                        '-',
                        char('0' + d.month / 10),
                        char('0' + d.month % 10),
                        '-',
                        char('0' + d.day / 10),
                        char('0' + d.day % 10)};
        return std::string(out, sizeof out);
    }
    return pad(d.year, 4) + "-" + pad(d.month, 2) + "-" + pad(d.day, 2);
}

std::string canonicalTime(const Time& t)
{
    // A negative time is written as 00:00:00.
    int64_t us = t.microseconds < 0 ? 0 : t.microseconds;
    const int64_t secs = us / 1000000, frac = us % 1000000;
    std::string out = pad(secs / 3600, 2) + ":" + pad(secs / 60 % 60, 2) + ":" + pad(secs % 60, 2);
    if (frac) {
        // Padding to six digits before stripping keeps the leading zeros: 5000 microseconds become
        // "005000", then ".005". The loop ends because frac is not zero.
        std::string f = pad(frac, 6);
        while (f.back() == '0')
            f.pop_back();
        out += "." + f;
    }
    return out;
}

std::string canonicalTimestamp(const Timestamp& ts)
{
    return canonicalDate(ts.date) + " " + canonicalTime(ts.time);
}

std::optional<Date> parseIsoDate(std::string_view s)
{
    size_t i = 0;
    auto d = readIsoDate(s, i);
    return d && i == s.size() ? d : std::nullopt;
}

std::optional<Time> parseIsoTime(std::string_view s)
{
    size_t i = 0;
    auto t = readTime(s, i, false);
    return t && i == s.size() ? t : std::nullopt;
}

// A date alone is accepted and gets the default time. Otherwise exactly one blank or T must
// separate the two parts.
std::optional<Timestamp> parseIsoTimestamp(std::string_view s)
{
    size_t i = 0;
    auto d = readIsoDate(s, i);
    if (!d)
        return std::nullopt;
    Timestamp ts{*d, {}};
    if (i == s.size())
        return ts;
    if (s[i] != ' ' && s[i] != 'T')
        return std::nullopt;
    ++i;
    auto t = readTime(s, i);
    if (!t || i != s.size())
        return std::nullopt;
    ts.time = *t;
    return ts;
}

std::optional<Timestamp> parseTimestampLenient(std::string_view text)
{
    std::string_view s = trim(text);
    size_t i = 0;
    auto d = readIsoDate(s, i);
    if (!d) {
        // The ISO attempt may have moved the cursor, so the month/day/year form starts over.
        i = 0;
        d = readUsDate(s, i);
    }
    if (!d)
        return std::nullopt;
    Timestamp ts{*d, {}};
    if (i == s.size())
        return ts;
    if (s[i] != ' ' && s[i] != 'T')
        return std::nullopt;
    // Any run of blanks and T is skipped here, unlike in the strict reader.
    while (i < s.size() && (s[i] == ' ' || s[i] == 'T'))
        ++i;
    auto t = readTime(s, i);
    if (!t || (i != s.size() && !readAmPm(s, i, *t)))
        return std::nullopt;
    ts.time = *t;
    return ts;
}

// The whole text must be a valid timestamp, so a bad time part also refuses the date: "2024-01-05
// 25:00" gives nullopt.
std::optional<Date> parseDateLenient(std::string_view text)
{
    auto ts = parseTimestampLenient(text);
    return ts ? std::optional<Date>(ts->date) : std::nullopt;
}

std::optional<Time> parseTimeLenient(std::string_view text)
{
    std::string_view s = trim(text);
    // Tried first, so that "30:00" is kept as a duration of 30 hours; the later forms allow a time
    // of day only.
    if (auto t = parseIsoTime(s))
        return t;
    size_t i = 0;
    if (auto t = readTime(s, i); t && readAmPm(s, i, *t))
        return t;
    i = 0;
    // a timestamp text gives its time of day
    if (readIsoDate(s, i) || (i = 0, readUsDate(s, i))) {
        if (auto ts = parseTimestampLenient(s))
            return ts->time;
    }
    return std::nullopt;
}

// Digits on both sides of the point are counted together, so "5." and ".5" pass but "." does not.
// Blanks are refused, so callers trim first.
bool isNumberText(std::string_view s)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        ++i;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++digits;
    }
    if (!digits)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            ++i;
        size_t e = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++e;
        if (!e)
            return false;
    }
    return i == s.size();
}

// Collects the digits without the point and tracks the point's position separately, so an exponent
// merely shifts that position. "1.5e3" has digits "15" and point 1, moved to 4, which gives
// "1500"; "-25e-4" moves the point from 2 to -2 and gives "-0.0025".
std::optional<std::string> canonicalDecimal(std::string_view text)
{
    std::string_view s = trim(text);
    if (!isNumberText(s))
        return std::nullopt;
    bool negative = false;
    size_t i = 0;
    if (s[i] == '-' || s[i] == '+')
        negative = s[i++] == '-';
    std::string digits;
    long long pointPos = -1;
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        if (s[i] == '.')
            pointPos = static_cast<long long>(digits.size());
        else
            digits += s[i];
    }
    if (pointPos < 0)
        pointPos = static_cast<long long>(digits.size());
    if (i < s.size()) {
        long long exp = 0;
        // from_chars takes no plus sign, so it is stepped over. The limit of 4000 bounds how many
        // zeros the loops below can add.
        auto r = std::from_chars(s.data() + i + 1 + (s[i + 1] == '+'), s.data() + s.size(), exp);
        if (r.ec != std::errc() || exp > 4000 || exp < -4000)
            return std::nullopt;
        pointPos += exp;
    }
    // place the point inside the digit string
    while (pointPos < 0)
        digits.insert(digits.begin(), '0'), ++pointPos;
    while (static_cast<long long>(digits.size()) < pointPos)
        digits += '0';
    std::string intPart = digits.substr(0, static_cast<size_t>(pointPos));
    std::string fracPart = digits.substr(static_cast<size_t>(pointPos));
    while (intPart.size() > 1 && intPart.front() == '0')
        intPart.erase(intPart.begin());
    if (intPart.empty())
        intPart = "0";
    while (!fracPart.empty() && fracPart.back() == '0')
        fracPart.pop_back();
    std::string out = intPart + (fracPart.empty() ? "" : "." + fracPart);
    // Zero has a single spelling: "-0.00" has become "0" by now and gets no sign.
    if (negative && out != "0")
        out.insert(out.begin(), '-');
    return out;
}

std::string decimalFromDouble(double value)
{
    // Infinity and NaN have no decimal text and become "0".
    if (!std::isfinite(value))
        return "0";
    // to_chars, unlike printf, never follows the process locale's decimal mark
    char buf[64];
    // Fifteen digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    const std::string_view written(buf, static_cast<size_t>(r.ptr - buf));
    // Without an exponent the %g form is already canonical (no leading zeros,
    // no trailing fraction zeros), negative zero aside.
    if (written.find('e') == std::string_view::npos && written != "-0")
        return std::string(written);
    // Expands the exponent, so "1e+20" becomes 1 followed by twenty zeros, and turns "-0" into
    // "0".
    auto c = canonicalDecimal(written);
    return c ? *c : "0";
}

}  // namespace moxhost::model
