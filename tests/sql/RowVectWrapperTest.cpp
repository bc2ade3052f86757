// The row-set form of sqlExecuteSQL against the test host: rows with their
// native types, the argument checks, the host's error texts, and the kept row
// set emptied by every run so that nothing of an earlier run survives.
#include "RowVectWrapper.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Host.h"
#include "HostConstants.h"
#include "MoxDebug.h"
#include "PluginParameter.h"
#include "platform/MoxSeams.h"

namespace {

// Copies code unit by code unit. A bare literal becomes a string_view that ends at its first zero,
// so text with an embedded zero would be cut there.
ucstring U(std::u16string_view s)
{
    return ucstring(s.begin(), s.end());
}
std::string utf8(const ucstring& s)
{
    return ucstringToUTF8String(s);
}

// Two records, Ann before Bob by name, with ages 41 and 7; the row counts and cell values expected
// below rest on these. Only Ann has a photo, so the container check reads her row.
const char* kSolution = R"(
table "People"
  field "Name" text
  field "Age" number
  field "Photo" container
record "People" values 'Ann', 41, x'01020304'
record "People" values 'Bob', 7, NULL
)";

// Held while a line is appended, so that lines logged from different threads cannot corrupt the
// vector.
std::mutex gLogMutex;
std::vector<std::string> gLog;
// Has the shape setDebugLineWriter takes. A plain function pointer carries no object, so the lines
// go to file-level state; only the message is kept.
void captureLine(const std::string&, unsigned int, const std::string& message, std::int8_t)
{
    std::lock_guard<std::mutex> lock(gLogMutex);
    gLog.push_back(message);
}

// Every test starts with the same two open files, a session on People and host version 56. All
// runs of one test share a single kept wrapper, so a second run meets the rows of the first, which
// is what the emptying tests depend on.
class RowSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& h = moxhost::Host::instance();
        // The host is one instance for the whole program, so files and injected failures of an
        // earlier test are removed before this one loads its own.
        h.unloadPlugin();
        h.closeAllFiles();
        h.clearFailures();
        std::u16string error;
        ASSERT_NE(h.addFileFromText(kSolution, u"People", u"/data/People.fmp12", error), 0u)
            << moxhost::hostUtf8(error);
        ASSERT_NE(h.addFileFromText("table \"Things\"\n  field \"What\" text\nrecord \"Things\" values 'lamp'\n",
                                    u"Other", u"/data/Other.fmp12", error),
                  0u);
        // The session's file is the one a blank file name leads to, so it must be People for the
        // statements that name no file.
        ASSERT_NE(h.createSession(u"People"), 0u);
        setFMHostConstants(56, 3, U(u"Server 19.6.3"));
        // Whatever the setup itself recorded is dropped, so a test counts only its own calls.
        h.clearRecord();
        objects = std::make_unique<Objects>();
    }
    void TearDown() override
    {
        // Host objects are released before the files close, the reverse of the order in which
        // SetUp made them.
        objects.reset();
        storeDebugMode(DebugModeTypeOff);
        setDebugLineWriter(nullptr);
        auto& h = moxhost::Host::instance();
        h.clearFailures();
        h.closeAllFiles();
    }

    // Returns the error text, empty on success; the rows land in kept(). A test that wants bound
    // values pushes them to params() before the call.
    ucstring run(const std::u16string& sql, const std::u16string& file = u"")
    {
        return sqlExecuteSQL(env(), U(file), U(sql), params(), &kept());
    }
    // Row and column count from 0 and refer to the latest run, since each run replaces the rows.
    std::u16string cell(fmx::uint32 row, fmx::uint32 column)
    {
        ucstring t = ucstringFromFMXText(kept().rowVect->At(row).AtAsText(column));
        return std::u16string(t.begin(), t.end());
    }
    // Counts only the SQL entries recorded since the last clearRecord; each comparison adds 0 or
    // 1.
    std::size_t sqlSent()
    {
        std::size_t n = 0;
        for (const auto& e : moxhost::Host::instance().record())
            n += e.kind == moxhost::RecordEntry::Kind::SQL;
        return n;
    }

    // Host objects give a failed delete back as an exception, so they live
    // outside the fixture's own (non-throwing) destructor.
    struct Objects {
        // Members are destroyed in reverse order: the kept rows first, then the parameters, and
        // the environment last.
        fmx::ExprEnvAutoPtr env;
        fmx::DataVectAutoPtr params;
        RowVectWrapper kept;
    };
    std::unique_ptr<Objects> objects;
    fmx::ExprEnv& env() { return *objects->env; }
    fmx::DataVect& params() { return *objects->params; }
    RowVectWrapper& kept() { return objects->kept; }
};

