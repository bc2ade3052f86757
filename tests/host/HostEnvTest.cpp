// Calculation environments: SQL and evaluation on the session's files, the
// record of what was sent, failure injection, and sessions on several threads.
#include "HostTestSupport.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using hosttest::assign;
using hosttest::HostFixture;
using hosttest::textOf;

namespace {

// Bundles what one SQL call needs and holds its answer. The objects are reused from call to call:
// params stay bound until changed, while rows and text show only the last answer. A test that must
// not see an earlier answer makes a new Sql.
struct Sql {
    fmx::ExprEnvAutoPtr env;
    fmx::TextAutoPtr statement, file;
    fmx::DataVectAutoPtr params;
    fmx::RowVectAutoPtr rows;
    fmx::DataAutoPtr text;

    // An empty file name runs the statement on the file of the current session; another open file
    // has to be named. A refused statement comes back as an error number, while a failure of the
    // call itself is thrown, as the failure tests show.
    fmx::errcode rowsOf(const std::u16string& sql, const std::u16string& fileName = u"")
    {
        assign(*statement, sql);
        assign(*file, fileName);
        return env->ExecuteFileSQL(*statement, *file, *params, *rows);
    }
    // Gives the rows as one text, or the error message when the statement is refused. Inside the
    // struct this name hides hosttest::textOf, so a plain call in here would find this member.
    fmx::errcode textOf(const std::u16string& sql, const std::u16string& fileName = u"", char16_t col = u',',
                        char16_t row = u'\r')
    {
        assign(*statement, sql);
        assign(*file, fileName);
        return env->ExecuteFileSQLTextResult(*statement, *file, *params, *text, col, row);
    }
};

}  // namespace

using HostSqlTest = HostFixture;

TEST_F(HostSqlTest, RowsComeBackTypedByTheirFields)
{
    Sql s;
    ASSERT_EQ(s.rowsOf(u"SELECT Name, Age, Born, Photo FROM Friends ORDER BY Name"), 0);
    ASSERT_EQ(s.rows->Size(), 2u);
    const fmx::DataVect& ann = s.rows->At(0);
    EXPECT_EQ(textOf(ann.AtAsText(0)), u"Ann");
    EXPECT_EQ(ann.At(1).GetNativeType(), fmx::kDTNumber);
    EXPECT_EQ(ann.AtAsNumber(1).AsLong(), 41);
    EXPECT_EQ(ann.At(2).GetNativeType(), fmx::kDTDate);
    EXPECT_EQ(ann.AtAsDate(2).GetMonth(), 5);
    EXPECT_EQ(ann.At(3).GetNativeType(), fmx::kDTBinary);
    EXPECT_TRUE(s.rows->At(1).At(2).IsEmpty());  // Bob has no date
}

TEST_F(HostSqlTest, ARefusedStatementEmptiesTheRowsAndPutsTheTextInTheFirstCell)
{
    Sql s;
    // A query that works comes first and leaves two rows, so the single row after the refused one
    // shows that the old rows were cleared and not just written over.
    ASSERT_EQ(s.rowsOf(u"SELECT Name FROM People"), 0);
    ASSERT_EQ(s.rows->Size(), 2u);
    fmx::errcode err = s.rowsOf(u"SELECT Nope FROM People");
    EXPECT_NE(err, 0);
    ASSERT_EQ(s.rows->Size(), 1u);
    EXPECT_FALSE(textOf(s.rows->At(0).AtAsText(0)).empty());

    err = s.textOf(u"SELEKT 1");
    EXPECT_NE(err, 0);
    EXPECT_FALSE(textOf(s.text->GetAsText()).empty());
}

TEST_F(HostSqlTest, TextResultsJoinCellsAndRowsWithTheSeparatorsGiven)
{
    // Separators stand between cells and between rows, with none at the end. In the second case
    // Bob has no date, so his line ends right after the tab. The last case finds nobody over 100,
    // which answers an empty text and error 0.
    struct Case {
        const char16_t* sql;
        const char16_t* file;
        char16_t col, row;
        const char16_t* expected;
    } cases[] = {
        {u"SELECT Name, Age FROM People ORDER BY Name", u"", u',', u'\r', u"Ann,41\rBob,7"},
        {u"SELECT Name, Born FROM People ORDER BY Name", u"People", u'\t', u'\n', u"Ann\t1983-05-01\nBob\t"},
        {u"SELECT What FROM Things", u"Other", u',', u'\r', u"lamp"},
        {u"SELECT Name FROM People WHERE Age > 100", u"", u',', u'\r', u""},
    };
    for (const auto& c : cases) {
        Sql s;
        ASSERT_EQ(s.textOf(c.sql, c.file, c.col, c.row), 0) << moxhost::hostUtf8(c.sql);
        EXPECT_EQ(textOf(s.text->GetAsText()), c.expected) << moxhost::hostUtf8(c.sql);
    }
}

