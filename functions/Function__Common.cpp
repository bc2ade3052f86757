/*
 * Turns the positional arguments of a plug-in call into typed values with their defaults, and
 * shapes row, date and time answers on the way back to the host. The typed readers go through
 * parameterAt, whose null means that the argument is missing. The table occurrence has to be read
 * before the record ID and the skip flags, because it carries the layout name and the check
 * default that they depend on. Separators longer than one unit travel through the SQL layer as
 * placeholder units and are put back in the answer. Rows kept for a session are swapped through
 * call.pluginVars as whole sets.
 */
#include "Function__Common.h"

#include <limits>
#include <new>

#include "EnvEvaluate.h"
#include "SQLNames.h"
#include "SQLRecords.h"
#include "platform/MoxDebug.h"
#include "text/StrCat.h"
#include "text/StringList.h"
#include "text/StringUtils.h"

namespace {

const char* const kSource = "functions/Function__Common";
// The lines parseTOName's two debug lines are written at.
constexpr unsigned int kParsingLine = 36;
constexpr unsigned int kParsedLine = 93;

bool isQuote(unichar c)
{
    return c == u'"' || c == u'\'';
}

// The pointer refers to an element inside call.params, so it holds only while that array is left
// unchanged. An argument that is present but empty still gives a pointer; null means missing and
// nothing else.
const MoxVariable* parameterAt(const PluginFunctionCall& call, std::uint64_t index)
{
    MoxVariableArray::const_iterator position;
    if (!call.params.variableAtIndex(index, &position))
        return nullptr;
    return &*position;
}

// The SQL layer takes a single unit as separator. An empty `given` becomes "," for a field, passed
// as it is; "||" is passed as the placeholder and marked, with "||" kept in text for the way back.
Separator separatorOf(const ucstring& given, const char* defaultText, unichar placeholder)
{
    Separator s;
    s.text = given.empty() ? u8text(defaultText) : given;
    // The size counts units, not characters: one character written as a surrogate pair has size 2
    // and takes the placeholder as well.
    if (s.text.size() == 1) {
        s.passed = s.text[0];
    } else {
        s.passed = placeholder;
        s.marked = true;
    }
    return s;
}

}  // namespace

bool parameterPresent(const PluginFunctionCall& call, std::uint64_t index)
{
    return parameterAt(call, index) != nullptr;
}

// Missing stays distinct from empty, so that a caller's value_or default applies to a missing
// argument only. The boolean and integer readers below keep the same rule.
std::optional<ucstring> textParameter(const PluginFunctionCall& call, std::uint64_t index)
{
    const MoxVariable* v = parameterAt(call, index);
    if (v == nullptr)
        return std::nullopt;
    return v->variableAsString();
}

std::optional<bool> booleanParameter(const PluginFunctionCall& call, std::uint64_t index)
{
    const MoxVariable* v = parameterAt(call, index);
    if (v == nullptr)
        return std::nullopt;
    return v->variableAsBoolean();
}

std::optional<std::int64_t> integerParameter(const PluginFunctionCall& call, std::uint64_t index)
{
    const MoxVariable* v = parameterAt(call, index);
    if (v == nullptr)
        return std::nullopt;
    return v->variableAsInteger();
}

bool listParameter(const PluginFunctionCall& call, std::uint64_t index, ucstringlist* outLines)
{
    // Cleared before the lookup, so that a missing argument cannot leave lines of an earlier use
    // in the caller's list.
    outLines->clear();
    const MoxVariable* v = parameterAt(call, index);
    if (v == nullptr)
        return false;
    v->copyVariableToList(outLines);
    return true;
}