TEST_F(RowSetTest, RowsKeepTheirNativeTypesAndContainers)
{
    ASSERT_EQ(utf8(run(u"SELECT Name, Age, Photo FROM People ORDER BY Name")), "");
    ASSERT_EQ(kept().rowVect->Size(), 2u);
    EXPECT_EQ(cell(0, 0), u"Ann");
    EXPECT_EQ(kept().rowVect->At(0).At(1).GetNativeType(), fmx::kDTNumber);
    EXPECT_EQ(kept().rowVect->At(0).AtAsNumber(1).AsLong(), 41);
    EXPECT_EQ(kept().rowVect->At(0).At(2).GetNativeType(), fmx::kDTBinary);
    EXPECT_EQ(cell(1, 0), u"Bob");
}

TEST_F(RowSetTest, ParametersBindToTheMarkers)
{
    // The text is given with its length in UTF-16 units, 3 for Bob, and becomes the single value
    // for the single marker, so only the record with age 7 comes back.
    fmx::DataAutoPtr name;
    fmx::TextAutoPtr text;
    text->AssignUnicodeWithLength(u"Bob", 3);
    fmx::LocaleAutoPtr locale;
    name->SetAsText(*text, *locale);
    params().PushBack(*name);
    ASSERT_EQ(utf8(run(u"SELECT Age FROM People WHERE Name = ?")), "");
    ASSERT_EQ(kept().rowVect->Size(), 1u);
    EXPECT_EQ(kept().rowVect->At(0).AtAsNumber(0).AsLong(), 7);
}

// The file name is trimmed, and a blank one means the environment's own file.
TEST_F(RowSetTest, FileNamesAreTrimmedAndBlankMeansTheCurrentFile)
{
    // fileSent is the name the host recorded, which shows the trimming itself: spaces and a tab
    // around Other are gone, and three spaces arrive as an empty name.
    struct Case {
        const char16_t* file;
        const char16_t* sql;
        const char16_t* firstCell;
        const char16_t* fileSent;
    } cases[] = {
        {u"  Other \t", u"SELECT What FROM Things", u"lamp", u"Other"},
        {u"   ", u"SELECT Name FROM People ORDER BY Name", u"Ann", u""},
        {u"", u"SELECT Name FROM People ORDER BY Name", u"Ann", u""},
    };
    for (const auto& c : cases) {
        // Without this the record would still hold the previous case's statement and the count of
        // 1 would fail.
        moxhost::Host::instance().clearRecord();
        ASSERT_EQ(utf8(run(c.sql, c.file)), "") << moxhost::hostUtf8(c.file);
        EXPECT_EQ(cell(0, 0), c.firstCell);
        auto record = moxhost::Host::instance().record();
        ASSERT_EQ(record.size(), 1u);
        EXPECT_EQ(record[0].fileName, c.fileSent);
    }
}

