// The query functions of the built plug-in through the test host: ExecuteSQL,
// ExecuteSQLEx and FindRecords with their separators and "?" values, the rows
// a session keeps and GetRecordData's typed reads of them, by host version.
#include "HostTestSupport.h"

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file with one field of every kind and one record.
const char* kKinds = R"(
table "Kinds"
  field "T" text
  field "N" number
  field "D" date
  field "Ti" time
  field "Ts" timestamp
  field "C" container
record "Kinds" values 'words', 12345678901234567, DATE '2024-03-07', TIME '14:05:09', TIMESTAMP '2024-03-07 14:05:09', x'01020304'
)";

const std::u16string kNoRows = u"ERROR: GetRecordData: Row vector data is NULL.";

class MoxSorvaneQueries : public hosttest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        std::u16string error;
        ASSERT_NE(host().addFileFromText(kKinds, u"Kinds", u"/data/Kinds.fmp12", error), 0u)
            << moxhost::hostUtf8(error);
        std::error_code ec;
        fs::remove_all(fs::path(MOX_TEST_PREFS_DIR), ec);
        std::string loadError;
        ASSERT_TRUE(host().loadPlugin(MOX_PLUGIN, loadError)) << loadError;
    }

    void init(int16_t api = 56, const std::u16string& version = u"Server 19.6.3")
    {
        host().setSwitches(moxhost::HostSwitches{version, api, 3});
        ASSERT_EQ(host().sendInit(), 56);
    }

    moxhost::HostValue value(const std::u16string& calc, uint64_t on = 0)
    {
        auto a = host().evaluate(on != 0 ? on : session, calc);
        EXPECT_EQ(a.error, 0) << moxhost::hostUtf8(calc) << ": " << moxhost::hostUtf8(a.errorText);
        return a.value;
    }
    std::u16string eval(const std::u16string& calc, uint64_t on = 0)
    {
        return moxhost::hostValueDisplayText(value(calc, on));
    }
    // What the session's kept rows read as: row count, column count, cell 0;0.
    std::u16string kept(uint64_t on = 0)
    {
        return eval(u"MoxSorvane_GetRecordDataRowCount", on) + u"|" + eval(u"MoxSorvane_GetRecordDataColumnCount", on) +
               u"|" + eval(u"MoxSorvane_GetRecordData(0; 0)", on);
    }

    struct Case {
        std::u16string calc;
        std::u16string answer;
    };
    void expectAnswers(const std::vector<Case>& cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(eval(c.calc), c.answer) << moxhost::hostUtf8(c.calc);
    }
};

