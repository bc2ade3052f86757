// The calculation functions of the built plug-in, called from calculations in
// the test host: each one's answers and failure texts, by host version, and
// the worked calls of the README on the sample solution.
#include "HostTestSupport.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Today's year as the plug-in takes it for a time's date: the host's own
// local clock.
std::u16string currentYear()
{
    const std::time_t now = std::time(nullptr);
    return moxhost::hostUtf16(std::to_string(std::localtime(&now)->tm_year + 1900));
}

class MoxSorvaneFunctions : public hosttest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        std::error_code ec;
        fs::remove_all(fs::path(MOX_TEST_PREFS_DIR), ec);
        std::string error;
        ASSERT_TRUE(host().loadPlugin(MOX_PLUGIN, error)) << error;
    }

    void init(int16_t api = 56, const std::u16string& version = u"Server 19.6.3")
    {
        host().setSwitches(moxhost::HostSwitches{version, api, 3});
        ASSERT_EQ(host().sendInit(), 56);
    }

    struct Case {
        const char16_t* calc;
        std::u16string answer;
    };
    void expectAnswers(const std::vector<Case>& cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(eval(c.calc), c.answer) << moxhost::hostUtf8(c.calc);
    }
};

TEST_F(MoxSorvaneFunctions, GetFMErrorTextAnswersEveryNumber)
{
    init();
    const std::vector<Case> cases = {
        {u"MoxSorvane_GetFMErrorText(0)", u"No error (0)"},
        {u"MoxSorvane_GetFMErrorText(\"\")", u"No error (0)"},
        {u"MoxSorvane_GetFMErrorText(\"abc\")", u"No error (0)"},
        {u"MoxSorvane_GetFMErrorText(102)", u"Field is missing (102)"},
        {u"MoxSorvane_GetFMErrorText(102.9)", u"Field is missing (102)"},
        {u"MoxSorvane_GetFMErrorText(\"102abc\")", u"Field is missing (102)"},
        {u"MoxSorvane_GetFMErrorText(-1)", u"Unknown Error (-1)"},
        {u"MoxSorvane_GetFMErrorText(99999)", u"Unknown Error (99999)"},
        // Beyond 32 bits: never the text of the low bits (4294967398 is 2^32 + 102).
        {u"MoxSorvane_GetFMErrorText(4294967398)", u"Unknown Error (4294967398)"},
        {u"MoxSorvane_GetFMErrorText(-4294967296)", u"Unknown Error (-4294967296)"},
        {u"MoxSorvane_GetFMErrorText(2147483647)", u"Unknown Error (2147483647)"},
    };
    expectAnswers(cases);
}

TEST_F(MoxSorvaneFunctions, EscapeQuotesQuotesEveryKindOfValue)
{
    init();
    const std::vector<Case> cases = {
        {u"MoxSorvane_EscapeQuotes(\"\")", u"''"},
        {u"MoxSorvane_EscapeQuotes(\"O'Brien\")", u"'O''Brien'"},
        {u"MoxSorvane_EscapeQuotes(\"a''b\")", u"'a''''b'"},
        {u"MoxSorvane_EscapeQuotes(\"C:\\\\temp\")", u"'C:\\temp'"},
        {u"MoxSorvane_EscapeQuotes(\"\u2018a\u2019 \u201Cb\u201D \\\"c\\\"\")", u"'\u2018a\u2019 \u201Cb\u201D \"c\"'"},
        // Numbers exactly, not cut to six digits.
        {u"MoxSorvane_EscapeQuotes(3.1415926)", u"'3.1415926'"},
        {u"MoxSorvane_EscapeQuotes(2500000)", u"'2500000'"},
        {u"MoxSorvane_EscapeQuotes(0.1)", u"'0.1'"},
        {u"MoxSorvane_EscapeQuotes(9007199254740993)", u"'9007199254740993'"},
        {u"MoxSorvane_EscapeQuotes(-9223372036854775808)", u"'-9223372036854775808'"},
        // Digit for digit, as the host holds them: no double in between.
        {u"MoxSorvane_EscapeQuotes(0.1234567890123456789)", u"'0.1234567890123456789'"},
        {u"MoxSorvane_EscapeQuotes(123456789012345678901234567890)", u"'123456789012345678901234567890'"},
        {u"MoxSorvane_EscapeQuotes(Date(3; 7; 2024))", u"'03/07/2024'"},
    };
    expectAnswers(cases);
}

