// Statement parameters between host values and variables, the schema-change
// test, and execution into variables, text and lines on each interface
// version, against the test host.
#include "Plugin_SQL.h"

#include <gtest/gtest.h>

#include "SQLTestSupport.h"
#include "text/MoxDateTime.h"

using namespace sqltest;

namespace {

// ---- Host values and variables

class SQLValuesTest : public SQLFixture {};

// The loop checks the host type of each variable and the value of texts and numbers. For dates and
// times it checks the type alone; the parts of the time and the timestamp are read back after the
// loop.
TEST_F(SQLValuesTest, VariablesReachTheHostByType)
{
    MoxDateTime moment;
    MoxDateTimeComponents parts;
    // One moment with both a date and a time part feeds the date, time and timestamp variables, so
    // these three differ only by the setter used.
    parts.year = 2016, parts.month = 3, parts.day = 7, parts.hour = 10, parts.minute = 30, parts.second = 15,
    parts.millisecond = 250;
    moment.encodeDateTime(parts);

    MoxVariable text, empty, list, numberText, emptyNumberText, big, minusOne, real, date, time, stamp;
    text.setStringValue(U(u"Ann"));
    empty.setStringValue(U(u""));
    list.setListValue({U(u"a"), U(u"b")});
    // A number given as text must still arrive as a number: "12.5" becomes 12.5, and an empty text
    // becomes 0 rather than an empty text value.
    numberText.setFloatStringValue(U(u"12.5"));
    emptyNumberText.setFloatStringValue(U(u""));
    big.setIntegerValue(4294967301LL);  // 2^32 + 5: must not arrive as 5
    minusOne.setIntegerValue(-1);
    real.setFloatValue(2.5);
    date.setDateValue(moment);
    time.setTimeValue(moment);
    stamp.setTimestampValue(moment);

    const struct {
        const char* what;
        const MoxVariable* variable;
        fmx::int32 nativeType;
        std::u16string text;  // checked for texts
        double number;        // checked for numbers
    } cases[] = {
        {"string", &text, fmx::kDTText, u"Ann", 0},
        {"empty string", &empty, fmx::kDTText, u"", 0},
        {"list", &list, fmx::kDTText, u"a\rb", 0},
        {"number text", &numberText, fmx::kDTNumber, u"", 12.5},
        {"empty number text", &emptyNumberText, fmx::kDTNumber, u"", 0},
        {"integer above 32 bits", &big, fmx::kDTNumber, u"", 4294967301.0},
        {"integer -1", &minusOne, fmx::kDTNumber, u"", -1},
        {"float", &real, fmx::kDTNumber, u"", 2.5},
        {"date", &date, fmx::kDTDate, u"", 0},
        {"time", &time, fmx::kDTTime, u"", 0},
        {"timestamp", &stamp, fmx::kDTTimeStamp, u"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fmx::DataAutoPtr data;
        // An empty return string means success; a refused conversion returns its message instead.
        EXPECT_EQ(utf8(sqlMoxVariableToData(*c.variable, *data)), "");
        // The reads below ask for the form that matches the type, so a wrong type ends the test
        // here.
        ASSERT_EQ(data->GetNativeType(), c.nativeType);
        if (c.nativeType == fmx::kDTText)
            EXPECT_EQ(u16(ucstringFromFMXText(data->GetAsText())), c.text);
        if (c.nativeType == fmx::kDTNumber)
            EXPECT_EQ(data->GetAsNumber().AsFloat(), c.number);
    }
    // Reads the big value as a 64-bit integer, so that this check does not pass through a double
    // as the one in the loop does.
    fmx::DataAutoPtr exact;
    EXPECT_TRUE(sqlMoxVariableToData(big, *exact).empty());
    EXPECT_EQ(exact->GetAsNumber().AsLong64(), 4294967301LL);

    fmx::DataAutoPtr t;
    EXPECT_TRUE(sqlMoxVariableToData(time, *t).empty());
    EXPECT_EQ(t->GetAsTime().GetHour(), 10);
    EXPECT_EQ(t->GetAsTime().GetMinute(), 30);
    EXPECT_EQ(t->GetAsTime().GetSec(), 15);
    // The 250 milliseconds come out as 250 * 1000 = 250000 microseconds, held apart from the
    // seconds, which stay at 15.
    EXPECT_EQ(t->GetAsTime().GetUSec(), 250000);
    fmx::DataAutoPtr s;
    EXPECT_TRUE(sqlMoxVariableToData(stamp, *s).empty());
    EXPECT_EQ(s->GetAsTimeStamp().GetYear(), 2016);
    EXPECT_EQ(s->GetAsTimeStamp().GetMonth(), 3);
    EXPECT_EQ(s->GetAsTimeStamp().GetDay(), 7);
    EXPECT_EQ(s->GetAsTimeStamp().GetUSec(), 250000);
}

// An unset variable and a pointer have no counterpart in the host. A single conversion reports
// this and leaves the target alone; the array conversion has no return value checked here and
// marks the place instead.
TEST_F(SQLValuesTest, TypesWithoutAHostFormAreRefusedAndKeepTheirPlace)
{
    MoxVariable none, pointer;
    pointer.setPointerValue(&none);
    for (const MoxVariable* v : {&none, &pointer}) {
        fmx::DataAutoPtr data;
        fmx::TextAutoPtr old;
        // The target holds a text beforehand, so finding "kept" afterwards shows that a refused
        // variable did not clear or change it.
        old->AssignUnicodeWithLength(u"kept", 4);
        fmx::LocaleAutoPtr locale;
        data->SetAsText(*old, *locale);
        EXPECT_EQ(utf8(sqlMoxVariableToData(*v, *data)), "Invalid Variable Type.");
        EXPECT_EQ(u16(ucstringFromFMXText(data->GetAsText())), u"kept");
    }

    MoxVariableArray array;
    array.addStringVariable(U(u""), U(u"x"), true);
    // The pointer sits between two good texts and must still take up a slot. If it were skipped,
    // "y" would move from index 4 to index 3, and a statement would bind it to the wrong
    // placeholder.
    array.addVariable(pointer, true);
    array.addStringVariable(U(u""), U(u"y"), true);
    // list points to an auto pointer, so **list is the vector itself and (*list)-> calls the
    // vector's methods.
    auto list = texts({u"first", u"second"});
    sqlMoxVariableArrayToDataVect(array, **list);
    ASSERT_EQ((*list)->Size(), 5u);  // appended behind the two already there
    EXPECT_EQ(u16(ucstringFromFMXText((*list)->AtAsText(1))), u"second");
    EXPECT_EQ(u16(ucstringFromFMXText((*list)->AtAsText(2))), u"x");
    EXPECT_EQ((*list)->At(3).GetNativeType(), fmx::kDTInvalid);
    EXPECT_EQ(u16(ucstringFromFMXText((*list)->AtAsText(4))), u"y");
}

TEST_F(SQLValuesTest, HostListsBecomeUnnamedVariablesAndRoundTrip)
{
    auto list = std::make_unique<fmx::DataVectAutoPtr>();
    // This one value is refilled for each element. The checks below can only hold if PushBack
    // stores a copy and not a reference to it.
    fmx::DataAutoPtr value;
    fmx::LocaleAutoPtr locale;
    fmx::TextAutoPtr t;
    t->AssignUnicodeWithLength(u"Ann", 3);
    value->SetAsText(*t, *locale);
    (*list)->PushBack(*value);
    fmx::FixPtAutoPtr n(0, 16);
    // The fraction matters: 41.5 comes back as a float variable, whereas a whole number such as
    // the age 41 in the row set test comes back as an integer.
    n->AssignDouble(41.5);
    value->SetAsNumber(*n);
    (*list)->PushBack(*value);
    // The host's boolean becomes an integer variable, so on the way back it is a plain number and
    // no longer a boolean.
    value->SetAsBoolean(true);
    (*list)->PushBack(*value);
    value->Clear(fmx::kDTDate);  // an empty date
    (*list)->PushBack(*value);

    MoxVariableArray array;
    // An entry that must disappear: this direction replaces the array's content, giving 4
    // variables and not 5. The opposite direction, tested above, appends to the host list.
    array.addStringVariable(U(u"old"), U(u"gone"));
    sqlDataVectToMoxVariableArray(**list, &array);
    ASSERT_EQ(array.size(), 4u);
    const MoxVariableType types[] = {MoxVariableTypeString, MoxVariableTypeFloat, MoxVariableTypeInteger,
                                     MoxVariableTypeNone};
    std::size_t i = 0;
    for (const MoxVariable& v : array) {
        EXPECT_EQ(v.type(), types[i++]);
        EXPECT_TRUE(v.name().empty());
    }

    auto back = std::make_unique<fmx::DataVectAutoPtr>();
    sqlMoxVariableArrayToDataVect(array, **back);
    ASSERT_EQ((*back)->Size(), 4u);
    EXPECT_EQ(u16(ucstringFromFMXText((*back)->AtAsText(0))), u"Ann");
    EXPECT_EQ((*back)->At(1).GetAsNumber().AsFloat(), 41.5);
    EXPECT_EQ((*back)->At(2).GetNativeType(), fmx::kDTNumber);
    EXPECT_EQ((*back)->At(3).GetNativeType(), fmx::kDTInvalid);  // not an empty date

    // An empty host list is not a no-op: the four variables from the first conversion must be gone
    // afterwards.
    auto none = std::make_unique<fmx::DataVectAutoPtr>();
    sqlDataVectToMoxVariableArray(**none, &array);
    EXPECT_TRUE(array.empty());
    sqlDataVectToMoxVariableArray(**list, nullptr);  // nothing to do, nothing breaks
}

// ---- Schema-change test

TEST(SchemaChangeSQL, FixedWindowMatch)
{
    // These blanks probe how far into the statement the match looks. CREATE and a space take 7
    // characters, so 13 blanks put TABLE at index 20, which matches, and 14 put it at 21, which
    // does not. DROP and a space take 5, so the same edge lies between 15 and 16 blanks.
    const std::u16string blanks13(13, u' '), blanks14(14, u' '), blanks15(15, u' '), blanks16(16, u' ');
    // The match works on words near the start, not on SQL grammar. TABLE after a verb counts even
    // inside quoted names (index 18 in the "DROP DT" case) and as the beginning of TABLES, but not
    // at index 26 in the UPDATE case. A verb must come first, with white space behind it: a tab or
    // no-break space will do, a zero-width space will not.
    const struct {
        std::u16string sql;
        bool schemaChange;
    } cases[] = {
        {u"CREATE TABLE Log (Note varchar)", true},
        {u"drop  table Log", true},
        {u"ALTER TABLE Log DROP Note", true},
        {u"create index i1 on Log (Note)", true},
        {u"DROP\tTABLE Log", true},
        {u"CREATE\u00A0TABLE T", true},
        {u"CREATE\u200BTABLE T", false},
        {u"CREATETABLE T", false},
        {u"DROP TABLE", true},
        {u"CREATE TABLE", true},
        {u"DROP TABLES", true},
        {u"GRANT ALTER ON TABLE T", true},
        {u"CREATE VIEW V AS SELECT * FROM TABLE1", false},
        {u"SELECT TABLE FROM Log", false},
        {u"INSERT INTO TABLE VALUES (1)", false},
        {u"SELECT \"DROP DT\",\"TABLE\" FROM Log", true},
        {u"UPDATE Log SET Note='DROP TABLE x'", false},
        {blanks13 + u"CREATE TABLE T (a varchar)", true},
        {blanks14 + u"CREATE TABLE T (a varchar)", false},
        {blanks15 + u"DROP TABLE T", true},
        {blanks16 + u"DROP TABLE T", false},
        {u"SELECT * FROM INDEX WHERE TABLE = 1", false},
        {u"SELECT * FROM TABLE1", false},
        {u"", false},
    };
    for (const auto& c : cases) {
        // Names the statement in the failure message, since all cases share the one check below.
        SCOPED_TRACE(moxhost::hostUtf8(c.sql));
        EXPECT_EQ(sqlQueryIsSchemaChangeSQL(U(c.sql)), c.schemaChange);
    }
}

TEST_F(SQLValuesTest, SchemaChangeLogsTheVerbAndAnchorPositions)
{
    EXPECT_TRUE(sqlQueryIsSchemaChangeSQL(U(u"CREATE TABLE Log (Note varchar)")));
    EXPECT_TRUE(sqlQueryIsSchemaChangeSQL(U(u"ALTER TABLE Log DROP Note")));
    EXPECT_FALSE(sqlQueryIsSchemaChangeSQL(U(u"SELECT 1")));
    // Comparing the whole list also proves that the SELECT logs nothing. In the ALTER statement
    // the logged verb is ALTER at 0, not the later DROP, and TABLE follows at 6 because ALTER has
    // five letters.
    EXPECT_EQ(LineCapture::instance().lines(),
              (std::vector<std::string>{"Found 'create table/index'; 'create': 0; 'table/index': 7",
                                        "Found 'alter table/index'; 'alter': 0; 'table/index': 6"}));
}

// ---- Execution by interface version

class SQLExecuteTest : public SQLFixture {};

// The start of the message for a failed execution. The text behind it comes either from the host
// or from the table of error numbers, so some tests compare only this part.
const char* const kExecuting = "Error Executing SQL; FileMaker Error: ";

// One interface version with the host call it should lead to. Both the text form and the variable
// form are run through the same list.
struct PathCase {
    short apiVersion;
    const char* label;  // the host call the log names
    bool reachesHost;
};
// Version 51 logs its call like the others, yet the statement does not get to the host and fails
// with 1225. Versions 52 and 53 share one call, and from 54 on the host delivers the finished
// text.
const PathCase kPaths[] = {
    {51, "ExecuteSQL (first 100 chars): ", false},
    {52, "ExecuteFileSQL (first 100 chars): ", true},
    {53, "ExecuteFileSQL (first 100 chars): ", true},
    {54, "ExecuteFileSQLTextResult (first 100 chars): ", true},
    {56, "ExecuteFileSQLTextResult (first 100 chars): ", true},
};

TEST_F(SQLExecuteTest, TheTextFormTakesThePathOfTheInterfaceVersion)
{
    for (const PathCase& c : kPaths) {
        SCOPED_TRACE(c.apiVersion);
        hostIs(c.apiVersion);
        // The host's record and the captured log are reset for each version; otherwise the counts
        // of exactly one below would include the earlier rounds.
        host().clearRecord();
        LineCapture::instance().start();
        // The old text and the code -1 are values that no outcome here leaves in place: success
        // writes the rows and 0, failure empties the text and writes 1225.
        ucstring result = U(u"old");
        short errorCode = -1;
        const ucstring error =
            sqlExecuteSQL(env, U(u"  "), U(u"SELECT \"Name\", \"Age\" FROM \"People\" ORDER BY \"Age\""), noParameters,
                          &result, ',', '\r', false, false, &errorCode);
        EXPECT_EQ(LineCapture::instance().linesContaining(c.label).size(), 1u);
        if (c.reachesHost) {
            EXPECT_EQ(utf8(error), "");
            EXPECT_EQ(u16(result), u"Bob,7\rAnn,41");
            EXPECT_EQ(errorCode, 0);
            // Guards the access to element 0 in the next line.
            ASSERT_EQ(host().record().size(), 1u);
            EXPECT_EQ(host().record()[0].fileName, u"");  // a blank name is the current file
        } else {
            EXPECT_EQ(utf8(error),
                      std::string(kExecuting) + "Function referred to is not supported in this context (1225)");
            EXPECT_TRUE(result.empty());
            EXPECT_EQ(errorCode, 1225);
            EXPECT_TRUE(sqlReceived().empty());
        }
    }
}

// The result is nested: rows holds one variable per record, and each of these holds an array with
// one variable per column. Both levels are named by index, from "#0".
TEST_F(SQLExecuteTest, TheVariableFormReadsRowSetsFrom52On)
{
    for (const PathCase& c : kPaths) {
        SCOPED_TRACE(c.apiVersion);
        hostIs(c.apiVersion);
        host().clearRecord();
        MoxVariableArray rows;
        short errorCode = -1;
        // Descending age puts Ann, 41, in row "#0" and Bob, 7, in row "#1", so the order of the
        // rows is known to the checks below.
        const ucstring error = sqlExecuteSQL(
            env, U(u"People"), U(u"SELECT \"Name\", \"Age\", \"Born\" FROM \"People\" ORDER BY \"Age\" DESC"),
            noParameters, &rows, false, false, &errorCode);
        if (!c.reachesHost) {
            EXPECT_EQ(errorCode, 1225);
            EXPECT_EQ(utf8(error),
                      std::string(kExecuting) + "Function referred to is not supported in this context (1225)");
            EXPECT_TRUE(rows.empty());
            EXPECT_TRUE(sqlReceived().empty());
            continue;
        }
        EXPECT_EQ(utf8(error), "");
        EXPECT_EQ(errorCode, 0);
        // Stops before begin() and its successor are dereferenced on an array that is too short.
        ASSERT_EQ(rows.size(), 2u);
        const MoxVariable& first = *rows.begin();
        EXPECT_EQ(utf8(first.name()), "#0");
        ASSERT_EQ(first.arrayValue().size(), 3u);
        auto cell = first.arrayValue().begin();
        EXPECT_EQ(utf8(cell->name()), "#0");
        EXPECT_EQ(utf8(cell->stringValue()), "Ann");
        ++cell;
        EXPECT_EQ(cell->type(), MoxVariableTypeInteger);  // a whole number arrives exact
        EXPECT_EQ(cell->integerValue(), 41);
        ++cell;
        EXPECT_EQ(utf8(cell->name()), "#2");
        EXPECT_EQ(cell->type(), MoxVariableTypeDate);
        const MoxVariable& second = *std::next(rows.begin());
        EXPECT_EQ(utf8(second.name()), "#1");
        EXPECT_EQ(std::next(second.arrayValue().begin(), 2)->type(), MoxVariableTypeNone);  // an empty date
        EXPECT_EQ(host().record().at(0).fileName, u"People");
    }
}

TEST_F(SQLExecuteTest, RowsAreNamedByTheirDecimalIndex)
{
    hostIs(56);
    MoxVariableArray rows;
    // Eleven rows: the last is "#10".
    const ucstring sql = U(
        u"SELECT 1 FROM \"People\" a, \"People\" b, \"People\" c, \"People\" d "
        u"UNION ALL SELECT 2 FROM \"People\" a, \"People\" b UNION ALL SELECT 3 FROM \"People\" FETCH FIRST 11 ROWS ONLY");
    ASSERT_EQ(utf8(sqlExecuteSQL(env, ucstring(), sql, noParameters, &rows, true, false)), "");
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(utf8(rows.rbegin()->name()), "#10");
}

TEST_F(SQLExecuteTest, HostErrorsCarryTheHostsTextOrTheNumbersText)
{
    // Version 51 is left out because it fails with 1225 before the host sees the statement; here
    // the host itself must reject it.
    const short versions[] = {52, 53, 54, 56};
    for (short version : versions) {
        SCOPED_TRACE(version);
        hostIs(version);
        ucstring result;
        short errorCode = 0;
        const ucstring error = sqlExecuteSQL(env, ucstring(), U(u"SELECT \"Nope\" FROM \"Missing\""), noParameters,
                                             &result, ',', '\r', false, false, &errorCode);
        EXPECT_NE(errorCode, 0);
        // rfind with position 0 looks at the start only, so a result of 0 means that the message
        // begins with the prefix.
        EXPECT_EQ(utf8(error).rfind(kExecuting, 0), 0u) << utf8(error);
        // Some description must follow the prefix, whichever source it came from. The prefix is
        // plain ASCII, so its length is the same in both string types.
        EXPECT_GT(error.size(), std::string(kExecuting).size());
        EXPECT_TRUE(result.empty());
        MoxVariableArray rows;
        // Reset, so that the check below speaks for the variable form and not for the code left by
        // the text form.
        errorCode = 0;
        const ucstring rowsError = sqlExecuteSQL(env, ucstring(), U(u"SELECT \"Nope\" FROM \"Missing\""), noParameters,
                                                 &rows, true, false, &errorCode);
        EXPECT_NE(errorCode, 0);
        EXPECT_EQ(utf8(rowsError).rfind(kExecuting, 0), 0u);
        EXPECT_TRUE(rows.empty());
    }
}

TEST_F(SQLExecuteTest, ArgumentChecksComeFirstAndTouchNothing)
{
    // The argument checks return before the error code is written, so 7 must survive all the calls
    // below. Callers cannot read the code as a sign of these failures; only the returned text
    // tells them.
    short errorCode = 7;
    ucstring result = U(u"kept");
    // The statement and the output are both missing here, and the message names the statement,
    // which shows the order of the checks. The cast picks the text form, since a bare nullptr
    // would fit several overloads.
    EXPECT_EQ(utf8(sqlExecuteSQL(env, ucstring(), ucstring(), noParameters, static_cast<ucstring*>(nullptr), ',', '\r',
                                 false, false, &errorCode)),
              "You must specify an SQL Expression.");
    EXPECT_EQ(utf8(sqlExecuteSQL(env, ucstring(), U(u"SELECT 1"), noParameters, static_cast<ucstring*>(nullptr), ',',
                                 '\r', false, false, &errorCode)),
              "Output String is NULL.");
    EXPECT_EQ(
        utf8(sqlExecuteSQL(env, ucstring(), ucstring(), noParameters, &result, ',', '\r', false, false, &errorCode)),
        "You must specify an SQL Expression.");
    EXPECT_EQ(u16(result), u"kept");
    EXPECT_EQ(utf8(sqlExecuteSQL(env, ucstring(), ucstring(), noParameters, static_cast<MoxVariableArray*>(nullptr),
                                 false, false, &errorCode)),
              "You must specify an SQL Expression.");
    EXPECT_EQ(utf8(sqlExecuteSQL(env, ucstring(), U(u"SELECT 1"), noParameters, static_cast<MoxVariableArray*>(nullptr),
                                 false, false, &errorCode)),
              "Output Variable is NULL.");
    EXPECT_EQ(utf8(sqlExecuteSQL(env, ucstring(), U(u"SELECT 1"), noParameters, static_cast<ucstringlist*>(nullptr),
                                 ',', '\r', false, false, &errorCode)),
              "Output List is NULL.");
    EXPECT_EQ(errorCode, 7);
    EXPECT_TRUE(sqlReceived().empty());
}

// The text composed from row sets (52, 53) against the host's own text (54+).
TEST_F(SQLExecuteTest, RowSetsComposeLikeTheHostsOwnText)
{
    // No record and one record with an empty cell both give an empty text, so the text form cannot
    // tell them apart. Separators stand between records, not after them: two empty cells give a
    // single "|".
    const struct {
        const char16_t* sql;
        std::u16string text;
    } cases[] = {
        {u"SELECT \"Name\", \"Age\" FROM \"People\" ORDER BY \"Name\"", u"Ann;41|Bob;7"},
        {u"SELECT '' FROM \"People\" WHERE \"Name\" = 'Ann'", u""},  // one empty cell
        {u"SELECT '' FROM \"People\"", u"|"},                        // two empty cells: one record separator
        {u"SELECT \"Name\" FROM \"People\" WHERE \"Name\" = 'Zed'", u""},
        {u"SELECT 'a;b' FROM \"People\" WHERE \"Name\" = 'Ann'", u"a;b"},  // nothing is escaped
    };
    for (short version : {52, 53, 54}) {
        hostIs(version);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << version << " " << moxhost::hostUtf8(c.sql));
            // The old text must be replaced even where the expected result is empty.
            ucstring result = U(u"old");
            EXPECT_EQ(utf8(sqlExecuteSQL(env, ucstring(), U(c.sql), noParameters, &result, ';', '|', true, false)), "");
            EXPECT_EQ(u16(result), c.text);
        }
    }
}

