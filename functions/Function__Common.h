// What the calculation functions share beyond the frame: their callback
// frame, the positional readers of their parameters, the table-occurrence
// and current-record defaults, "FileName.TOName" texts, field-value lines,
// the separator placeholders and the guarded row set.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "PluginCallFrame.h"
#include "RowVectWrapper.h"
#include "SQLLiterals.h"
#include "fmx/fmx.h"
#include "text/MoxVariableArray.h"
#include "text/ucstring.h"

// The callback of a function of this folder: the frame, with the debug source
// "functions/Function_<functionName>".
template <class Body>
fmx::errcode functionCallbackFrame(const char* functionName, unsigned int line, const fmx::ExprEnv& environment,
                                   const fmx::DataVect& inParams, fmx::Data& outResult, Body&& body) noexcept
{
    auto run = [&body](PluginFunctionCall& call) { body(call); };
    return pluginFunctionFrameIn("functions/", functionName, line, environment, inParams, outResult, run);
}

// ---- Parameters by position. A position past the arguments the host passed
// is missing (nullopt); an argument that is there is read even when empty.

bool parameterPresent(const PluginFunctionCall& call, std::uint64_t index);
std::optional<ucstring> textParameter(const PluginFunctionCall& call, std::uint64_t index);
std::optional<bool> booleanParameter(const PluginFunctionCall& call, std::uint64_t index);
std::optional<std::int64_t> integerParameter(const PluginFunctionCall& call, std::uint64_t index);
// The argument's lines; false (and no lines) when it is missing.
bool listParameter(const PluginFunctionCall& call, std::uint64_t index, ucstringlist* outLines);

// ---- "FileName.TOName"

// Splits the text in *ioTOName into the table-occurrence name (left there) and
// the file name (*outDBName, empty for the calculation's own file). A text
// that is blank after trimming leaves both as they were. Never fails.
void parseTOName(ucstring* ioTOName, ucstring* outDBName);

// ---- The table-occurrence default

struct TableOccurrenceArgument {
    ucstring toName;
    ucstring fileName;
    // What Get(LayoutTableName) gave; empty when it was not asked or failed.
    ucstring layoutTableName;
    // The name came from the current layout, and the evaluation succeeded:
    // SkipTONameCheck then defaults to true.
    bool skipCheckDefault = false;
};

// Reads TOName at `index` (not trimmed); an empty one takes the current
// layout's table occurrence. With `askLayout` the layout's table occurrence
// is asked whether or not a name is given (the record default compares with
// it). A given name then goes through parseTOName; the layout's is the own
// file's table occurrence, whole. False when no name is left: the caller
// fails with its own TOName text.
bool readTableOccurrence(PluginFunctionCall& call, std::uint64_t index, bool askLayout, TableOccurrenceArgument* out);

// A Skip...Check flag: the argument when given, else the default.
bool readSkipCheck(const PluginFunctionCall& call, std::uint64_t index, bool defaultValue);

// The arguments GetFieldIDs and GetFieldTypes share:
// {( TOName {; FieldName {; SkipTONameCheck {; SkipFieldNameCheck }}} )}.
struct FieldLookupArguments {
    TableOccurrenceArgument table;
    ucstring fieldName;  // empty: every field of the table occurrence
    bool skipTONameCheck = false;
    bool skipFieldNameCheck = false;
};

// False, with the call's TOName failure text set, when no table occurrence is
// named or current.
bool readFieldLookupArguments(PluginFunctionCall& call, FieldLookupArguments* out);

// ---- The record ID (FMRecID) and the current-record default

struct RecordIDArgument {
    std::int32_t recordID = 0;
    // The ID is the current record's: SkipFMRecIDCheck then defaults to true.
    bool skipCheckDefault = false;
};

// Reads FMRecID at `index`, whole (never cut to its low 32 bits), as
// sqlRecordIDFromArgument reads it. Above 2147483647, or not a number, it
// names no record and takes no default. Missing, empty or below 1, and for a
// table occurrence of the current file that is the current layout's (ASCII
// case aside), the current record is taken. False when no ID of 1 or more is
// left: the caller fails with its own FMRecID text.
bool readRecordID(PluginFunctionCall& call, std::uint64_t index, const TableOccurrenceArgument& table,
                  RecordIDArgument* out);
// The same for a function without a default record: false when FMRecID is
// missing or names no record.
bool readRequiredRecordID(const PluginFunctionCall& call, std::uint64_t index, std::int64_t* outRecID);

// ---- "FieldName=FieldValue" lines

// Parses the argument's lines into *outItems. *outPresent: there was at least
// one line (false: missing or empty; nothing parsed, no error). An error text
// comes back complete: "There was an error parsing the <name> parameter: ..."
// to go behind the function's prefix.
[[nodiscard]] ucstring readFieldValueLines(const PluginFunctionCall& call, std::uint64_t index,
                                           const char* parameterName, MoxVariableArray* outItems, bool* outPresent);