// Takes a quoted piece off the front, then splits the rest at its first full stop. For
// "My.File".Contacts with the quotes, the closing quote is at 8, filePart becomes My.File and s
// becomes .Contacts; the stop at 0 then adds nothing to the file part, and Contacts is the table
// name.
void parseTOName(ucstring* ioTOName, ucstring* outDBName)
{
    if (ioTOName == nullptr || outDBName == nullptr)
        return;
    ucstring s = stringTrim(*ioTOName);
    if (s.empty())
        return;
    if (debugMode())
        debugOutput(kSource, kParsingLine, StrCatSeed() + u8text("parseTOName: Parsing: ") + s, 0);

    // Both outputs can be emptied from here on because s is a trimmed copy; the blank text has
    // already returned with them untouched.
    ioTOName->clear();
    outDBName->clear();
    ucstring filePart;
    // Quotes shield full stops inside a file name. The closing mark must be the same kind as the
    // opening one; without it the quote stays in s as an ordinary character.
    if (isQuote(s[0])) {
        const unichar quote = s[0];
        const std::size_t close = s.find(quote, 1);
        if (close != ucstring::npos) {
            filePart = stringTrim(s.substr(1, close - 1));
            s.erase(0, close + 1);
        }
    }
    // Only the first full stop splits: A.B.C is table B.C of file A.
    const std::size_t dot = s.find(u'.');
    // With no full stop a quoted piece was the table name itself: for "Contacts" in quotes,
    // filePart holds Contacts and s is empty, so joining them gives Contacts and no file.
    if (dot == ucstring::npos) {
        *ioTOName = stringTrim(filePart + s);
    } else {
        // Every file part is kept, one character long too: "A.Contacts"
        // names the file A, never the current file.
        if (dot > 0)
            filePart = stringTrim(filePart + s.substr(0, dot));
        // The table part may have quotes of its own, taken off only when the same mark stands at
        // both ends. A lone quote mark is both front and back, so the size test turns it into an
        // empty name rather than cutting below zero length.
        ucstring toPart = stringTrim(s.substr(dot + 1));
        if (!toPart.empty() && isQuote(toPart.front()) && toPart.back() == toPart.front())
            toPart = toPart.size() < 2 ? ucstring() : stringTrim(toPart.substr(1, toPart.size() - 2));
        *ioTOName = toPart;
        *outDBName = filePart;
    }
    if (debugMode())
        debugOutput(kSource, kParsedLine,
                    StrCatSeed() + u8text("parseTOName: DBName: ") + *outDBName + u8text("; TOName: ") + *ioTOName, 0);
}

bool readTableOccurrence(PluginFunctionCall& call, std::uint64_t index, bool askLayout, TableOccurrenceArgument* out)
{
    *out = TableOccurrenceArgument();
    out->toName = textParameter(call, index).value_or(ucstring());
    // Stays false when the layout was not asked, so a given name never brings the skip default
    // with it.
    bool evaluated = false;
    if (askLayout || out->toName.empty()) {
        // The evaluation's own error never reaches the result: an empty name
        // ends in the caller's TOName text.
        evaluated = envEvaluate(call.environment, u8text("Get(LayoutTableName)"), &out->layoutTableName, false).empty();
        // A failed evaluation must leave no text behind, since readRecordID takes a filled
        // layoutTableName as the current layout's.
        if (!evaluated)
            out->layoutTableName.clear();
    }
    if (out->toName.empty()) {
        // The current layout's table occurrence is one of the calculation's
        // own file, named whole: a full stop in it names no other file.
        out->toName = out->layoutTableName;
        // A name that the host itself has just supplied needs no existence check by default; the
        // caller's skip flag can still override this.
        out->skipCheckDefault = evaluated && !out->toName.empty();
        return !stringTrim(out->toName).empty();
    }
    // Only a name given by the caller is split. It may name another file, so skipCheckDefault
    // stays false for it.
    parseTOName(&out->toName, &out->fileName);
    return !out->toName.empty();
}

// The default counts only when the argument is missing; one that is there decides, even when it is
// empty.
bool readSkipCheck(const PluginFunctionCall& call, std::uint64_t index, bool defaultValue)
{
    return booleanParameter(call, index).value_or(defaultValue);
}

bool readFieldLookupArguments(PluginFunctionCall& call, FieldLookupArguments* out)
{
    *out = FieldLookupArguments();
    // The table comes first because the default of the skip flag below is known only once it has
    // been read. The layout is asked here only if no name was given.
    if (!readTableOccurrence(call, 0, false, &out->table)) {
        call.setError("You must specify the name of the table occurrence to search ('TOName' parameter).");
        return false;
    }
    out->fieldName = textParameter(call, 1).value_or(ucstring());
    out->skipTONameCheck = readSkipCheck(call, 2, out->table.skipCheckDefault);
    out->skipFieldNameCheck = readSkipCheck(call, 3, false);
    return true;
}