TEST_F(MoxSorvaneFunctions, EscapeQuotesPassesATextWithANulThroughWhole)
{
    init();
    // The host's own text of a value holding U+0000, through a Let: the
    // evaluator has no literal for it, so the People file gives it.
    moxhost::HostRows rows;
    ASSERT_EQ(
        host().executeSQL(session, u"UPDATE People SET Name = 'a' + char(0) + 'b''c' WHERE rowid = 1", u"", rows).error,
        0);
    EXPECT_EQ(eval(u"MoxSorvane_EscapeQuotes(People::Name)"), std::u16string(u"'a\0b''c'", 8));
}

TEST_F(MoxSorvaneFunctions, SQLDateTimeTextsOfDatesTimesAndTimestamps)
{
    init();
    const std::u16string year = currentYear();
    struct Row {
        const char16_t* value;
        std::u16string date, time, timestamp;
    } rows[] = {
        {u"Date(3; 7; 2024)", u"2024-03-07", u"00:00:00.000", u"2024-03-07 00:00:00.000"},
        {u"Timestamp(Date(3; 7; 2024); Time(14; 5; 9.25))", u"2024-03-07", u"14:05:09.250", u"2024-03-07 14:05:09.250"},
        {u"Time(13; 5; 9.2567)", year + u"-01-01", u"13:05:09.256", year + u"-01-01 13:05:09.256"},
        {u"Time(7; 0; 0)", year + u"-01-01", u"07:00:00.000", year + u"-01-01 07:00:00.000"},
        {u"GetAsTime(\"23:59:59\")", year + u"-01-01", u"23:59:59.000", year + u"-01-01 23:59:59.000"},
        {u"GetAsDate(\"12/31/2024\")", u"2024-12-31", u"00:00:00.000", u"2024-12-31 00:00:00.000"},
        {u"GetAsTimestamp(\"3/7/2024 14:05:09\")", u"2024-03-07", u"14:05:09.000", u"2024-03-07 14:05:09.000"},
        {u"Date(1; 1; 1400)", u"1400-01-01", u"00:00:00.000", u"1400-01-01 00:00:00.000"},
        {u"Date(5; 6; 1850)", u"1850-05-06", u"00:00:00.000", u"1850-05-06 00:00:00.000"},
        // Field values of the current record.
        {u"People::Born", u"1983-05-01", u"00:00:00.000", u"1983-05-01 00:00:00.000"},
        // No value: the empty text, never a part taken from the clock. The
        // time text shows no date, so a date out of range still has its time.
        {u"Date(12; 31; 1399)", u"", u"00:00:00.000", u""},
        {u"Timestamp(Date(1; 1; 1300); Time(1; 2; 3))", u"", u"01:02:03.000", u""},
        {u"Timestamp(Date(5; 6; 1300); Time(9; 5; 7))", u"", u"09:05:07.000", u""},
        {u"Time(24; 0; 0)", u"", u"", u""},
        {u"Time(25; 30; 0)", u"", u"", u""},
        {u"Time(-1; 0; 0)", u"", u"", u""},
        {u"GetAsDate(\"no date\")", u"", u"", u""},
        {u"\"\"", u"", u"", u""},
        {u"\"2024-03-07\"", u"", u"", u""},
        {u"45000", u"", u"", u""},
        {u"GetAsNumber(\"14\")", u"", u"", u""},
        {u"People::Photo", u"", u"", u""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(moxhost::hostUtf8(r.value));
        const std::u16string v = r.value;
        EXPECT_EQ(eval(u"MoxSorvane_GetAsSQLDate(" + v + u")"), r.date);
        EXPECT_EQ(eval(u"MoxSorvane_GetAsSQLTime(" + v + u")"), r.time);
        EXPECT_EQ(eval(u"MoxSorvane_GetAsSQLTimestamp(" + v + u")"), r.timestamp);
    }
}

TEST_F(MoxSorvaneFunctions, NoValueLeavesTheHostsResultUnwritten)
{
    init();
    for (const char16_t* calc : {u"MoxSorvane_GetAsSQLDate(\"\")", u"MoxSorvane_GetAsSQLTime(45000)",
                                 u"MoxSorvane_GetAsSQLTimestamp(Time(25; 0; 0))"}) {
        SCOPED_TRACE(moxhost::hostUtf8(calc));
        EXPECT_EQ(call(calc).value.type, moxhost::ValueType::Empty);
    }
    EXPECT_EQ(call(u"MoxSorvane_GetAsSQLTime(Time(1; 0; 0))").value.type, moxhost::ValueType::Text);
}

TEST_F(MoxSorvaneFunctions, TOExistsLooksInTheNamedFile)
{
    init();
    const std::vector<Case> cases = {
        {u"MoxSorvane_TOExists(\"People\")", u"1"},
        {u"MoxSorvane_TOExists(\"people\")", u"1"},
        {u"MoxSorvane_TOExists(\" Friends \")", u"1"},
        {u"MoxSorvane_TOExists(\"Nobody\")", u"0"},
        {u"MoxSorvane_TOExists(\"Other.Things\")", u"1"},
        {u"MoxSorvane_TOExists(\"Other.People\")", u"0"},
        {u"MoxSorvane_TOExists(\"\\\"Other\\\".Things\")", u"1"},
        {u"MoxSorvane_TOExists(\".People\")", u"1"},
        // A one-character file part names that file, not the current one.
        {u"MoxSorvane_TOExists(\"A.People\")", u"0"},
        {u"MoxSorvane_TOExists(\"   \")", u"0"},
        {u"MoxSorvane_TOExists(\"\")",
         u"ERROR: TOExists: You must specify the name of the table occurrence to search for('TOName' parameter)."},
        {u"MoxSorvane_TOExists(\"Other.\")",
         u"ERROR: TOExists: You must specify the name of the table occurrence to search for('TOName' parameter)."},
    };
    expectAnswers(cases);
    EXPECT_EQ(call(u"MoxSorvane_TOExists(\"People\")").value.type, moxhost::ValueType::Number);
}

TEST_F(MoxSorvaneFunctions, GetTONamesListsTheFilesOccurrences)
{
    init();
    const std::vector<Case> cases = {
        {u"MoxSorvane_GetTONames", u"People\rFriends"},
        {u"MoxSorvane_GetTONames(\"\")", u"People\rFriends"},
        {u"MoxSorvane_GetTONames(\"   \")", u"People\rFriends"},
        {u"MoxSorvane_GetTONames(\" Other \")", u"Things"},
        {u"MoxSorvane_GetTONames(\"Other\"; \"ignored\")", u"Things"},
    };
    expectAnswers(cases);
    // The whole text names the file; it is not parsed.
    EXPECT_EQ(eval(u"MoxSorvane_GetTONames(\"Other.Things\")"),
              u"ERROR: GetTONames: Error Getting Table List: Error Executing SQL; FileMaker Error: File "
              u"\"Other.Things\" is not open.");
}

// Below interface 52 the names come from the host's TableNames, which answers
// a file it does not have with the empty text: that is no empty file.
TEST_F(MoxSorvaneFunctions, GetTONamesOfAFileThatIsNotOpenFailsOnEveryHost)
{
    const struct {
        int16_t api;
        const char16_t* version;
    } hosts[] = {{51, u"Pro 8.5v1"}, {51, u"Pro 8.0v3"}, {56, u"Server 19.6.3"}};
    for (const auto& h : hosts) {
        SCOPED_TRACE(moxhost::hostUtf8(h.version) + " " + std::to_string(h.api));
        if (!host().pluginLoaded()) {
            std::string error;
            ASSERT_TRUE(host().loadPlugin(MOX_PLUGIN, error)) << error;
        }
        init(h.api, h.version);
        const std::vector<Case> cases = {
            {u"MoxSorvane_GetTONames(\" Nowhere \")",
             u"ERROR: GetTONames: Error Getting Table List: Error Executing SQL; FileMaker Error: File \"Nowhere\" is "
             u"not open."},
            {u"MoxSorvane_GetTONames(\"Other\")", u"Things"},
            {u"MoxSorvane_TOExists(\"Nowhere.Things\")", u"0"},
        };
        expectAnswers(cases);
        host().unloadPlugin();
    }
}

// Interface 51, 52 and 56 with version texts 8.0, 8.5 and 11: only the
// backslashes of EscapeQuotes change; the names of another file are read on
// every host (by SQL where the host has it, else by its design functions).
TEST_F(MoxSorvaneFunctions, AnswersByHostVersion)
{
    struct Row {
        int16_t api;
        const char16_t* version;
        std::u16string escaped;  // EscapeQuotes("a\b'c")
    } rows[] = {
        {51, u"Pro 8.0v3", u"'a\\\\b''c'"}, {51, u"Pro 8.5v1", u"'a\\\\b''c'"},   {51, u"Pro 11.0v1", u"'a\\\\b''c'"},
        {52, u"Pro 8.0v3", u"'a\\b''c'"},   {52, u"Pro 8.5v1", u"'a\\b''c'"},     {52, u"Pro 11.0v1", u"'a\\b''c'"},
        {56, u"Pro 11.0v1", u"'a\\b''c'"},  {56, u"Server 19.6.3", u"'a\\b''c'"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.api) + " " + moxhost::hostUtf8(r.version));
        std::string error;
        if (!host().pluginLoaded()) {
            ASSERT_TRUE(host().loadPlugin(MOX_PLUGIN, error)) << error;
        }
        init(r.api, r.version);
        EXPECT_EQ(eval(u"MoxSorvane_EscapeQuotes(\"a\\\\b'c\")"), r.escaped);
        EXPECT_EQ(eval(u"MoxSorvane_GetTONames"), u"People\rFriends");
        EXPECT_EQ(eval(u"MoxSorvane_GetTONames(\"Other\")"), u"Things");
        EXPECT_EQ(eval(u"MoxSorvane_TOExists(\"Other.Things\")"), u"1");
        EXPECT_EQ(eval(u"MoxSorvane_TOExists(\"Other.People\")"), u"0");
        EXPECT_EQ(eval(u"MoxSorvane_GetFMErrorText(8)"), u"Empty result (8)");
        EXPECT_EQ(eval(u"MoxSorvane_GetAsSQLDate(Date(3; 7; 2024))"), u"2024-03-07");
        host().unloadPlugin();
    }
}