// Each separator pair through all three functions: one unit as given, more
// units whole by way of the placeholders, every line break as one return.
TEST_F(MoxSorvaneQueries, SeparatorsStandBetweenValuesAndRecords)
{
    init();
    // People holds Ann, 41 and Bob, 7.
    struct Row {
        std::u16string field, record, answer;
    } rows[] = {
        {u"", u"", u"Ann,41\rBob,7"},
        {u" ", u"", u"Ann 41\rBob 7"},
        {u"  ", u"", u"Ann  41\rBob  7"},
        {u"||", u"||", u"Ann||41||Bob||7"},
        {u" | ", u"\r\n", u"Ann | 41\r\nBob | 7"},
        {u";", u"\n", u"Ann;41\rBob;7"},
        {u"\t", u"#", u"Ann\t41#Bob\t7"},
        // A one-unit placeholder character is passed on as itself.
        {u"\uE700", u"\uE701", u"Ann\uE70041\uE701Bob\uE7007"},
        {u"1", u"", u"Ann141\rBob17"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("field [" + moxhost::hostUtf8(r.field) + "] record [" + moxhost::hostUtf8(r.record) + "]");
        const std::u16string separators = u"\"" + r.field + u"\"; \"" + r.record + u"\"";
        EXPECT_EQ(eval(u"MoxSorvane_ExecuteSQL(\"SELECT Name, Age FROM People ORDER BY Name\"; " + separators + u")"),
                  r.answer);
        EXPECT_EQ(eval(u"MoxSorvane_ExecuteSQLEx(\"\"; \"SELECT Name, Age FROM People ORDER BY Name\"; 0; " +
                       separators + u")"),
                  r.answer);
        EXPECT_EQ(eval(u"MoxSorvane_FindRecords(\"People\"; \"::CONTAINS::Name=\"; \"Name¶Age\"; \"Name=ASC\"; " +
                       separators + u")"),
                  r.answer);
    }
}

// With a separator of several units, the placeholder inside the data is
// replaced too; with one-unit separators it stays.
TEST_F(MoxSorvaneQueries, APlaceholderInTheDataFollowsTheSeparators)
{
    init();
    moxhost::HostRows rows;
    ASSERT_EQ(
        host().executeSQL(session, u"UPDATE People SET Name = 'a' + CHR(59136) + 'b' WHERE rowid = 1", u"", rows).error,
        0);
    const std::u16string sql = u"\"SELECT Name FROM People WHERE rowid = 1\"";
    EXPECT_EQ(eval(u"MoxSorvane_ExecuteSQL(" + sql + u"; \"--\")"), u"a--b");
    EXPECT_EQ(eval(u"MoxSorvane_ExecuteSQL(" + sql + u"; \"-\")"), u"a\uE700b");
    EXPECT_EQ(eval(u"MoxSorvane_ExecuteSQLEx(\"\"; " + sql + u"; 0; \"--\")"), u"a--b");
}

// Line ends inside the data come back as the host's CR, as every line of the
// answer ends.
TEST_F(MoxSorvaneQueries, LineEndsInTheDataBecomeCR)
{
    init();
    moxhost::HostRows rows;
    ASSERT_EQ(host()
                  .executeSQL(session,
                              u"UPDATE People SET Name = 'a' + CHR(10) + 'b' + CHR(13) + CHR(10) + 'c' WHERE rowid = 1",
                              u"", rows)
                  .error,
              0);
    const std::u16string sql = u"\"SELECT Name FROM People WHERE rowid = 1\"";
    EXPECT_EQ(eval(u"MoxSorvane_ExecuteSQL(" + sql + u")"), u"a\rb\rc");
    EXPECT_EQ(eval(u"MoxSorvane_ExecuteSQL(" + sql + u"; \"--\"; \"||\")"), u"a\rb\rc");
    EXPECT_EQ(eval(u"MoxSorvane_ExecuteSQLEx(\"\"; " + sql + u")"), u"a\rb\rc");
}

TEST_F(MoxSorvaneQueries, ParameterChecksComeFirst)
{
    init();
    const std::u16string noSQL = u"ERROR: ExecuteSQL: You must specify the SQL to execute ('SQL' parameter).";
    const std::u16string noSQLEx = u"ERROR: ExecuteSQLEx: You must specify the SQL to execute ('SQL' parameter).";
    expectAnswers({
        {u"MoxSorvane_ExecuteSQL", noSQL},
        {u"MoxSorvane_ExecuteSQL(\"  \")", noSQL},
        {u"MoxSorvane_ExecuteSQLEx", noSQLEx},
        {u"MoxSorvane_ExecuteSQLEx(\"Other\"; \" \"; 1)", noSQLEx},
        {u"MoxSorvane_ExecuteSQL(\"SELECT Name FROM People WHERE Age > 40\")", u"Ann"},
        {u"MoxSorvane_ExecuteSQL(\"SELECT Name FROM People WHERE Age > 90\")", u""},
        {u"MoxSorvane_ExecuteSQLEx(\"  Other \"; \"SELECT What FROM Things\")", u"lamp"},
        {u"MoxSorvane_FindRecords(\"\"; \"\")",
         u"ERROR: FindRecords: You must specify the criteria for the find ('FindCriteria' parameter)."},
        {u"MoxSorvane_FindRecords(\"Other.\"; \"Name=Ann\")",
         u"ERROR: FindRecords: You must specify the name of the table occurrence to search ('TOName' parameter)."},
        {u"MoxSorvane_FindRecords(\"People\"; \"Name=Ann¶Name=Bob\")",
         u"ERROR: FindRecords: There was an error parsing the FindCriteria parameter: Duplicate Variable Name: Name"},
    });
    // The statement's own failure comes back behind the function's name.
    EXPECT_EQ(eval(u"MoxSorvane_ExecuteSQL(\"SELECT Nope FROM People\")")
                  .rfind(u"ERROR: ExecuteSQL: Error Executing SQL; FileMaker Error: ", 0),
              0u);
    EXPECT_EQ(eval(u"MoxSorvane_ExecuteSQLEx(\"\"; \"SELECT Nope FROM People\"; 1)")
                  .rfind(u"ERROR: ExecuteSQLEx: Error Executing SQL; FileMaker Error: ", 0),
              0u);
}

// "?" values keep their host type on the way to the engine: what the INSERT
// wrote is read back by the host itself.
TEST_F(MoxSorvaneQueries, QuestionMarkValuesReachTheEngineWithTheirTypes)
{
    init();
    EXPECT_EQ(
        eval(
            u"MoxSorvane_ExecuteSQLEx(\"Kinds\"; \"INSERT INTO Kinds (T, N, D, Ti, Ts, C) VALUES (?, ?, ?, ?, ?, ?)\"; "
            u"0; \"\"; \"\"; \"it's\"; 0.1; Date(12; 31; 2023); Time(23; 59; 58); "
            u"Timestamp(Date(1; 2; 2024); Time(3; 4; 5)); People::Photo)"),
        u"");
    host().setCurrentFile(session, u"Kinds");
    moxhost::HostRows rows;
    ASSERT_EQ(host().executeSQL(session, u"SELECT T, N, D, Ti, Ts, C FROM Kinds WHERE rowid = 2", u"Kinds", rows).error,
              0);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 6u);
    EXPECT_EQ(rows[0][0].type, moxhost::ValueType::Text);
    EXPECT_EQ(rows[0][0].text, u"it's");
    EXPECT_EQ(rows[0][1].type, moxhost::ValueType::Number);
    EXPECT_EQ(rows[0][1].number.digits, "0.1");
    EXPECT_EQ(moxhost::hostValueText(rows[0][2]), u"2023-12-31");
    EXPECT_EQ(moxhost::hostValueText(rows[0][3]), u"23:59:58");
    EXPECT_EQ(moxhost::hostValueText(rows[0][4]), u"2024-01-02 03:04:05");
    EXPECT_EQ(rows[0][5].type, moxhost::ValueType::Container);
    EXPECT_EQ(rows[0][5].container.bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(MoxSorvaneQueries, NumbersComeBackExactlyAsGiven)
{
    init();
    for (const char16_t* number : {u"12345678901234567", u"0.1", u"-9223372036854775808", u"3.1415926"}) {
        SCOPED_TRACE(moxhost::hostUtf8(number));
        const std::u16string n = number;
        EXPECT_EQ(eval(u"MoxSorvane_ExecuteSQL(\"SELECT " + n + u" FROM People WHERE rowid = 1\")"), n);
        EXPECT_EQ(
            eval(u"MoxSorvane_ExecuteSQLEx(\"\"; \"SELECT ? FROM People WHERE rowid = 1\"; 0; \"\"; \"\"; " + n + u")"),
            n);
        EXPECT_EQ(
            eval(u"MoxSorvane_ExecuteSQLEx(\"\"; \"SELECT ? FROM People WHERE rowid = 1\"; 1; \"\"; \"\"; " + n + u")"),
            u"");
        const moxhost::HostValue read = value(u"MoxSorvane_GetRecordData(0; 0)");
        EXPECT_EQ(read.type, moxhost::ValueType::Number);
        EXPECT_EQ(read.number.digits, moxhost::hostUtf8(n));
    }
    EXPECT_EQ(eval(u"MoxSorvane_ExecuteSQLEx(\"Kinds\"; \"SELECT N FROM Kinds\")"), u"12345678901234567");
}

// Each native type of a kept row comes back as that type.
TEST_F(MoxSorvaneQueries, GetRecordDataAnswersEachValueInItsOwnType)
{
    init();
    EXPECT_EQ(eval(u"MoxSorvane_ExecuteSQLEx(\"Kinds\"; \"SELECT T, N, D, Ti, Ts, C FROM Kinds\"; 1)"), u"");
    EXPECT_EQ(eval(u"MoxSorvane_GetRecordDataRowCount"), u"1");
    EXPECT_EQ(eval(u"MoxSorvane_GetRecordDataColumnCount"), u"6");
    struct Row {
        int column;
        moxhost::ValueType type;
        std::u16string sqlText;
    } rows[] = {
        {0, moxhost::ValueType::Text, u"words"},
        {1, moxhost::ValueType::Number, u"12345678901234567"},
        {2, moxhost::ValueType::Date, u"2024-03-07"},
        {3, moxhost::ValueType::Time, u"14:05:09"},
        {4, moxhost::ValueType::Timestamp, u"2024-03-07 14:05:09"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.column);
        const moxhost::HostValue v =
            value(u"MoxSorvane_GetRecordData(0; " + moxhost::hostUtf16(std::to_string(r.column)) + u")");
        EXPECT_EQ(v.type, r.type);
        EXPECT_EQ(moxhost::hostValueText(v), r.sqlText);
    }
    const moxhost::HostValue container = value(u"MoxSorvane_GetRecordData(0; 5)");
    EXPECT_EQ(container.type, moxhost::ValueType::Container);
    EXPECT_EQ(container.container.bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
}

// Beyond the rows, negative included, is the empty text; so is an index
// beyond 32 bits, never the cell its low 32 bits name (4294967296 is 2^32).
TEST_F(MoxSorvaneQueries, AnIndexOutsideTheRowsAnswersTheEmptyText)
{
    init();
    EXPECT_EQ(eval(u"MoxSorvane_ExecuteSQLEx(\"\"; \"SELECT Name, Age FROM People ORDER BY Name\"; 1)"), u"");
    EXPECT_EQ(eval(u"MoxSorvane_GetRecordData(1; 1)"), u"7");
    for (const char16_t* index : {u"2; 0", u"0; 2", u"-1; 0", u"0; -1", u"4294967296; 0", u"0; 4294967296",
                                  u"4294967297; 1", u"-4294967296; 0", u"18446744073709551616; 0"}) {
        SCOPED_TRACE(moxhost::hostUtf8(index));
        const moxhost::HostValue v = value(u"MoxSorvane_GetRecordData(" + std::u16string(index) + u")");
        EXPECT_EQ(moxhost::hostValueDisplayText(v), u"");
    }
}

// Interface 51 (before host 11), 52 (row sets), 54 and 56 (the host's text
// result): the same answers from 52 on; at 51 the gates and the host's own
// error, a schema change included.
TEST_F(MoxSorvaneQueries, AnswersByInterfaceVersion)
{
    const std::u16string notSupported =
        u"Error Executing SQL; FileMaker Error: Function referred to is not supported in this context (1225)";
    for (int16_t api : {51, 52, 54, 56}) {
        SCOPED_TRACE(api);
        if (!host().pluginLoaded()) {
            std::string error;
            ASSERT_TRUE(host().loadPlugin(MOX_PLUGIN, error)) << error;
        }
        init(api, u"Pro 11.0v1");
        const std::u16string select = u"MoxSorvane_ExecuteSQL(\"SELECT Name, Age FROM People ORDER BY Name\"; \" | \")";
        const std::u16string create =
            u"MoxSorvane_ExecuteSQL(\"CREATE TABLE T" + moxhost::hostUtf16(std::to_string(api)) + u" (A VARCHAR)\")";
        const std::u16string keep = u"MoxSorvane_ExecuteSQLEx(\"\"; \"SELECT Name FROM People\"; 1)";
        const std::u16string findKeep =
            u"MoxSorvane_FindRecords(\"People\"; \"Age=7\"; \"Name\"; \"\"; \"\"; \"\"; 0; 0; 0; 1)";
        if (api == 51) {
            expectAnswers({
                {select, u"ERROR: ExecuteSQL: " + notSupported},
                {create, u"ERROR: ExecuteSQL: " + notSupported},
                {keep, u"ERROR: ExecuteSQLEx: This function is not available for this version of FileMaker Pro."},
                {u"MoxSorvane_ExecuteSQLEx",
                 u"ERROR: ExecuteSQLEx: This function is not available for this version of FileMaker Pro."},
                {findKeep,
                 u"ERROR: FindRecords: The UseRecordData option is not available for this version of FileMaker Pro."},
                {u"MoxSorvane_FindRecords(\"People\"; \"Age=41\"; \"Name¶Age\")",
                 u"ERROR: FindRecords: Error Finding Records: " + notSupported},
                {u"MoxSorvane_GetRecordData(0; 0)",
                 u"ERROR: GetRecordData: This function is not available for this version of FileMaker Pro."},
                {u"MoxSorvane_GetRecordDataRowCount",
                 u"ERROR: GetRecordDataRowCount: This function is not available for this version of FileMaker Pro."},
                {u"MoxSorvane_GetRecordDataColumnCount",
                 u"ERROR: GetRecordDataColumnCount: This function is not available for this version of FileMaker Pro."},
            });
        } else {
            expectAnswers({
                {select, u"Ann | 41\rBob | 7"},
                {create, u"SQL Queued."},
                {u"MoxSorvane_ExecuteSQLEx(\"\"; \"SELECT Name FROM People WHERE Age < ?\"; 0; \"\"; \"\"; 10)",
                 u"Bob"},
                {u"MoxSorvane_GetRecordData(0; 0)", kNoRows},
                {keep, u""},
                {u"MoxSorvane_GetRecordDataRowCount", u"2"},
                {findKeep, u""},
                {u"MoxSorvane_GetRecordDataRowCount", u"1"},
                {u"MoxSorvane_GetRecordData(0; 0)", u"Bob"},
                {u"MoxSorvane_FindRecords(\"People\"; \"Age=41\"; \"Name¶Age\")", u"Ann,41"},
            });
        }
        host().unloadPlugin();
    }
}

// A read runs at once whatever its text holds: words of a schema change
// inside a SELECT never send it to the queue, where its rows would be lost.
TEST_F(MoxSorvaneQueries, AReadRunsAtOnceWhateverItsTextHolds)
{
    init();
    host().clearRecord();
    expectAnswers({
        {u"MoxSorvane_ExecuteSQL(\"SELECT 'DROP TABLE x' FROM People\")", u"DROP TABLE x\rDROP TABLE x"},
        {u"MoxSorvane_ExecuteSQL(\"  select 'CREATE INDEX i', Name FROM People WHERE Age = 7\")",
         u"CREATE INDEX i,Bob"},
        {u"MoxSorvane_ExecuteSQLEx(\"\"; \"Select 'ALTER TABLE People' FROM People WHERE Age < ?\"; 0; \"\"; \"\"; 10)",
         u"ALTER TABLE People"},
        // Not the word SELECT: a schema change waits as before.
        {u"MoxSorvane_ExecuteSQL(\"SELECT_DROP TABLE x\")", u"SQL Queued."},
    });
    // The reads ran inside their calls, and nothing else was sent.
    int reads = 0;
    for (const auto& e : host().record())
        if (e.kind == moxhost::RecordEntry::Kind::SQL)
            ++reads;
    EXPECT_EQ(reads, 3);
}

// However a keep-path run ends, it never leaves an earlier run's rows to be
// read as its own.
TEST_F(MoxSorvaneQueries, AFailedKeepRunLeavesNothingToRead)
{
    init();
    const std::u16string good = u"MoxSorvane_ExecuteSQLEx(\"\"; \"SELECT Name, Age FROM People ORDER BY Name\"; 1)";
    struct Row {
        const char* what;
        std::u16string calc;
        std::u16string answerStart;
        std::u16string keptAfter;
    } rows[] = {
        {"failed statement", u"MoxSorvane_ExecuteSQLEx(\"\"; \"SELECT Nope FROM People\"; 1)",
         u"ERROR: ExecuteSQLEx: Error Executing SQL; FileMaker Error: ", u"0|0|"},
        {"missing field", u"MoxSorvane_FindRecords(\"People\"; \"Nope=1\"; \"\"; \"\"; \"\"; \"\"; 0; 0; 0; 1)",
         u"ERROR: FindRecords: Could not build SQL statement: ", u"0|0|"},
        {"missing table", u"MoxSorvane_FindRecords(\"Nobody\"; \"Name=Ann\"; \"\"; \"\"; \"\"; \"\"; 0; 0; 0; 1)",
         u"ERROR: FindRecords: Could not build SQL statement: A Table named \"Nobody\" does not exist.", u"0|0|"},
        {"failed find statement", u"MoxSorvane_FindRecords(\"People\"; \"Nope=1\"; \"\"; \"\"; \"\"; \"\"; 0; 1; 0; 1)",
         u"ERROR: FindRecords: Error Executing SQL; FileMaker Error: ", u"0|0|"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_EQ(eval(good), u"");
        ASSERT_EQ(kept(), u"2|2|Ann");
        EXPECT_EQ(eval(r.calc).rfind(r.answerStart, 0), 0u) << moxhost::hostUtf8(eval(r.calc));
        EXPECT_EQ(kept(), r.keptAfter);
    }

    // The host failing inside the statement: the catch-all, and no old rows.
    ASSERT_EQ(eval(good), u"");
    host().injectFailure("FM_ExprEnv_ExecuteFileSQL", 1, 2);
    EXPECT_EQ(eval(good), u"ERROR: Plug-in Function caught an unhandled exception.");
    host().clearFailures();
    EXPECT_EQ(kept(), u"0|0|");

    // No row set to be had: nothing kept at all.
    ASSERT_EQ(eval(good), u"");
    host().injectFailure("FM_RowVect_Constructor1", 1, 1);
    EXPECT_EQ(eval(good), u"ERROR: ExecuteSQLEx: Could not allocate memory for row vector data.");
    host().clearFailures();
    EXPECT_EQ(kept(), u"0|0|" + kNoRows);

    // A find-path call and a returned-rows call leave the kept rows alone.
    ASSERT_EQ(eval(good), u"");
    EXPECT_EQ(eval(u"MoxSorvane_FindRecords(\"People\"; \"Age=7\"; \"Name\")"), u"Bob");
    EXPECT_EQ(eval(u"MoxSorvane_ExecuteSQLEx(\"\"; \"SELECT Age FROM People\")"), u"41\r7");
    EXPECT_EQ(kept(), u"2|2|Ann");
}

TEST_F(MoxSorvaneQueries, EachSessionKeepsItsOwnRows)
{
    init();
    const uint64_t other = host().createSession(u"Other");
    ASSERT_NE(other, 0u);
    EXPECT_EQ(kept(), u"0|0|" + kNoRows);
    EXPECT_EQ(eval(u"MoxSorvane_ExecuteSQLEx(\"\"; \"SELECT Name FROM People WHERE Age = 7\"; 1)"), u"");
    EXPECT_EQ(kept(other), u"0|0|" + kNoRows);
    EXPECT_EQ(eval(u"MoxSorvane_ExecuteSQLEx(\"\"; \"SELECT What, What FROM Things\"; 1)", other), u"");
    EXPECT_EQ(kept(), u"1|1|Bob");
    EXPECT_EQ(kept(other), u"1|2|lamp");
    // A session that ends takes its rows with it; the other keeps its own.
    host().sendSessionShutdown(other);
    host().endSession(other);
    EXPECT_EQ(kept(), u"1|1|Bob");
}

// The host may call back into the plug-in while it runs the statement: the
// session's rows are not locked meanwhile, and the call sees none (the
// earlier rows are let go before the run, so two sets are never held).
TEST_F(MoxSorvaneQueries, ACallBackDuringAKeepRunDoesNotWaitForIt)
{
    init();
    ASSERT_EQ(eval(u"MoxSorvane_ExecuteSQLEx(\"\"; \"SELECT Name FROM People\"; 1)"), u"");
    std::vector<std::u16string> seen;
    host().onCall("FM_ExprEnv_ExecuteFileSQL", [&] { seen.push_back(kept()); });
    EXPECT_EQ(eval(u"MoxSorvane_FindRecords(\"People\"; \"Age=41\"; \"Name¶Age¶Born\"; \"\"; \"\"; \"\"; 0; 0; 0; 1)"),
              u"");
    host().onCall("FM_ExprEnv_ExecuteFileSQL", {});
    ASSERT_FALSE(seen.empty());
    for (const std::u16string& s : seen)
        EXPECT_EQ(s, u"0|0|" + kNoRows);
    EXPECT_EQ(kept(), u"1|3|Ann");
}

// Two threads of one session share its entry: a read never meets a half
// replaced row set, only the whole of one run or the other, or no rows while
// a run is under way.
TEST_F(MoxSorvaneQueries, ReadsOnOneSessionSeeOneWholeRunWhileAnotherThreadKeepsRows)
{
    init();
    const std::u16string twoRows = u"MoxSorvane_ExecuteSQLEx(\"\"; \"SELECT Name FROM People ORDER BY Name\"; 1)";
    const std::u16string oneRow = u"MoxSorvane_ExecuteSQLEx(\"\"; \"SELECT Name, Age FROM People WHERE Age = 7\"; 1)";
    ASSERT_EQ(eval(twoRows), u"");
    std::atomic<bool> done{false};
    std::vector<std::u16string> unexpected;
    std::thread reader([&] {
        while (!done.load()) {
            // Ann of the first run, or Bob of the second.
            const std::u16string first =
                moxhost::hostValueDisplayText(host().evaluate(session, u"MoxSorvane_GetRecordData(0; 0)").value);
            // Bob of the first run, or nothing.
            const std::u16string second =
                moxhost::hostValueDisplayText(host().evaluate(session, u"MoxSorvane_GetRecordData(1; 0)").value);
            // Nothing, or Bob's age of the second.
            const std::u16string age =
                moxhost::hostValueDisplayText(host().evaluate(session, u"MoxSorvane_GetRecordData(0; 1)").value);
            if (first != u"Ann" && first != u"Bob" && first != kNoRows)
                unexpected.push_back(first);
            if (second != u"Bob" && second != u"" && second != kNoRows)
                unexpected.push_back(second);
            if (age != u"" && age != u"7" && age != kNoRows)
                unexpected.push_back(age);
        }
    });
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(eval(i % 2 ? twoRows : oneRow), u"");
    }
    done.store(true);
    reader.join();
    EXPECT_TRUE(unexpected.empty()) << moxhost::hostUtf8(unexpected.front());
}

// The find-criteria language against the sample solution (Contacts: Ann
// Archer of Boston, Bob O'Brien of Bern, Chloé Dubois of Lyon).
TEST_F(MoxSorvaneQueries, FindRecordsCriteriaOnTheSampleData)
{
    host().closeAllFiles();
    std::u16string error;
    ASSERT_TRUE(host().openSolution(MOX_SAMPLE_SOLUTION, error)) << moxhost::hostUtf8(error);
    session = host().createSession(u"Sample");
    ASSERT_NE(session, 0u);
    init();
    struct Row {
        std::u16string criteria;
        std::u16string answer;  // the names found, by ContactID
        std::u16string caseSensitive = u"0";
    } rows[] = {
        {u"City=Boston", u"Ann Archer"},
        {u"City=boston", u"Ann Archer"},
        {u"City=boston", u"", u"1"},
        {u"ContactID=2", u"Bob O'Brien"},
        {u"::BEGINS-WITH::Name=b", u"Bob O'Brien"},
        {u"::begins-with::Name=B", u"Bob O'Brien"},
        {u"::ENDS-WITH::City=on", u"Ann Archer\rChloé Dubois"},
        {u"::CONTAINS::Name=B", u"Bob O'Brien\rChloé Dubois"},
        {u"::contains::Name=B", u"Bob O'Brien", u"1"},
        {u"::CONTAINS-VALUE::Tags=vip", u"Ann Archer"},
        {u"Tags=blue", u"Bob O'Brien"},
        {u"City=Boston<CR>Lyon", u"Ann Archer\rChloé Dubois"},
        {u"City=Boston¶ContactID=2", u""},
        {u"::BEGINS-WITH::City=B¶ContactID=2", u"Bob O'Brien"},
        {u"rowid=3", u"Chloé Dubois"},
        {u"Birthday=4/12/1980", u"Ann Archer"},
        {u"City=Paris", u""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(moxhost::hostUtf8(r.criteria) + " case " + moxhost::hostUtf8(r.caseSensitive));
        const std::u16string args =
            u"\"" + r.criteria + u"\"; \"Name\"; \"ContactID=ASC\"; \"\"; \"\"; 0; 0; " + r.caseSensitive;
        EXPECT_EQ(eval(u"MoxSorvane_FindRecords(\"Contacts\"; " + args + u")"), r.answer);
        // The keep path finds the same records.
        EXPECT_EQ(eval(u"MoxSorvane_FindRecords(\"Contacts\"; " + args + u"; 1)"), u"");
        std::u16string names;
        const int count = std::stoi(moxhost::hostUtf8(eval(u"MoxSorvane_GetRecordDataRowCount")));
        for (int i = 0; i < count; ++i)
            names += (i ? u"\r" : u"") +
                     eval(u"MoxSorvane_GetRecordData(" + moxhost::hostUtf16(std::to_string(i)) + u"; 0)");
        EXPECT_EQ(names, r.answer);
    }
    // The layout's table occurrence by default, rowid and a sort order.
    EXPECT_EQ(eval(u"MoxSorvane_FindRecords(\"\"; \"::ENDS-WITH::City=on\"; \"rowid¶City\"; \"Name=DESC\")"),
              u"3,Lyon\r1,Boston");
    EXPECT_EQ(eval(u"MoxSorvane_FindRecords(\"Sample.Invoice Contacts\"; \"City=Lyon\"; \"Email\")"), u"");
    EXPECT_EQ(eval(u"MoxSorvane_FindRecords(\"Invoices\"; \"ContactID=1\"; \"Total\"; \"Total=DESC\")"), u"250\r99.95");
}

}  // namespace
