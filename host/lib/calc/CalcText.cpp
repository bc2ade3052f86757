/*
 * Turns text and typed values into the forms the calculation evaluator works with: UTF-8 for
 * messages, the text form of a value, the count of a list's values and comparisons of names.
 * calcValueAsText picks a writer by the value's type, and a timestamp is put together from the
 * date writer and the time writer. calcFileNameMatches takes the extension off both names and
 * leaves the comparison to calcNamesEqual, which also recognises the extension itself. Nothing is
 * kept between calls, so a result depends on the arguments alone.
 */
#include "CalcText.h"

#include "CalcEvaluator.h"

#include <charconv>
#include <cstdio>

namespace moxhost {

std::string utf8FromUtf16(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate followed by a low one is one character: D83D DE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600. The extra ++i steps over the low half, which would otherwise
        // be met again as an unpaired one.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

namespace {
char16_t asciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

bool endsWithExtension(std::u16string_view name)
{
    static constexpr std::u16string_view ext = u".fmp12";
    // The name has to be longer than the extension, so a name that is just ".fmp12" stays whole
    // and does not shrink to nothing.
    return name.size() > ext.size() && calcNamesEqual(name.substr(name.size() - ext.size()), ext);
}

std::u16string_view withoutExtension(std::u16string_view name)
{
    // 6 is the length of ".fmp12" and has to follow ext in endsWithExtension.
    return endsWithExtension(name) ? name.substr(0, name.size() - 6) : name;
}

std::u16string twoDigits(int n)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return std::u16string(buf, buf + std::char_traits<char>::length(buf));
}

// Copies byte by byte, which holds for ASCII alone; container names, being UTF-8, are decoded in
// calcValueAsText instead.
std::u16string widen(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

std::u16string dateText(const Date& d)
{
    // Written in one text: every date of a row set is shown through here.
    std::u16string out;
    // Ten units hold 12/31/2024 without growing. Month and day get no leading zero, so 7 March
    // 2024 becomes 3/7/2024.
    out.reserve(10);
    for (const int part : {d.month, d.day, d.year}) {
        if (!out.empty())
            out.push_back(u'/');
        char digits[16];
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, part);
        out.append(digits, r.ptr);
    }
    return out;
}

std::u16string timeText(const Time& t)
{
    int64_t us = t.microseconds;
    std::u16string out;
    // The sign is written once and the rest works on the amount, since / and % of a negative count
    // would give negative parts: -1500000 becomes -0:00:01.5.
    if (us < 0) {
        out = u"-";
        us = -us;
    }
    int64_t seconds = us / 1000000;
    int64_t fraction = us % 1000000;
    // Hours do not wrap at 24. 3661500000 microseconds are 3661 seconds and a fraction of 500000,
    // written 1:01:01.5.
    out += widen(std::to_string(seconds / 3600)) + u":" + twoDigits(static_cast<int>(seconds / 60 % 60)) + u":" +
           twoDigits(static_cast<int>(seconds % 60));
    if (fraction) {
        char buf[16];
        // Padding to six digits keeps the zeros in front: 50000 is 050000 and ends as .05 once the
        // zeros behind it are dropped.
        std::snprintf(buf, sizeof buf, "%06lld", static_cast<long long>(fraction));
        std::string f(buf);
        while (!f.empty() && f.back() == '0')
            f.pop_back();
        out += u"." + widen(f);
    }
    return out;
}
}  // namespace

bool calcNamesEqual(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i]))
            return false;
    return true;
}

// Counts the breaks and adds one for characters after the last break: "a" CR "b" gives 2, "a" CR
// gives 1, two CR alone give 2 and an empty text gives 0.
size_t calcValueCount(std::u16string_view text)
{
    size_t count = 0;
    bool pending = false;  // characters since the last break
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            ++count;
            pending = false;
        } else {
            pending = true;
        }
    }
    return count + (pending ? 1 : 0);
}

std::u16string calcValueAsText(const HostValue& value)
{
    switch (value.type) {
    case ValueType::Empty: return {};
    case ValueType::Text: return value.text;
    case ValueType::Number: return widen(value.number.digits);
    case ValueType::Boolean: return value.boolean ? u"1" : u"0";
    case ValueType::Date: return dateText(value.date);
    case ValueType::Time: return timeText(value.time);
    case ValueType::Timestamp: return dateText(value.date) + u" " + timeText(value.time);
    case ValueType::Container: {
        std::u16string out;
        // Container names are UTF-8 file names; the ASCII ones are the usual case,
        // others go through a minimal decoder.
        const std::string& n = value.container.name;
        for (size_t i = 0; i < n.size();) {
            unsigned char c = static_cast<unsigned char>(n[i]);
            // The lead byte tells the length: 110 starts two bytes, 1110 three and 11110 four. A
            // stray byte, or a sequence cut off by the end of the name, keeps U+FFFD and a length
            // of 1, so the loop moves on without reading past the end.
            char32_t cp = 0xFFFD;
            size_t len = 1;
            if (c < 0x80) {
                cp = c;
            } else if ((c >> 5) == 6 && i + 1 < n.size()) {
                cp = ((c & 0x1F) << 6) | (n[i + 1] & 0x3F);
                len = 2;
            } else if ((c >> 4) == 14 && i + 2 < n.size()) {
                cp = ((c & 0x0F) << 12) | ((n[i + 1] & 0x3F) << 6) | (n[i + 2] & 0x3F);
                len = 3;
            } else if ((c >> 3) == 30 && i + 3 < n.size()) {
                cp = ((c & 0x07) << 18) | ((n[i + 1] & 0x3F) << 12) | ((n[i + 2] & 0x3F) << 6) | (n[i + 3] & 0x3F);
                len = 4;
            }
            if (cp >= 0x10000 && cp <= 0x10FFFF) {
                cp -= 0x10000;
                out += static_cast<char16_t>(0xD800 + (cp >> 10));
                out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
            } else {
                out += static_cast<char16_t>(cp > 0x10FFFF ? 0xFFFD : cp);
            }
            i += len;
        }
        return out;
    }
    }
    return {};
}

bool calcFileNameMatches(std::u16string_view given, std::u16string_view fileName)
{
    return calcNamesEqual(withoutExtension(given), withoutExtension(fileName));
}

}  // namespace moxhost