TEST_F(SQLExecuteTest, ParametersReachTheHost)
{
    hostIs(53);
    auto parameters = texts({u"Bob"});
    // The parameters go to the host as a vector beside the statement, which keeps its question
    // mark; Bob's age 7 shows that the value was bound to it.
    ucstring result;
    EXPECT_EQ(utf8(sqlExecuteSQL(env, ucstring(), U(u"SELECT \"Age\" FROM \"People\" WHERE \"Name\" = ?"), **parameters,
                                 &result, ',', '\r', false, false)),
              "");
    EXPECT_EQ(u16(result), u"7");
}

TEST_F(SQLExecuteTest, TheListFormSplitsAtLineEnds)
{
    // The split acts on the finished text, so a line feed inside a cell divides it just as the
    // '\r' between records does: one record holding x and y gives two items. A result without
    // records gives no item at all, not one empty item.
    const struct {
        const char16_t* sql;
        std::vector<std::u16string> items;
    } cases[] = {
        {u"SELECT \"Name\", \"Age\" FROM \"People\" ORDER BY \"Name\"", {u"Ann,41", u"Bob,7"}},
        {u"SELECT \"Name\" FROM \"People\" WHERE \"Name\" = 'Zed'", {}},
        {u"SELECT 'x' + CHR(10) + 'y' FROM \"People\" WHERE \"Name\" = 'Ann'", {u"x", u"y"}},
    };
    for (short version : {52, 56}) {
        hostIs(version);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << version << " " << moxhost::hostUtf8(c.sql));
            ucstringlist lines{U(u"old")};
            EXPECT_EQ(utf8(sqlExecuteSQL(env, ucstring(), U(c.sql), noParameters, &lines, ',', '\r', false, false)),
                      "");
            std::vector<std::u16string> got;
            for (const ucstring& line : lines)
                got.push_back(u16(line));
            EXPECT_EQ(got, c.items);
        }
    }
    hostIs(51);
    ucstringlist lines{U(u"old")};
    // Only the number is looked for, because the full message is compared in the tests of the
    // other two forms.
    EXPECT_NE(utf8(sqlExecuteSQL(env, ucstring(), U(u"SELECT 1"), noParameters, &lines, ',', '\r', false, false))
                  .find("(1225)"),
              std::string::npos);
    EXPECT_TRUE(lines.empty());
}