// The current record can stand in only when table.layoutTableName is filled. A caller that wants
// this default for a named table occurrence must therefore have passed askLayout as true to
// readTableOccurrence.
bool readRecordID(PluginFunctionCall& call, std::uint64_t index, const TableOccurrenceArgument& table,
                  RecordIDArgument* out)
{
    *out = RecordIDArgument();
    std::int64_t given = 0;
    // The null test comes first, so that inParams.At is not asked for a position past the
    // arguments. A missing argument leaves `given` at 0 and goes on to the current-record default.
    if (const MoxVariable* v = parameterAt(call, index);
        v != nullptr && !sqlRecordIDFromArgument(call.inParams.At(static_cast<fmx::uint32>(index)), *v, &given))
        return false;
    // Above the signed 32-bit range an ID names no record, and no default
    // stands in for it: the caller asked for a record, not for none.
    if (given > std::numeric_limits<std::int32_t>::max())
        return false;
    // The upper bound was tested above, so the cast keeps the whole number. Zero and negative
    // values leave recordID at 0, which opens the way to the default below.
    if (given >= 1)
        out->recordID = static_cast<std::int32_t>(given);
    // The current record belongs to the current file: a table occurrence of
    // another file needs its record named.
    if (out->recordID < 1 && table.fileName.empty() && !table.layoutTableName.empty() &&
        stringUpperCase(table.toName) == stringUpperCase(table.layoutTableName)) {
        ucstring current;
        if (envEvaluate(call.environment, u8text("Get(RecordID)"), &current, false).empty()) {
            const std::int64_t id = stringToInteger(current, 10);
            // The range is tested on the 64-bit number before narrowing: 4294967297 would
            // otherwise be cut to record 1.
            if (id >= 1 && id <= std::numeric_limits<std::int32_t>::max()) {
                out->recordID = static_cast<std::int32_t>(id);
                // Set only on this path: an ID that the caller gave keeps its check unless the
                // skip flag says otherwise.
                out->skipCheckDefault = true;
            }
        }
    }
    return out->recordID >= 1;
}

// Unlike readRecordID it judges and returns the full 64-bit number, so a caller may narrow it only
// after this has returned true. The order of the tests matters: presence, then conversion, then
// validity of the converted value.
bool readRequiredRecordID(const PluginFunctionCall& call, std::uint64_t index, std::int64_t* outRecID)
{
    const MoxVariable* v = parameterAt(call, index);
    return v != nullptr && sqlRecordIDFromArgument(call.inParams.At(static_cast<fmx::uint32>(index)), *v, outRecID) &&
           sqlRecordIDIsValid(*outRecID);
}

// An empty return means either parsed or nothing to parse, so callers must test *outPresent before
// they rely on outItems.
ucstring readFieldValueLines(const PluginFunctionCall& call, std::uint64_t index, const char* parameterName,
                             MoxVariableArray* outItems, bool* outPresent)
{
    ucstringlist lines;
    listParameter(call, index, &lines);
    *outPresent = !lines.empty();
    if (lines.empty())
        return ucstring();
    const ucstring error = outItems->parseFieldValueLines(lines);
    if (error.empty())
        return ucstring();
    return StrCatSeed() + u8text("There was an error parsing the ") + u8text(parameterName) + u8text(" parameter: ") +
           error;
}

// Compares whole words, so TIMESTAMP is not taken for TIME. "GLOBAL NUMBER" matches the NUMBER row
// as global and gives "numeric global"; "DATE" without asGlobal gives "date". An unknown word
// leaves *outSQLType untouched.
bool sqlTypeOfFieldTypeWord(const ucstring& upperCasedWord, bool asGlobal, ucstring* outSQLType)
{
    struct TypeWord {
        const char* plain;
        const char* sqlType;
    };
    static constexpr TypeWord kWords[] = {
        {"TEXT", "varchar"}, {"NUMBER", "numeric"},      {"DATE", "date"},
        {"TIME", "time"},    {"TIMESTAMP", "timestamp"}, {"CONTAINER", "longvarbinary"},
    };
    for (const TypeWord& word : kWords) {
        const ucstring plain = u8text(word.plain);
        const bool global = upperCasedWord == u8text("GLOBAL") + plain || upperCasedWord == u8text("GLOBAL ") + plain;
        if (global || upperCasedWord == plain) {
            *outSQLType = u8text(word.sqlType);
            // asGlobal can add the suffix but not remove it: GLOBALTEXT stays global when asGlobal
            // is false.
            if (global || asGlobal)
                *outSQLType += u8text(" global");
            return true;
        }
    }
    return false;
}

bool acceptSchemaName(PluginFunctionCall& call, const ucstring& name, bool newName, bool field, const char* what,
                      const char* parameter)
{
    // Null means no fault; otherwise the returned words are set into the middle of the sentence
    // below, so they must read on from "cannot hold".
    const char* fault = sqlSchemaNameFault(name, newName, field);
    if (fault == nullptr)
        return true;
    call.setError(StrCatSeed() + u8text(what) + u8text(" cannot hold ") + u8text(fault) + u8text(" ('") +
                  u8text(parameter) + u8text("' parameter)."));
    return false;
}