TEST_F(HostSqlTest, ParametersBindInOrderAndAMissingFileIsAnError)
{
    Sql s;
    fmx::DataAutoPtr v;
    fmx::FixPtAutoPtr n(10, 16);
    v->SetAsNumber(*n);
    s.params->PushBack(*v);
    ASSERT_EQ(s.textOf(u"SELECT Name FROM People WHERE Age > ?"), 0);
    EXPECT_EQ(textOf(s.text->GetAsText()), u"Ann");

    // A number that could not be read from its text binds as NULL.
    Sql empty;
    fmx::TextAutoPtr t;
    fmx::LocaleAutoPtr l;
    assign(*t, u"no digits");
    fmx::DataAutoPtr e;
    e->SetAsText(*t, *l, fmx::kDTNumber);
    empty.params->PushBack(*e);
    // The condition looks at the parameter alone, so it is true for both records or for none: 2
    // means the value was bound as NULL.
    ASSERT_EQ(empty.textOf(u"SELECT COUNT(*) FROM People WHERE ? IS NULL"), 0);
    EXPECT_EQ(textOf(empty.text->GetAsText()), u"2");

    Sql missing;
    EXPECT_EQ(missing.rowsOf(u"SELECT 1", u"Nowhere"), moxhost::hosterror::FileMissing);
    EXPECT_EQ(textOf(missing.rows->At(0).AtAsText(0)), u"File \"Nowhere\" is not open.");
}

TEST_F(HostSqlTest, EvaluationRunsOnTheSessionAndEverythingSentIsRecorded)
{
    fmx::ExprEnvAutoPtr env;
    fmx::TextAutoPtr calc;
    fmx::DataAutoPtr out;
    // One out object serves all cases, and the one that fails comes last, after a case that
    // answered Things. Its empty expected text shows that a failed evaluation clears the old
    // value.
    struct Case {
        const char16_t* calc;
        fmx::errcode error;
        const char16_t* text;
    } cases[] = {
        {u"Get(FileName)", 0, u"People"},
        {u"Get(FilePath)", 0, u"file:/data/People.fmp12"},
        {u"Get(LayoutName) & \"/\" & Get(LayoutTableName)", 0, u"People List/People"},
        {u"TableNames(\"Other\")", 0, u"Things"},
        {u"NoSuchFunction(1)", moxhost::calcerror::FunctionNotFound, u""},
    };
    for (const auto& c : cases) {
        assign(*calc, c.calc);
        EXPECT_EQ(env->Evaluate(*calc, *out), c.error) << moxhost::hostUtf8(c.calc);
        EXPECT_EQ(textOf(out->GetAsText()), c.text) << moxhost::hostUtf8(c.calc);
    }
    Sql s;
    // The answer is not looked at; the call is here to put an SQL entry, with its file name, after
    // the calculations.
    s.textOf(u"SELECT 1", u"Other");

    auto record = host().record();
    // Five calculations and one statement make six entries in the order sent, so entry 4 is the
    // call of the missing function, recorded with its error although it failed.
    ASSERT_EQ(record.size(), std::size(cases) + 1);
    EXPECT_EQ(record[0].kind, moxhost::RecordEntry::Kind::Calculation);
    EXPECT_EQ(record[0].text, u"Get(FileName)");
    EXPECT_EQ(record[0].sessionId, session);
    EXPECT_EQ(record[4].error, moxhost::calcerror::FunctionNotFound);
    EXPECT_EQ(record.back().kind, moxhost::RecordEntry::Kind::SQL);
    EXPECT_EQ(record.back().fileName, u"Other");
}

// ---- failure injection

using HostFailureTest = HostFixture;