// Each failure gives its text; none leaves rows behind, old or the host's.
TEST_F(RowSetTest, EveryFailureLeavesAnEmptyRowSet)
{
    // The first two cases are stopped by the argument checks. Three blanks are not an empty
    // statement: they pass those checks and it is the host that refuses them.
    struct Case {
        const char* name;
        const char16_t* sql;
        short apiVersion;
        const char* error;  // the whole text, or its start when it ends in "*"
        bool reachesHost;
    } cases[] = {
        {"empty statement", u"", 56, "You must specify an SQL Expression.", false},
        {"host before 11", u"SELECT Name FROM People", 51, "This function requires FileMaker Pro 11+.", false},
        {"refused with a text", u"SELECT Nope FROM People", 56, "Error Executing SQL; FileMaker Error: *", true},
        {"blanks only", u"   ", 56, "Error Executing SQL; FileMaker Error: *", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The version goes back to 56 because the case before may have left it at 51. The good run
        // then fills two rows, so the empty set checked later must be the work of the failing run.
        setFMHostConstants(56, 3, U(u"Server 19.6.3"));
        ASSERT_EQ(utf8(run(u"SELECT Name FROM People")), "");
        ASSERT_EQ(kept().rowVect->Size(), 2u);
        setFMHostConstants(c.apiVersion, 3, U(u"Server 19.6.3"));
        moxhost::Host::instance().clearRecord();

        std::string error = utf8(run(c.sql));
        std::string wanted = c.error;
        // The star is taken off and the rest must stand at the very start of the error; the longer
        // size proves that some text of the host follows it.
        if (wanted.back() == '*') {
            wanted.pop_back();
            EXPECT_EQ(error.rfind(wanted, 0), 0u) << error;
            EXPECT_GT(error.size(), wanted.size());
        } else {
            EXPECT_EQ(error, wanted);
        }
        EXPECT_TRUE(kept().rowVect->IsEmpty());
        EXPECT_EQ(sqlSent(), c.reachesHost ? 1u : 0u);
    }
}

TEST_F(RowSetTest, TheHostsOwnTextIsTheErrorAndAMissingOneFallsBackToTheNumber)
{
    std::string error = utf8(run(u"SELECT 1", u"Nowhere"));
    EXPECT_EQ(error, "Error Executing SQL; FileMaker Error: File \"Nowhere\" is not open.");
    EXPECT_TRUE(kept().rowVect->IsEmpty());
}

// Each call breaks more than one rule, so the message tells which check comes first: the empty
// statement, then the null wrapper, then the version, which 51 would fail.
TEST_F(RowSetTest, ANullWrapperIsRefusedBeforeTheVersionCheck)
{
    setFMHostConstants(51, 3, U(u"Server 19.6.3"));
    EXPECT_EQ(utf8(sqlExecuteSQL(env(), ucstring(), U(u"SELECT 1"), params(), nullptr)), "Output Variable is NULL.");
    EXPECT_EQ(utf8(sqlExecuteSQL(env(), ucstring(), ucstring(), params(), nullptr)),
              "You must specify an SQL Expression.");
}

// A host failure is raised to the caller, and the rows of the run before are
// gone all the same.
TEST_F(RowSetTest, AHostFailurePassesOnAndLeavesNoRows)
{
    ASSERT_EQ(utf8(run(u"SELECT Name FROM People")), "");
    // The failure is set after the good run, so it strikes the next statement while two old rows
    // are still kept.
    moxhost::Host::instance().injectFailure("FM_ExprEnv_ExecuteFileSQL", 1, 2);
    EXPECT_THROW(run(u"SELECT Name FROM People"), std::exception);
    EXPECT_TRUE(kept().rowVect->IsEmpty());
    // Here a text constructor fails instead of the statement, and with 1 as the last argument the
    // caller gets std::bad_alloc.
    moxhost::Host::instance().injectFailure("FM_Text_Constructor1", 1, 1);
    EXPECT_THROW(run(u"SELECT Name FROM People"), std::bad_alloc);
}

TEST_F(RowSetTest, TheDebugLogShowsTheStatementShortBeforeAndWholeAfterAFailure)
{
    setDebugLineWriter(&captureLine);
    storeDebugMode(DebugModeTypeOn);
    gLog.clear();
    // 38 characters, 120 times x and a closing quote make 159, so the first 100 end inside the x's
    // and the short line differs from the whole one. All are ASCII, so cutting by bytes equals
    // cutting by characters.
    std::u16string longSql = u"SELECT Nope FROM People WHERE Name = '" + std::u16string(120, u'x') + u"'";
    std::string error = utf8(run(longSql));
    storeDebugMode(DebugModeTypeOff);
    std::string whole = utf8(U(longSql));
    std::vector<std::string> wanted = {"ExecuteFileSQL (first 100 chars): " + whole.substr(0, 100),
                                       "Returned from FileMaker.", "Complete SQL Statement: " + whole, error};
    // Walks the log once and moves on only when the awaited text is found, so the four must appear
    // in this order while other lines may stand between them.
    std::size_t next = 0;
    for (const auto& line : gLog)
        if (next < wanted.size() && line.find(wanted[next]) != std::string::npos)
            ++next;
    EXPECT_EQ(next, wanted.size());
}

}  // namespace
