// Values written into SQL text: dates, times and timestamps, text between
// single quotes, and the literal a field value takes by its field's type.
// None of these fails or logs.
#pragma once

#include "text/MoxDateTime.h"
#include "text/MoxVariable.h"
#include "text/ucstring.h"

enum SQLDateTimeFormat {
    SQLDateTimeFormatDate = 0,       // 2024-03-07
    SQLDateTimeFormatTime = 1,       // 09:05:07.250
    SQLDateTimeFormatTimestamp = 2,  // 2024-03-07 09:05:07.250
};

// The text of the value in the format; with includeDTSpecifiers it stands in
// its keyword: date '...', time '...', timestamp '...'. A format outside the
// three gives the empty text.
ucstring sqlDateTimeString(const MoxDateTime& dateTime, SQLDateTimeFormat format, bool includeDTSpecifiers);

// The text with each single quote doubled and, below interface version 52,
// each backslash doubled too; the surrounding quotes are the caller's.
ucstring sqlEscapeString(const ucstring& working);

// The literal for one field value (the variable's name names the field) by
// the field's type in fieldTypes (FieldName=Type items as sqlFieldTypes gives
// them): dates, times and timestamps in their keyword, other values as text
// or cast to the field's number, date, time or timestamp type. A time into a
// field that is no time field, and any of the three into a text or number
// field, go as their own SQL text (2024-03-07, 09:05:07.250, both) like a
// text value: a time has no date to give.
ucstring sqlFieldValueLiteral(const MoxVariable& value, const ucstringlist& fieldTypes);