TEST_F(MoxSorvaneFunctions, AHostFailureBeforeTheParametersAnswersTheCatchAllAndNothingStaysBroken)
{
    init();
    host().injectFailure("FM_DataVect_At", 1, 2);
    EXPECT_EQ(eval(u"MoxSorvane_TOExists(\"\")"), u"ERROR: Plug-in Function caught an unhandled exception.");
    host().clearFailures();
    EXPECT_EQ(eval(u"MoxSorvane_TOExists(\"People\")"), u"1");
}

// ---- The README's worked calls, on the sample solution.

struct WorkedCall {
    std::u16string calc;
    std::u16string answer;
};

// Lines of the form: Worked call: `CALC` answers `ANSWER` (¶ in the answer
// stands for a return).
std::vector<WorkedCall> readmeWorkedCalls()
{
    std::ifstream in(fs::path(MOX_README), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<WorkedCall> out;
    const std::regex line("^Worked call: `(.+)` answers `(.*)`\\s*$");
    std::string l;
    while (std::getline(text, l)) {
        std::smatch m;
        if (!std::regex_match(l, m, line))
            continue;
        std::u16string answer;
        for (char16_t c : moxhost::hostUtf16(m[2].str()))
            answer += c == u'\u00B6' ? u'\r' : c;
        out.push_back({moxhost::hostUtf16(m[1].str()), answer});
    }
    return out;
}

TEST_F(MoxSorvaneFunctions, TheReadmesWorkedCallsAnswerAsWritten)
{
    const std::vector<WorkedCall> calls = readmeWorkedCalls();
    ASSERT_FALSE(calls.empty()) << "no worked calls found in " << MOX_README;
    host().closeAllFiles();
    std::u16string error;
    ASSERT_TRUE(host().openSolution(MOX_SAMPLE_SOLUTION, error)) << moxhost::hostUtf8(error);
    session = host().createSession(u"Sample");
    ASSERT_NE(session, 0u);
    init();
    // moxhost sends an idle message after each calculation: a queued schema
    // change is made before the next call.
    for (const WorkedCall& c : calls) {
        EXPECT_EQ(eval(c.calc), c.answer) << moxhost::hostUtf8(c.calc);
        host().sendIdle(0, session);
    }
}

}  // namespace