// The default is one unit long, as is the CR of recordSeparator, so a default separator is never
// marked and needs no replacing afterwards.
Separator fieldSeparator(const ucstring& given)
{
    return separatorOf(given, ",", kFieldSeparatorPlaceholder);
}

Separator recordSeparator(const ucstring& given)
{
    return separatorOf(given, "\r", kRecordSeparatorPlaceholder);
}

Separator readFieldSeparator(const PluginFunctionCall& call, std::uint64_t index)
{
    return fieldSeparator(textParameter(call, index).value_or(ucstring()));
}

Separator readRecordSeparator(const PluginFunctionCall& call, std::uint64_t index)
{
    return recordSeparator(textParameter(call, index).value_or(ucstring()));
}

void replaceSeparatorPlaceholders(ucstringlist* ioLines, const Separator& field, const Separator& record)
{
    // Without a marked separator no placeholder was sent, so the walk over every line can be left
    // out.
    if (!field.marked && !record.marked)
        return;
    for (ucstring& line : *ioLines)
        replaceSeparatorPlaceholders(&line, field, record);
}

void replaceSeparatorPlaceholders(ucstring* ioText, const Separator& field, const Separator& record)
{
    static const ucstring fieldPlaceholder(1, kFieldSeparatorPlaceholder);
    static const ucstring recordPlaceholder(1, kRecordSeparatorPlaceholder);
    // Only a marked separator is replaced. For an unmarked one, a unit equal to its placeholder
    // can only be data and has to stay.
    if (field.marked)
        stringReplaceAllInPlace(ioText, fieldPlaceholder, field.text, false);
    if (record.marked)
        stringReplaceAllInPlace(ioText, recordPlaceholder, record.text, false);
}

void answerRowsText(PluginFunctionCall& call, ucstring text, const Separator& field, const Separator& record)
{
    // No rows are answered as an empty list through call.result; the direct write below is for
    // text that has something in it.
    if (text.empty()) {
        call.result.setListValue(ucstringlist());
        return;
    }
    // Line ends are made uniform before the separators go back in. In the other order, a CR LF
    // pair asked for as record separator would itself be changed.
    stringLineEndsToCR(&text);
    replaceSeparatorPlaceholders(&text, field, record);
    MoxVariable rows;
    rows.setStringValue(std::move(text));
    // Written here, not by the frame: a list result is not copied to the debug
    // log, and this one stands for a list.
    functionEnd(rows, call.outResult, call.inParams);
    // Tells the frame that the host already has its result. It is set after functionEnd, so an
    // exception there leaves it unset.
    call.wroteHostResult = true;
}

// For "  select * from T", i stops at 2, the six units from there match in upper case, and the
// blank at 8 ends the word. A text shorter than the word gives a shorter piece, which cannot
// match.
bool statementIsSelect(const ucstring& sql)
{
    std::size_t i = 0;
    while (i < sql.size() && charIsSpace(sql[i]))
        ++i;
    const ucstring select = u8text("SELECT");
    if (stringUpperCase(sql.substr(i, select.size())) != select)
        return false;
    // The whole word: SELECTED_ROWS is some other statement's name.
    const std::size_t next = i + select.size();
    // A match proves that next is at most the size, so this test is what makes reading sql[next]
    // valid.
    if (next == sql.size())
        return true;
    const unichar c = sql[next];
    // A letter, digit or underscore would continue the word. Anything else ends it, so "SELECT*"
    // counts as a SELECT too.
    return !((c >= unichar('A') && c <= unichar('Z')) || (c >= unichar('a') && c <= unichar('z')) ||
             (c >= unichar('0') && c <= unichar('9')) || c == unichar('_'));
}

ucstring GuardedRowSet::create()
{
    try {
        _rows = std::make_unique<fmx::RowVectAutoPtr>();
        return ucstring();
    } catch (...) {
        // Drops a set from an earlier create as well, so that rows() gives null after a failure.
        _rows.reset();
        return u8text(kRowVectAllocationText);
    }
}