TEST_F(SQLExecuteTest, EvaluationIntoTrimmedLines)
{
    // The pilcrow is the calculation's line break and the blanks around x are trimmed away. An
    // empty result gives one empty line here, unlike the SQL list form, where an empty text gives
    // an empty list.
    const struct {
        const char16_t* calc;
        std::vector<std::u16string> items;
    } cases[] = {
        {u"\" x \" & \u00B6 & \"y\"", {u"x", u"y"}},
        {u"\"\"", {u""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(moxhost::hostUtf8(c.calc));
        ucstringlist lines{U(u"old")};
        EXPECT_EQ(utf8(envEvaluate(env, U(c.calc), &lines, false)), "");
        std::vector<std::u16string> got;
        for (const ucstring& line : lines)
            got.push_back(u16(line));
        EXPECT_EQ(got, c.items);
    }
    // Starts with an entry again, so the check for an empty list shows that a failed evaluation
    // clears it.
    ucstringlist lines{U(u"old")};
    EXPECT_EQ(
        utf8(envEvaluate(env, U(u"NoSuchFunction(1)"), &lines, false)).rfind("Error Evaluating; FileMaker Error: ", 0),
        0u);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(utf8(envEvaluate(env, U(u"1"), static_cast<ucstringlist*>(nullptr), false)), "Output List is NULL.");
}

// ---- Deferral

TEST_F(SQLExecuteTest, TheDeferralRule)
{
    const std::u16string create = u"CREATE TABLE \"Log\" (\"Note\" varchar)";
    // Forcing queues a statement whatever the other settings are. Without it, only a schema change
    // is queued, and only if it is not marked safe to execute, the program version is recent
    // enough (8.5 yes, 8.0 no) and the interface version is at least 52.
    const struct {
        const char* what;
        const char16_t* versionText;
        std::u16string sql;
        bool safeToExecute, forceQueue, queued;
        // Rows that leave this out run on interface version 56, whatever the version text says;
        // the two are set independently.
        short api = 56;
    } cases[] = {
        {"schema change on 19", u"Server 19.6.3", create, false, false, true},
        {"schema change on 8.5", u"Pro 8.5v1", create, false, false, true},
        {"schema change on 8.0", u"Pro 8.0v3", create, false, false, false},
        {"safe to execute", u"Server 19.6.3", create, true, false, false},
        {"forced wins over safe", u"Server 19.6.3", create, true, true, true},
        {"forced select on 8.0", u"Pro 8.0v3", u"SELECT 1", false, true, true},
        {"select from TABLE1", u"Server 19.6.3", u"SELECT \"x\" FROM TABLE1", false, false, false},
        {"drop after 15 blanks", u"Server 19.6.3", std::u16string(15, u' ') + u"DROP TABLE T", false, false, true},
        {"drop after 16 blanks", u"Server 19.6.3", std::u16string(16, u' ') + u"DROP TABLE T", false, false, false},
        {"create index", u"Server 19.6.3", u"CREATE INDEX I ON T (a)", false, false, true},
        {"createtable", u"Server 19.6.3", u"CREATETABLE T", false, false, false},
        // Below interface version 52 the queue could never run a schema
        // change: it runs at once and fails with the reason.
        {"schema change below 52", u"Pro 10.0v3", create, false, false, false, 51},
        {"forced select below 52", u"Pro 10.0v3", u"SELECT 1", false, true, true, 51},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hostIs(c.api, c.versionText);
        // Queued statements stay in the queue from case to case, so each case compares against the
        // size just before its own call.
        const std::size_t before = queueCopy().size();
        host().clearRecord();
        ucstring result;
        short errorCode = -1;
        const ucstring error = sqlExecuteSQL(env, ucstring(), U(c.sql), noParameters, &result, ',', '\r',
                                             c.safeToExecute, c.forceQueue, &errorCode);
        EXPECT_EQ(queueCopy().size(), before + (c.queued ? 1 : 0));
        // Queued cases come first because a forced SELECT on version 51 is queued as well. The
        // next branch therefore sees only those below 52 that ran at once.
        if (c.queued) {
            EXPECT_EQ(utf8(error), "");
            // To the caller a queued statement looks like a success with error code 0. This text,
            // in place of rows, is what tells the two apart.
            EXPECT_EQ(u16(result), u"SQL Queued.");
            EXPECT_EQ(errorCode, 0);
            EXPECT_TRUE(sqlReceived().empty());
        } else if (c.api < 52) {
            EXPECT_EQ(utf8(error),
                      std::string(kExecuting) + "Function referred to is not supported in this context (1225)");
            EXPECT_EQ(errorCode, 1225);
            EXPECT_TRUE(result.empty());
        } else {
            // Only the fact that the statement went to the host counts here. Whether the host
            // could run it is left open, as some of the tables named do not matter to the rule.
            EXPECT_EQ(sqlReceived().size(), 1u);
        }
    }
    // The variable form defers by the same rule.
    hostIs(56);
    MoxVariableArray rows;
    EXPECT_EQ(utf8(sqlExecuteSQL(env, ucstring(), U(create), noParameters, &rows, false, false)), "");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(utf8(rows.begin()->stringValue()), "SQL Queued.");
    // The single variable has no name, whereas real rows are named from "#0" on.
    EXPECT_TRUE(rows.begin()->name().empty());
    // rows still holds the "SQL Queued." variable from the call above, so finding it empty below
    // shows that the failing call cleared it.
    hostIs(51, u"Pro 10.0v3");
    short errorCode = 0;
    EXPECT_EQ(utf8(sqlExecuteSQL(env, ucstring(), U(create), noParameters, &rows, false, false, &errorCode)),
              std::string(kExecuting) + "Function referred to is not supported in this context (1225)");
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(errorCode, 1225);
}

// When queueing fails, the statement must not be reported as queued. The caller gets the reason
// for the failure and an empty output in both forms.
TEST_F(SQLExecuteTest, AStatementTheQueueCannotTakeIsAnErrorNotQueued)
{
    hostIs(56);
    pluginConfigShutdown();  // no store and no lock, so no queue
    ucstring result;
    const ucstring error = sqlExecuteSQL(env, ucstring(), U(u"CREATE TABLE \"Log\" (\"Note\" varchar)"), noParameters,
                                         &result, ',', '\r', false, false);
    EXPECT_EQ(utf8(error), "Could not get Plugin Config Lock: Plugin Config Lock not created.");
    EXPECT_TRUE(result.empty());
    MoxVariableArray rows;
    // A plain SELECT is forced into the queue, so it meets the same failure without being a schema
    // change.
    EXPECT_FALSE(sqlExecuteSQL(env, ucstring(), U(u"SELECT 1"), noParameters, &rows, false, true).empty());
    EXPECT_TRUE(rows.empty());
    // Undoes the shutdown above, so that what runs after this test finds the configuration in
    // place. The checks before it are EXPECTs, which do not leave the test early, so this line is
    // reached even when one of them fails.
    pluginConfigInit(56, 3, U(u"Server 19.6.3"));
}

}  // namespace