// ---- Field type words (AddField, AddTable)

// The SQL column type of a user's type word, upper-cased and whole ("TEXT",
// "GLOBAL TEXT", "GLOBALTEXT" ... "GLOBALCONTAINER"): a global word always
// gives the global type, a plain word the global one only with asGlobal.
// False for any other word.
bool sqlTypeOfFieldTypeWord(const ucstring& upperCasedWord, bool asGlobal, ucstring* outSQLType);

// ---- Names of tables and fields to change (AddField, AddTable, RemoveField,
// RemoveTable)

// False, with the call's failure text set ("<what> cannot hold <fault>
// ('<parameter>' parameter)."), when sqlSchemaNameFault finds a fault in the
// name; checked before anything is asked of the host or queued.
bool acceptSchemaName(PluginFunctionCall& call, const ucstring& name, bool newName, bool field, const char* what,
                      const char* parameter);

// ---- Separators

inline constexpr unichar kFieldSeparatorPlaceholder = 0xE700;
inline constexpr unichar kRecordSeparatorPlaceholder = 0xE701;

struct Separator {
    ucstring text;        // what the caller asked for (the default when empty)
    unichar passed = 0;   // the unit the SQL layer gets
    bool marked = false;  // several units: the placeholder stands for it
};

// FieldSeparator (default ",") or RecordSeparator (default CR) at `index`.
Separator readFieldSeparator(const PluginFunctionCall& call, std::uint64_t index);
Separator readRecordSeparator(const PluginFunctionCall& call, std::uint64_t index);
Separator fieldSeparator(const ucstring& given);
Separator recordSeparator(const ucstring& given);
// Puts the marked separators' texts back in place of their placeholders.
void replaceSeparatorPlaceholders(ucstringlist* ioLines, const Separator& field, const Separator& record);
void replaceSeparatorPlaceholders(ucstring* ioText, const Separator& field, const Separator& record);
// Answers a statement's rows as the host gave them in one text: its lines
// joined with CR and the marked separators put back, as a list of the lines
// would be answered, worked on in place rather than split into a line per row.
void answerRowsText(PluginFunctionCall& call, ucstring text, const Separator& field, const Separator& record);

// A statement that begins with the word SELECT (blanks before it and ASCII
// case aside) only reads: ExecuteSQL and ExecuteSQLEx run it at once, so that
// no text inside it ('DROP TABLE x') can send it to the schema queue.
bool statementIsSelect(const ucstring& sql);

// ---- The row set of a statement's answer

inline constexpr char kRowVectAllocationText[] = "Could not allocate memory for row vector data.";

// A host row set made under a guard: a host that cannot make one gives the
// allocation text instead of ending the call in the catch-all.
class GuardedRowSet {
public:
    [[nodiscard]] ucstring create();
    fmx::RowVect* rows() { return _rows ? &**_rows : nullptr; }

private:
    std::unique_ptr<fmx::RowVectAutoPtr> _rows;
};

// ---- The rows a session keeps (ExecuteSQLEx and FindRecords)

// Runs `run` into a new row set and makes it the caller's kept rows. The
// earlier rows are released before the run (during it the session holds
// none). The set is filled without the session's lock, so a host that calls
// back into the plug-in meanwhile cannot deadlock on it, and swapped in under
// it. However the run ends (an error text, an exception), the session holds
// its new rows or an empty set, never an earlier run's; when no set can be
// made it holds none. Answers the allocation text or run's error text, empty on success.
[[nodiscard]] ucstring keepRecordData(PluginFunctionCall& call,
                                      const std::function<ucstring(RowVectWrapper& rows)>& run);

// ---- Dates, times and timestamps as SQL text

// A host date, time or timestamp whose every part the plug-in's date-time
// holds as given: a date part within 1400-01-01 to 9999-12-31, a time of day
// within 00:00:00 to 23:59:59 (a time has no date part to test). False for
// an invalid value and every other type: a part out of range would be
// replaced from the clock.
bool hostDateTimeInRange(const fmx::Data& value);

// GetAsSQLDate, GetAsSQLTime and GetAsSQLTimestamp: the first argument, a
// host date, time or timestamp, as SQL text in the format. Every other value
// gives the empty text, the functions' "no value" answer: an empty value, any
// other type, an invalid one, a date part outside 1400-01-01 to 9999-12-31
// (not for the time text, which shows no date) and a time of day outside
// 00:00:00 to 23:59:59. A time, which has no date, has 1 January of the
// current year for its date.
void answerSQLDateTime(PluginFunctionCall& call, SQLDateTimeFormat format);