TEST_F(HostFailureTest, TheNthCallOfAFunctionReportsTheChosenCode)
{
    struct Case {
        int code;
        bool badAlloc;
    } cases[] = {{1, true}, {2, false}};
    for (const auto& c : cases) {
        // Keeps the first case's failure out of the next round. In each round first is call 1,
        // second is the failing call 2 and third is call 3.
        host().clearFailures();
        host().injectFailure("FM_Text_Constructor1", 2, c.code);
        fmx::TextAutoPtr first;
        try {
            fmx::TextAutoPtr second;
            ADD_FAILURE() << "the second text was made";
        } catch (const std::bad_alloc&) {
            // std::bad_alloc derives from std::exception, so its handler has to stay first, or the
            // other one would take both.
            EXPECT_TRUE(c.badAlloc);
        } catch (const std::exception&) {
            EXPECT_FALSE(c.badAlloc);
        }
        fmx::TextAutoPtr third;  // only the second call fails
        EXPECT_TRUE(third);
    }
}

TEST_F(HostFailureTest, ACallThatFailsDoesNothingAndLaterCallsWork)
{
    Sql s;
    // The last argument makes two calls in a row fail, starting with the first. Both inserts are
    // thus refused, and the calls after them work.
    host().injectFailure("FM_ExprEnv_ExecuteFileSQL", 1, 2, 2);
    EXPECT_THROW(s.rowsOf(u"INSERT INTO People (Name) VALUES ('Cid')"), std::exception);
    EXPECT_THROW(s.rowsOf(u"INSERT INTO People (Name) VALUES ('Cid')"), std::exception);
    ASSERT_EQ(s.textOf(u"SELECT COUNT(*) FROM People"), 0);
    EXPECT_EQ(textOf(s.text->GetAsText()), u"2");  // neither failed insert ran
    EXPECT_EQ(s.rowsOf(u"SELECT Name FROM People"), 0);
}

TEST_F(HostFailureTest, BadHandlesAreReportedNotFollowed)
{
    // The functions are called directly, without the wrapper classes, so the error arrives in the
    // last argument and nothing is thrown. y is separate from x, so the second check cannot pass
    // on the first call's code.
    fmx::_fmxcpt x;
    EXPECT_EQ(FM_Text_GetSize(nullptr, x), 0u);
    EXPECT_EQ(x.code, fmx::_fmxcpt::kUnknown);
    fmx::_fmxcpt y;
    FM_Text_AssignUnicodeWithLength(nullptr, nullptr, 5, y);
    EXPECT_EQ(y.code, fmx::_fmxcpt::kUnknown);
}

// ---- sessions on several threads

using HostSessionTest = HostFixture;

TEST_F(HostSessionTest, ThreadsEvaluateOnTheirOwnSessionsAtOnce)
{
    constexpr int kThreads = 8;
    std::vector<uint64_t> sessions;
    // Sessions with even numbers open People, the others Other, and each has a record ID of its
    // own. Thread 3 must read Other#103 in all its rounds; an answer from another session would
    // differ in the number.
    for (int i = 0; i < kThreads; ++i) {
        uint64_t s = host().createSession(i % 2 ? u"Other" : u"People");
        ASSERT_TRUE(host().setRecord(s, 100 + i));
        sessions.push_back(s);
    }
    // One slot for each thread, written only by that thread and read after the joins, so the
    // counts need no lock.
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            std::u16string file = i % 2 ? u"Other" : u"People";
            for (int n = 0; n < 50; ++n) {
                auto a = host().evaluate(sessions[i], u"Get(FileName) & \"#\" & Get(RecordID)");
                if (a.error != 0 ||
                    moxhost::hostValueDisplayText(a.value) != file + u"#" + moxhost::hostUtf16(std::to_string(100 + i)))
                    ++wrong[i];
                moxhost::HostRows rows;
                if (host().executeSQL(sessions[i], u"SELECT COUNT(*) FROM FileMaker_Tables", u"", rows).error != 0)
                    ++wrong[i];
            }
        });
    }
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(wrong[i], 0) << "thread " << i;
}

