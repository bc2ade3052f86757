/*
 * Turns dates, times, timestamps and other field values into the text that goes into an SQL
 * statement. sqlFieldValueLiteral is the main path: it looks up the field's type by the variable's
 * name, then either lets sqlDateTimeString write a complete keyword literal, or takes the value as
 * text, passes it through sqlEscapeString, and quotes it or wraps it in a cast. The type is
 * matched by searching for words inside it, so the order of those tests matters. Nothing is kept
 * between calls.
 */
#include "SQLLiterals.h"

#include <cstdio>

#include "HostConstants.h"
#include "SQLNames.h"
#include "text/StrCat.h"
#include "text/StringUtils.h"

namespace {

// "%06.3f" of the seconds with their milliseconds: 07.250, 59.999.
std::string secondsText(const MoxDateTimeComponents& parts)
{
    char buffer[32];
    // Dividing by 1000.0 keeps the fraction: 7 seconds and 250 milliseconds become 7.25, printed
    // in six places as 07.250.
    std::snprintf(buffer, sizeof buffer, "%06.3f", parts.second + parts.millisecond / 1000.0);
    return buffer;
}

std::string dateText(const MoxDateTimeComponents& parts)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u", unsigned(parts.year), unsigned(parts.month),
                  unsigned(parts.day));
    return buffer;
}

std::string timeText(const MoxDateTimeComponents& parts)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02u:%02u:", unsigned(parts.hour), unsigned(parts.minute));
    return buffer + secondsText(parts);
}

bool contains(const ucstring& working, const char* word)
{
    // A substring test that respects case, so the type has to go through stringNormalize first.
    // "TIMESTAMP" also holds "TIME", which is why callers ask for TIMESTAMP before TIME.
    return working.find(u8text(word)) != ucstring::npos;
}

}  // namespace

ucstring sqlDateTimeString(const MoxDateTime& dateTime, SQLDateTimeFormat format, bool includeDTSpecifiers)
{
    std::string body;
    const char* keyword = nullptr;
    switch (format) {
    case SQLDateTimeFormatDate:
        body = dateText(dateTime.decodeDate());
        keyword = "date '";
        break;
    case SQLDateTimeFormatTime:
        body = timeText(dateTime.decodeTime());
        keyword = "time '";
        break;
    case SQLDateTimeFormatTimestamp: {
        const MoxDateTimeComponents parts = dateTime.decodeDateTime();
        body = dateText(parts) + ' ' + timeText(parts);
        keyword = "timestamp '";
        break;
    }
    default: return ucstring();
    }
    if (!includeDTSpecifiers)
        return ucstringFromString(body);
    // The keyword already carries the opening quote, so only the closing one is added: time
    // '09:05:07.250'.
    return ucstringFromString(keyword + body + '\'');
}

// One pass, each quote (and before interface 52 each backslash) doubled:
// the same as replacing the backslashes first and then the quotes.
ucstring sqlEscapeString(const ucstring& working)
{
    const bool backslashes = constFMAPIVersion() < 52;
    ucstring result;
    result.reserve(working.size() + 2);
    for (const unichar unit : working) {
        result.push_back(unit);
        if (unit == unichar('\'') || (backslashes && unit == unichar('\\')))
            result.push_back(unit);
    }
    return result;
}

ucstring sqlFieldValueLiteral(const MoxVariable& value, const ucstringlist& fieldTypes)
{
    // A field missing from the list gives an empty type, which matches none of the words below; a
    // plain text value then ends as a quoted literal without a cast.
    const ucstring type = stringNormalize(sqlValueForName(fieldTypes, value.name()));
    const MoxVariableType kind = value.type();
    ucstring text;
    if (kind == MoxVariableTypeDate || kind == MoxVariableTypeTime || kind == MoxVariableTypeTimestamp) {
        // Timestamp is the format when the type names no date or time, so a date going into a
        // field of unknown type is written as a timestamp.
        SQLDateTimeFormat format = SQLDateTimeFormatTimestamp;
        if (contains(type, "DATE"))
            format = SQLDateTimeFormatDate;
        else if (contains(type, "TIMESTAMP"))
            format = SQLDateTimeFormatTimestamp;
        else if (contains(type, "TIME"))
            format = SQLDateTimeFormatTime;
        // A time holds no date to give a date or timestamp field, and a text
        // or number field takes the value as text: those go as the value's
        // own SQL text, never with a date nobody gave.
        const bool ownText = (kind == MoxVariableTypeTime && format != SQLDateTimeFormatTime) ||
                             contains(type, "TEXT") || contains(type, "NUMBER");
        if (!ownText)
            return sqlDateTimeString(value.timestampValue(), format, true);
        SQLDateTimeFormat own = SQLDateTimeFormatTimestamp;
        if (kind == MoxVariableTypeDate)
            own = SQLDateTimeFormatDate;
        else if (kind == MoxVariableTypeTime)
            own = SQLDateTimeFormatTime;
        // The text takes the form of the value's own kind, not the field's: a time of 09:05:07.250
        // for a timestamp field ends as cast('09:05:07.250' as timestamp), and a date for a text
        // field as '2024-03-07'.
        text = sqlDateTimeString(value.timestampValue(), own, false);
    } else {
        text = value.variableAsString();
    }
    const ucstring escaped = sqlEscapeString(text);
    const char* castTo = nullptr;
    if (contains(type, "NUMBER"))
        castTo = "numeric";
    else if (contains(type, "DATE"))
        castTo = "date";
    else if (contains(type, "TIMESTAMP"))
        castTo = "timestamp";
    else if (contains(type, "TIME"))
        castTo = "time";
    // Without a cast the value is a plain literal, 'Ann'; a number field makes 41 into cast('41'
    // as numeric).
    if (castTo == nullptr)
        return StrCatSeed() + unichar('\'') + escaped + unichar('\'');
    return StrCatSeed() + u8text("cast('") + escaped + u8text("' as ") + u8text(castTo) + unichar(')');
}