ucstring keepRecordData(PluginFunctionCall& call, const std::function<ucstring(RowVectWrapper& rows)>& run)
{
    if (call.pluginVars == nullptr)
        return u8text(kRowVectAllocationText);
    std::unique_ptr<RowVectWrapper> fresh;
    try {
        fresh = std::make_unique<RowVectWrapper>();
    } catch (...) {
        // The earlier rows go here too; otherwise a later read would take them for the answer of
        // this failed call.
        call.pluginVars->keepRecordData(nullptr);
        return u8text(kRowVectAllocationText);
    }
    // The earlier rows go before the new run, so that the two sets are never
    // held at once; a read meanwhile finds none.
    call.pluginVars->keepRecordData(nullptr);
    try {
        // A failed run leaves the set empty (the statement layer empties it,
        // and a statement that was never built did not touch it).
        const ucstring error = run(*fresh);
        // Handed over whether or not run gave an error text, so the session ends up with the new
        // set in both cases.
        call.pluginVars->keepRecordData(std::move(fresh));
        return error;
    } catch (...) {
        // Rows filled in before the exception must not be kept. Clearing can throw as well; then
        // the set is dropped and the session holds none. The first exception is passed on in
        // either case.
        bool emptied = false;
        try {
            fresh->clear();
            emptied = true;
        } catch (...) {
        }
        if (!emptied)
            fresh.reset();
        call.pluginVars->keepRecordData(std::move(fresh));
        throw;
    }
}

namespace {

// The order of the tests matters: daysInMonthOfYear is reached only with a month of 1 to 12 and a
// year in range. 29 February passes for 2024 and fails for 2023.
bool dateInRange(const fmx::DateTime& value)
{
    const int year = value.GetYear();
    const int month = value.GetMonth();
    const int day = value.GetDay();
    return year >= MoxDateTime::kFirstYear && year <= MoxDateTime::kLastYear && month >= 1 && month <= 12 && day >= 1 &&
           day <= MoxDateTime::daysInMonthOfYear(static_cast<unsigned>(month), static_cast<unsigned>(year));
}

// A host time can also be a duration, negative or longer than a day; 25:00:00 is no time of day
// and fails on the hour.
bool timeOfDayInRange(const fmx::DateTime& value)
{
    const fmx::int32 hour = value.GetHour();
    const int minute = value.GetMinute();
    const int second = value.GetSec();
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

}  // namespace

bool hostDateTimeInRange(const fmx::Data& value)
{
    if (!value.IsValid())
        return false;
    // The native type decides, so a text that merely looks like a date falls to the default. A
    // timestamp must pass both tests.
    switch (value.GetNativeType()) {
    case fmx::kDTDate: return dateInRange(value.GetAsDate());
    case fmx::kDTTime: return timeOfDayInRange(value.GetAsTime());
    case fmx::kDTTimeStamp: return dateInRange(value.GetAsTimeStamp()) && timeOfDayInRange(value.GetAsTimeStamp());
    default: return false;
    }
}

namespace {

// The time of day of a date, time or timestamp holds as given; a date has
// none to test.
bool timeOfDayShownInRange(const fmx::Data& value)
{
    if (!value.IsValid())
        return false;
    switch (value.GetNativeType()) {
    case fmx::kDTDate: return true;
    case fmx::kDTTime: return timeOfDayInRange(value.GetAsTime());
    case fmx::kDTTimeStamp: return timeOfDayInRange(value.GetAsTimeStamp());
    default: return false;
    }
}

}  // namespace

void answerSQLDateTime(PluginFunctionCall& call, SQLDateTimeFormat format)
{
    // The empty answer is set first, so that each early return below gives "no value" without
    // setting an error.
    call.result.setStringValue(ucstring());
    if (call.inParams.Size() == 0 || call.inParams.At(0).IsEmpty())
        return;
    // A part the date-time cannot hold would otherwise be taken from the
    // clock: a value nobody gave. A time text shows no date, so the date's
    // range does not bound it.
    const fmx::Data& value = call.inParams.At(0);
    // A timestamp of the year 1200 at 10:30:00 passes for the time format, where only its time of
    // day is tested, and fails for the other formats because of its date.
    if (format == SQLDateTimeFormatTime ? !timeOfDayShownInRange(value) : !hostDateTimeInRange(value))
        return;

    MoxVariableArray::const_iterator position;
    if (!call.params.variableAtIndex(0, &position))
        return;
    // The host value passed, but the text is built from the converted parameter, so its own type
    // must be a date, time or timestamp as well before it is copied.
    const MoxVariableType converted = position->type();
    if (converted != MoxVariableTypeDate && converted != MoxVariableTypeTime && converted != MoxVariableTypeTimestamp)
        return;
    MoxDateTime dateTime;
    position->copyVariableToTimestamp(&dateTime);
    call.result.setStringValue(sqlDateTimeString(dateTime, format, false));
}