// Sessions that move while others read, and a field added and dropped on one
// session while the others list the same table: each session keeps its own
// record, and every listing is the table before or after a change, never half.
TEST_F(HostSessionTest, SessionsMoveAndTheSchemaChangesWhileOthersRead)
{
    constexpr int kReaders = 6;
    constexpr int kRounds = 40;
    std::vector<uint64_t> sessions;
    for (int i = 0; i < kReaders; ++i)
        sessions.push_back(host().createSession(u"People"));
    // The slot past the readers belongs to the writer.
    std::vector<int> wrong(kReaders + 1, 0);
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        moxhost::HostRows rows;
        for (int n = 0; n < kRounds; ++n) {
            // The field is added through Friends and dropped through People, which works because
            // both name one table. Each round ends without Extra, so readers find four or five
            // fields and nothing else.
            if (host().executeSQL(session, u"ALTER TABLE \"Friends\" ADD \"Extra\" varchar", u"", rows).error != 0)
                ++wrong[kReaders];
            if (host().executeSQL(session, u"ALTER TABLE \"People\" DROP \"Extra\"", u"", rows).error != 0)
                ++wrong[kReaders];
        }
    });
    for (int i = 0; i < kReaders; ++i) {
        threads.emplace_back([&, i] {
            for (int n = 0; n < kRounds; ++n) {
                // Reader 0 uses 1000 to 1039, reader 1 uses 2000 to 2039, and so on. The ranges do
                // not meet as long as kRounds stays at or below 1000, so an ID from another
                // session would be noticed.
                const int64_t record = 1000 * (i + 1) + n;
                if (!host().setRecord(sessions[i], record))
                    ++wrong[i];
                auto a = host().evaluate(sessions[i],
                                         u"Get(RecordID) & \"/\" & ValueCount(FieldNames(Get(FileName); \"Friends\"))");
                const std::u16string seen = a.error == 0 ? moxhost::hostValueDisplayText(a.value) : u"error";
                const std::u16string id = moxhost::hostUtf16(std::to_string(record));
                if (seen != id + u"/4" && seen != id + u"/5")
                    ++wrong[i];
                moxhost::HostRows rows;
                // The fields are counted again in SQL and checked on their own: the writer may
                // change the table between the two calls, so this count need not agree with the
                // one from the calculation.
                auto b = host().executeSQL(
                    sessions[i], u"SELECT COUNT(*) FROM FileMaker_Fields WHERE TableName = 'Friends'", u"", rows);
                const std::u16string count =
                    b.error == 0 && rows.size() == 1 ? moxhost::hostValueText(rows[0][0]) : u"error";
                if (count != u"4" && count != u"5")
                    ++wrong[i];
            }
        });
    }
    for (auto& t : threads)
        t.join();
    for (int i = 0; i <= kReaders; ++i)
        EXPECT_EQ(wrong[i], 0) << (i == kReaders ? "the writer" : "reader ") << i;
    // The writer's last statement was a drop, so four fields are left.
    auto a = host().evaluate(session, u"ValueCount(FieldNames(Get(FileName); \"People\"))");
    EXPECT_EQ(moxhost::hostValueDisplayText(a.value), u"4");
}

namespace {
// The report is installed as a plain function, so what it is told is kept in a global. No lock
// guards it, as the test makes and deletes its objects on one thread.
std::vector<std::string> gToldDeletes;
void tellDelete(const char* deleteCall, fmx::int32 code) noexcept
{
    gToldDeletes.push_back(std::string(deleteCall) + " " + std::to_string(code));
}
}  // namespace

// An owner never raises a refused delete: it goes away in destructors, where
// a raise ends the process (an owner held by a std::unique_ptr) or replaces
// the error already unwinding. The refusal is told to the installed report.
TEST_F(HostFailureTest, AFailedDeleteIsToldAndNeverRaised)
{
    gToldDeletes.clear();
    // The former report is put back before the list is compared, so deletes in later tests do not
    // write into this list.
    const fmx::HostDeleteFailureReport previous = fmx::setHostDeleteFailureReport(&tellDelete);
    // Two deletes in a row are refused with code 1: the first at the end of a plain scope, the
    // second while an exception is unwinding. That gives two equal entries in the list.
    host().injectFailure("FM_Text_Delete", 1, 1, 2);
    EXPECT_NO_THROW({ fmx::TextAutoPtr t; });
    EXPECT_THROW(
        {
            fmx::TextAutoPtr t;
            throw std::runtime_error("first");
        },
        std::runtime_error);
    host().injectFailure("FM_Locale_Delete", 1, 2);
    auto held = std::make_unique<fmx::LocaleAutoPtr>(fmx::kLocaleSystem);
    held.reset();
    host().injectFailure("FM_DataVect_Delete", 1, 1);
    fmx::DataVectAutoPtr vect;
    // reset() deletes at once, so this refusal is told before the list is compared and not when
    // vect goes out of scope.
    vect.reset();
    fmx::setHostDeleteFailureReport(previous);
    EXPECT_EQ(gToldDeletes, (std::vector<std::string>{"FM_Text_Delete 1", "FM_Text_Delete 1", "FM_Locale_Delete 2",
                                                      "FM_DataVect_Delete 1"}));
    fmx::TextAutoPtr fine;  // later deletes work again
}
