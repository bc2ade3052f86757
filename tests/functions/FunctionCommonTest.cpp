// The part every calculation function shares: the frame's outcomes as the
// host sees them, "FileName.TOName" texts, the separators, the positional
// readers and the defaults of the current layout and record, the field-value
// lines and the guarded row set.
#include "Function__Common.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "RowVectWrapper.h"
#include "RuntimeCoreHost.h"
#include "platform/MoxDebug.h"
#include "platform/MoxSeams.h"

using namespace rtcore;

namespace {

// The expectations are written as u"" literals, so results are converted to the same type before
// they are compared.
std::u16string u16(const ucstring& s)
{
    return std::u16string(s.begin(), s.end());
}
ucstring ucOf(const std::u16string& s)
{
    return ucstring(s.begin(), s.end());
}

// ---- parseTOName

TEST(ParseTOName, SplitsEveryShapeOfText)
{
    // toName and fileName are the two texts expected after the call. Only the first dot outside a
    // closed pair of quotes splits, so "Sales.My.TO" gives "Sales" and "My.TO". A quote without
    // its partner is ordinary text in "\"Sales.Contacts".
    struct Case {
        std::u16string input, toName, fileName;
    } cases[] = {
        {u"Contacts", u"Contacts", u""},
        {u"  Sales  .  Contacts  ", u"Contacts", u"Sales"},
        {u"Sales.", u"", u"Sales"},
        {u".Contacts", u"Contacts", u""},
        // A one-character file part is a file part.
        {u"A.Contacts", u"Contacts", u"A"},
        {u"AB.Contacts", u"Contacts", u"AB"},
        {u"Sales.My.TO", u"My.TO", u"Sales"},
        {u"\"My.File\".Contacts", u"Contacts", u"My.File"},
        {u"'My.File'.Contacts", u"Contacts", u"My.File"},
        {u"\"My.TO\"", u"My.TO", u""},
        {u"Sales.\"My.TO\"", u"My.TO", u"Sales"},
        {u"Sales.'My.TO'", u"My.TO", u"Sales"},
        {u"\"My File\"x.Contacts", u"Contacts", u"My Filex"},
        {u"\"AB\"xy.Contacts", u"Contacts", u"ABxy"},
        {u"\"Sales.Contacts", u"Contacts", u"\"Sales"},
        {u"Sales.'TO\"", u"'TO\"", u"Sales"},
        {u"Sales.\"", u"", u"Sales"},
        {u"\"\".Contacts", u"Contacts", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(moxhost::hostUtf8(c.input));
        // toName is both the input and one of the results. fileName starts as "before", so the
        // rows that expect an empty file name also show that the old text is cleared.
        ucstring toName = ucOf(c.input), fileName = ucOf(u"before");
        parseTOName(&toName, &fileName);
        EXPECT_EQ(u16(toName), c.toName);
        EXPECT_EQ(u16(fileName), c.fileName);
    }
}

TEST(ParseTOName, ABlankTextLeavesBothAsTheyWereAndNullsAreRefused)
{
    for (const std::u16string blank : {u"", u"   ", u"\t\r\n"}) {
        ucstring toName = ucOf(blank), fileName = ucOf(u"kept");
        parseTOName(&toName, &fileName);
        // The blanks are still there: a text with nothing in it is not even trimmed.
        EXPECT_EQ(u16(toName), blank);
        EXPECT_EQ(u16(fileName), u"kept");
    }
    ucstring toName = ucOf(u"A.B");
    // With either pointer null the call returns without touching the other text. The second call
    // passes the same string as the file name, so one comparison covers both.
    parseTOName(&toName, nullptr);
    parseTOName(nullptr, &toName);
    EXPECT_EQ(u16(toName), u"A.B");
}

// One call of the debug line writer, without its last argument.
struct LoggedLine {
    std::string source;
    unsigned int line;
    std::string message;
};
std::mutex gLinesMutex;
// keepLine() has no state of its own, so the lines gather here across tests. A test that reads
// them has to clear them first.
std::vector<LoggedLine> gLines;
void keepLine(const std::string& source, unsigned int line, const std::string& message, std::int8_t)
{
    std::lock_guard<std::mutex> guard(gLinesMutex);
    gLines.push_back({source, line, message});
}
// A log that fails on every line, for showing that the frame's answer does not depend on it.
void throwingLine(const std::string&, unsigned int, const std::string&, std::int8_t)
{
    throw std::runtime_error("the log is gone");
}

TEST(ParseTOName, WritesItsTwoDebugLinesWhileLogging)
{
    gLines.clear();
    // The writer is put in place before logging starts, and logging stops before the old writer
    // returns, so none of this test's lines go to the old one.
    const DebugLineWriter previous = setDebugLineWriter(&keepLine);
    storeDebugMode(DebugModeTypeOn);
    ucstring toName = ucOf(u" Sales.Contacts "), fileName;
    parseTOName(&toName, &fileName);
    storeDebugMode(DebugModeTypeOff);
    setDebugLineWriter(previous);
    // An ASSERT, because the lines below index into the list and must not run on a shorter one.
    ASSERT_EQ(gLines.size(), 2u);
    EXPECT_EQ(gLines[0].source, "functions/Function__Common");
    EXPECT_EQ(gLines[0].line, 36u);
    // The input had a blank at each end; the logged text shows that it is trimmed before this line
    // is written.
    EXPECT_EQ(gLines[0].message, "parseTOName: Parsing: Sales.Contacts");
    EXPECT_EQ(gLines[1].line, 93u);
    EXPECT_EQ(gLines[1].message, "parseTOName: DBName: Sales; TOName: Contacts");
}

// ---- Separators

TEST(Separators, OneUnitGoesAsItselfSeveralThroughTheirPlaceholder)
{
    // field chooses between fieldSeparator() and recordSeparator(). text is the separator in full,
    // passed is the single unit handed on in its place, and marked says that passed is a
    // placeholder to be replaced later. An empty text gives the default, a comma for fields and a
    // carriage return for records.
    struct Case {
        std::u16string given;
        bool field;
        std::u16string text;
        char16_t passed;
        bool marked;
    } cases[] = {
        {u"", true, u",", u',', false},
        {u"", false, u"\r", u'\r', false},
        {u",", true, u",", u',', false},
        {u" ", true, u" ", u' ', false},
        {u"  ", true, u"  ", 0xE700, true},
        {u"||", false, u"||", 0xE701, true},
        {u"\r\n", false, u"\r\n", 0xE701, true},
        {u"\uE700", true, u"\uE700", 0xE700, false},
        {u"\uE701", false, u"\uE701", 0xE701, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(moxhost::hostUtf8(c.given) + (c.field ? " field" : " record"));
        // Two blanks come back as text "  ", passed 0xE700 and marked. A lone U+E700 has the same
        // passed unit but is not marked, so marked is what tells the two apart.
        const Separator s = c.field ? fieldSeparator(ucOf(c.given)) : recordSeparator(ucOf(c.given));
        EXPECT_EQ(u16(s.text), c.text);
        EXPECT_EQ(s.passed, c.passed);
        EXPECT_EQ(s.marked, c.marked);
    }
}

TEST(Separators, MarkedOnesAreWrittenBackIntoEveryLine)
{
    // The row holds both placeholders, so each case shows which of them is replaced and which is
    // left. With "||" and an empty record separator, the default carriage return is not marked and
    // U+E701 stays in the text.
    const std::u16string row = u"a\uE700b\uE701c\uE700d";
    struct Case {
        std::u16string field, record, expected;
    } cases[] = {
        {u"  ", u"\r\n", u"a  b\r\nc  d"},
        {u"||", u"", u"a||b\uE701c||d"},
        {u",", u"\r\n", u"a\uE700b\r\nc\uE700d"},
        // A lone placeholder given as the separator itself replaces nothing.
        {u"\uE700", u"\uE701", row},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(moxhost::hostUtf8(c.field) + "/" + moxhost::hostUtf8(c.record));
        // Two equal lines, to show that the replacing does not stop after the first.
        ucstringlist lines = {ucOf(row), ucOf(row)};
        replaceSeparatorPlaceholders(&lines, fieldSeparator(ucOf(c.field)), recordSeparator(ucOf(c.record)));
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(u16(lines[0]), c.expected);
        EXPECT_EQ(u16(lines[1]), c.expected);
    }
}

// ---- Through the frame: FNT_Probe(...) runs the body the test picks.

std::function<void(PluginFunctionCall&)> gBody;
// This one function is registered for every test. The inner lambda looks up gBody when the call
// runs, so a test changes the behaviour by assigning gBody, and has to do so before it evaluates
// FNT_Probe.
fmx::errcode probeCallback(fmx::int16, const fmx::ExprEnv& environment, const fmx::DataVect& inParams,
                           fmx::Data& outResult)
{
    return functionCallbackFrame("FNT_Probe", __LINE__, environment, inParams, outResult,
                                 [](PluginFunctionCall& call) { gBody(call); });
}

// "Stock" is a second occurrence of the table "Items", but the only layout stands on the
// occurrence "Items". That lets a test tell a match on the occurrence from a match on the table
// beneath it.
const char* const kShop = R"(
table "Items"
  field "Name" text
occurrence "Stock" of "Items"
layout "Item List" on "Items" fields "Name"
record "Items" values 'lamp'
record "Items" values 'desk'
)";

// Opens the Shop file in a session and registers FNT_Probe for each test. Tests set gBody,
// evaluate a calculation through call() and compare the text that comes back.
class ProbeTest : public HostStoreFixture {
protected:
    void SetUp() override
    {
        HostStoreFixture::SetUp();
        std::u16string error;
        ASSERT_NE(host().addFileFromText(kShop, u"Shop", u"/data/Shop.fmp12", error), 0u) << moxhost::hostUtf8(error);
        shop = host().createSession(u"Shop");
        // The second record is made current, so a default that follows the current record answers
        // 2 and cannot be mistaken for the first record.
        ASSERT_TRUE(host().setRecord(shop, 2));
        fmx::QuadCharAutoPtr creator('F', 'N', 'T', 'p');
        fmx::TextAutoPtr name, prototype;
        assign(*name, u"FNT_Probe");
        assign(*prototype, u"FNT_Probe(...)");
        // The 0 and -1 allow any number of parameters. The tests need this to leave parameters out
        // and to pass up to four.
        ASSERT_EQ(fmx::ExprEnv::RegisterExternalFunction(*creator, 1, *name, *prototype, 0, -1,
                                                         fmx::kMayEvaluateOnServer, &probeCallback),
                  0);
    }
    void TearDown() override
    {
        fmx::QuadCharAutoPtr creator('F', 'N', 'T', 'p');
        fmx::ExprEnv::UnRegisterExternalFunction(*creator, 1);
        // Drops the body, which may hold references to variables of a test that has ended.
        gBody = nullptr;
        HostStoreFixture::TearDown();
    }
    moxhost::HostAnswer answer(const std::u16string& calc, std::uint64_t onSession = 0)
    {
        const moxhost::HostAnswer a = host().evaluate(onSession ? onSession : shop, calc);
        // A failing plug-in function still answers with text, so the evaluation itself must report
        // no error even where the test expects an "ERROR:" text.
        EXPECT_EQ(a.error, 0) << moxhost::hostUtf8(a.errorText);
        return a;
    }
    // The answer as display text. A session of 0 stands for the Shop session.
    std::u16string call(const std::u16string& calc, std::uint64_t onSession = 0)
    {
        return moxhost::hostValueDisplayText(answer(calc, onSession).value);
    }
    std::uint64_t shop = 0;
};

TEST_F(ProbeTest, TheFramesOutcomes)
{
    const std::u16string unhandled = u"ERROR: Plug-in Function caught an unhandled exception.";
    // body is what the function does, writer is the log in use when logging is set, and expected
    // is the whole text the host receives. An error beats a result whether it was set before or
    // after it, and an exception discards a result already set: "half" does not appear.
    struct Case {
        const char* label;
        std::function<void(PluginFunctionCall&)> body;
        bool logging;
        DebugLineWriter writer;
        std::u16string expected;
    } cases[] = {
        {"gate fails", [](PluginFunctionCall& c) { c.setError("This function requires FileMaker 11 or later."); },
         false, nullptr, u"ERROR: FNT_Probe: This function requires FileMaker 11 or later."},
        {"check fails, and wins over a result set after it",
         [](PluginFunctionCall& c) {
             c.setError("You must specify the name ('Name' parameter).");
             c.result.setStringValue(ucOf(u"late"));
         },
         false, nullptr, u"ERROR: FNT_Probe: You must specify the name ('Name' parameter)."},
        {"check fails, and wins over a list set before it",
         [](PluginFunctionCall& c) {
             c.result.setListValue({ucOf(u"a"), ucOf(u"b")});
             c.setError("Bad.");
         },
         false, nullptr, u"ERROR: FNT_Probe: Bad."},
        {"body throws after setting its result",
         [](PluginFunctionCall& c) {
             c.result.setStringValue(ucOf(u"half"));
             throw std::runtime_error("boom");
         },
         false, nullptr, unhandled},
        {"no result", [](PluginFunctionCall&) {}, false, nullptr, u"ERROR: Plugin Function did not set a result."},
        // A log that fails loses only its lines, never the answer.
        {"logging throws", [](PluginFunctionCall& c) { c.result.setStringValue(ucOf(u"fine")); }, true, &throwingLine,
         u"fine"},
        {"logging throws and the body throws", [](PluginFunctionCall&) { throw std::bad_alloc(); }, true, &throwingLine,
         unhandled},
        {"logging works", [](PluginFunctionCall& c) { c.result.setStringValue(ucOf(u"fine")); }, true, &keepLine,
         u"fine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        gBody = c.body;
        DebugLineWriter previous = nullptr;
        // Logging is on for this case alone and is switched off again before the checks, so a case
        // cannot affect the next one.
        if (c.logging) {
            previous = setDebugLineWriter(c.writer);
            storeDebugMode(DebugModeTypeOn);
        }
        const moxhost::HostAnswer a = answer(u"FNT_Probe(1)");
        if (c.logging) {
            storeDebugMode(DebugModeTypeOff);
            setDebugLineWriter(previous);
        }
        EXPECT_EQ(a.value.type, moxhost::ValueType::Text);
        EXPECT_EQ(moxhost::hostValueDisplayText(a.value), c.expected);
    }

    // Begin fails: nothing of the body runs, whatever it would check.
    bool ran = false;
    // Replaces the table's last body with one that records whether it ran. The capture by
    // reference holds because ran outlives the call below.
    gBody = [&](PluginFunctionCall&) { ran = true; };
    pluginVariablesReset();
    // Without the configuration the frame cannot get its lock, and that error comes back in place
    // of anything the body would answer.
    pluginConfigShutdown();
    EXPECT_EQ(call(u"FNT_Probe()"),
              u"ERROR: FNT_Probe: Could not get Plugin Config Lock: Plugin Config Lock not created.");
    EXPECT_FALSE(ran);
    // Creates the configuration again, so that it exists when this test ends.
    pluginConfigInit(56, 3, uc("Server 19.6.3"));
}

TEST_F(ProbeTest, TheDebugScopeNamesTheFunctionsSource)
{
    // Other tests leave their lines in the list, so it is emptied before the two calls, one that
    // answers and one that throws.
    gLines.clear();
    gBody = [](PluginFunctionCall& c) { c.result.setStringValue(ucOf(u"answered")); };
    const DebugLineWriter previous = setDebugLineWriter(&keepLine);
    storeDebugMode(DebugModeTypeOn);
    EXPECT_EQ(call(u"FNT_Probe()"), u"answered");
    gBody = [](PluginFunctionCall&) { throw std::runtime_error("boom"); };
    EXPECT_EQ(call(u"FNT_Probe()"), u"ERROR: Plug-in Function caught an unhandled exception.");
    storeDebugMode(DebugModeTypeOff);
    setDebugLineWriter(previous);
    // Taken only after the last call: keepLine() locks the same mutex, and a line written while
    // this thread held it would block.
    std::lock_guard<std::mutex> guard(gLinesMutex);
    std::vector<std::string> messages;
    for (const LoggedLine& l : gLines)
        if (l.source == "functions/Function_FNT_Probe")
            messages.push_back(l.message);
    // Compares the end only, so a message may have other text in front of the answer.
    auto endsWith = [&](const std::string& tail) {
        return std::find_if(messages.begin(), messages.end(), [&](const std::string& m) {
                   return m.size() >= tail.size() && m.compare(m.size() - tail.size(), tail.size(), tail) == 0;
               }) != messages.end();
    };
    EXPECT_TRUE(endsWith("answered"));
    EXPECT_NE(std::find(messages.begin(), messages.end(), "ERROR: Plug-in Function caught an unhandled exception."),
              messages.end());
    EXPECT_NE(std::find_if(messages.begin(), messages.end(),
                           [](const std::string& m) { return m.rfind("FNT_ProbeFunctionCallback", 0) == 0; }),
              messages.end());
}

TEST_F(ProbeTest, PositionalReadersTellMissingFromEmpty)
{
    gBody = [](PluginFunctionCall& c) {
        std::u16string out;
        // Reads three positions however many were given, so a call with two parameters also shows
        // what a missing one looks like.
        for (std::uint64_t i = 0; i < 3; ++i) {
            const std::optional<ucstring> t = textParameter(c, i);
            const std::optional<bool> b = booleanParameter(c, i);
            const std::optional<std::int64_t> n = integerParameter(c, i);
            ucstringlist lines;
            const bool listed = listParameter(c, i, &lines);
            // Each position writes its text in brackets, then T or F, the integer and the number
            // of lines. "missing" and the dashes stand for a reader that found no parameter.
            out += !t ? u"missing" : u"[" + u16(*t) + u"]";
            out += b ? (*b ? u" T" : u" F") : u" -";
            out += n ? u" " + moxhost::hostUtf16(std::to_string(*n)) : u" -";
            out += listed ? u" " + moxhost::hostUtf16(std::to_string(lines.size())) : u" -";
            out += u";";
        }
        c.result.setStringValue(ucOf(out));
    };
    // An empty text is present: it reads as [], false, 0 and no lines, where the third position
    // gives no value at all. "yes" is true although its integer is 0.
    EXPECT_EQ(call(u"FNT_Probe(\"\"; \"yes\")"), u"[] F 0 0;[yes] T 0 1;missing - - -;");
    // The ¶ of the calculation arrives as a carriage return and makes two lines. 2.9 keeps its
    // text but is cut to the integer 2.
    EXPECT_EQ(call(u"FNT_Probe(17; \"a¶b\"; 2.9)"), u"[17] T 17 1;[a\rb] F 0 2;[2.9] T 2 1;");
}

// Probe of the defaults: toName|fileName|layoutTableName|skipDefault|record|recordSkip.
void defaultsBody(PluginFunctionCall& c)
{
    TableOccurrenceArgument table;
    // The positions are 0 for the table occurrence, 1 for the record ID, 2 for skipping the table
    // check and 3 for skipping the record check. Each read also sets the default that its skip
    // parameter falls back on.
    const bool named = readTableOccurrence(c, 0, true, &table);
    const bool skip = readSkipCheck(c, 2, table.skipCheckDefault);
    std::u16string out = (named ? u"" : u"no name ") + u16(table.toName) + u"|" + u16(table.fileName) + u"|" +
                         u16(table.layoutTableName) + u"|" + (skip ? u"skip" : u"check");
    // The record is read against the table occurrence, so without a name the text ends after four
    // columns.
    if (named) {
        RecordIDArgument record;
        const bool found = readRecordID(c, 1, table, &record);
        const bool recordSkip = readSkipCheck(c, 3, record.skipCheckDefault);
        out += u"|" + (found ? moxhost::hostUtf16(std::to_string(record.recordID)) : std::u16string(u"no record")) +
               u"|" + (recordSkip ? u"skip" : u"check");
    }
    c.result.setStringValue(ucOf(out));
}

TEST_F(ProbeTest, TheLayoutAndRecordDefaults)
{
    gBody = defaultsBody;
    // With no name given, the layout's occurrence and the current record 2 are used and both
    // checks are skipped. A skip parameter that is present but empty overrides that, as the third
    // row shows. "items" matches the layout's "Items" despite its case and so keeps the current
    // record, while "Stock" has no default record though it shows the same table.
    struct Case {
        const char16_t* calc;
        std::u16string expected;
    } cases[] = {
        {u"FNT_Probe", u"Items|||skip|2|skip"},
        {u"FNT_Probe(\"\")", u"Items|||skip|2|skip"},
        {u"FNT_Probe(\"\"; 0; \"\"; \"\")", u"Items|||check|2|check"},
        {u"FNT_Probe(\"\"; 1; 0)", u"Items|||check|1|check"},
        {u"FNT_Probe(\"items\"; -5)", u"items|||check|2|skip"},
        {u"FNT_Probe(\"Stock\")", u"Stock|||check|no record|check"},
        {u"FNT_Probe(\"Stock\"; 7; \"yes\"; \"yes\")", u"Stock|||skip|7|skip"},
        // Another file's table occurrence needs its record named.
        {u"FNT_Probe(\"Shop.Items\")", u"Items|Shop||check|no record|check"},
        {u"FNT_Probe(\"A.Items\")", u"Items|A||check|no record|check"},
        {u"FNT_Probe(\".Items\")", u"Items|||check|2|skip"},
        // A record ID beyond 32 bits names no record, not the one its low bits name.
        {u"FNT_Probe(\"Stock\"; 4294967297)", u"Stock|||check|no record|check"},
        {u"FNT_Probe(\"Stock\"; 2147483647)", u"Stock|||check|2147483647|check"},
        // Nor does it fall back on the current record: it asked for one.
        {u"FNT_Probe(\"items\"; 4294967297)", u"items|||check|no record|check"},
        {u"FNT_Probe(\"items\"; -4294967297)", u"items|||check|2|skip"},
        {u"FNT_Probe(\"Shop.\")", u"no name |Shop||check"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(moxhost::hostUtf8(c.calc));
        std::u16string expected = c.expected;
        // The layout's table occurrence is asked every time.
        const size_t second = expected.find(u'|', expected.find(u'|') + 1);
        // The rows leave the third column blank and it is filled in here. "Items|||skip|2|skip"
        // has its second bar at index 6, so the insert at 7 gives "Items||Items|skip|2|skip".
        expected.insert(second + 1, u"Items");
        EXPECT_EQ(call(c.calc), expected);
    }
}

TEST_F(ProbeTest, NoLayoutMeansNoDefault)
{
    gBody = defaultsBody;
    // The People file of the fixture has no layout: Get(LayoutTableName) is empty.
    EXPECT_EQ(call(u"FNT_Probe", sessionA), u"no name |||check");
    // A name is enough for the table part, but with no layout to match it there is no current
    // record to fall back on.
    EXPECT_EQ(call(u"FNT_Probe(\"T\")", sessionA), u"T|||check|no record|check");
}

TEST_F(ProbeTest, FieldValueLines)
{
    gBody = [](PluginFunctionCall& c) {
        MoxVariableArray items;
        bool present = false;
        // The answer is an error text, empty when all went well. The name passed in appears only
        // in that text, and present is reported apart from it.
        const ucstring error = readFieldValueLines(c, 0, "FieldValues", &items, &present);
        std::u16string out = present ? u"present" : u"absent";
        if (!error.empty())
            out += u" " + u16(error);
        // Written out after an error too, which shows what had been read before the line that
        // failed.
        for (const MoxVariable& v : items)
            out += u" " + u16(v.name()) + u"=" + u16(v.variableAsString());
        c.result.setStringValue(ucOf(out));
    };
    // An empty parameter counts as absent. A <CR> inside a value becomes a carriage return, so a
    // value can hold a line break though line breaks separate the entries. Names are compared
    // without regard to case: "name" after "Name" is a duplicate, and the first entry stays in the
    // list.
    struct Case {
        const char16_t* calc;
        std::u16string expected;
    } cases[] = {
        {u"FNT_Probe", u"absent"},
        {u"FNT_Probe(\"\")", u"absent"},
        {u"FNT_Probe(\"Name=lamp¶Count=3\")", u"present Name=lamp Count=3"},
        {u"FNT_Probe(\"Note=a<CR>b\")", u"present Note=a\rb"},
        {u"FNT_Probe(\"Name=a¶name=b\")",
         u"present There was an error parsing the FieldValues parameter: Duplicate Variable Name: name Name=a"},
        {u"FNT_Probe(\"N$ame=a\")",
         u"present There was an error parsing the FieldValues parameter: Invalid Variable Name: N$ame; Variable "
         u"Names cannot contain the following: \",',$,{,},;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(moxhost::hostUtf8(c.calc));
        EXPECT_EQ(call(c.calc), c.expected);
    }
}

TEST_F(ProbeTest, TheRowSetIsMadeUnderAGuard)
{
    gBody = [](PluginFunctionCall& c) {
        GuardedRowSet rows;
        const ucstring error = rows.create();
        // A "?" would mean that create() reported no error but left no row set, or one that
        // already had rows.
        c.result.setStringValue(error.empty() ? ucOf(rows.rows() != nullptr && rows.rows()->IsEmpty() ? u"empty" : u"?")
                                              : error);
    };
    EXPECT_EQ(call(u"FNT_Probe"), u"empty");
    // Both failure codes must end in the same error text, not in an exception that reaches the
    // frame. Clearing the failure keeps it out of the next round.
    for (int code : {1, 2}) {
        host().injectFailure("FM_RowVect_Constructor1", 1, code);
        EXPECT_EQ(call(u"FNT_Probe"), u"Could not allocate memory for row vector data.");
        host().clearFailures();
    }
}

// A keep lets the session's earlier rows go before its run, so the two sets
// are never held at once: the run sees none, a run that fails leaves an
// empty set (not the earlier rows), and a good run holds its own.
TEST_F(ProbeTest, AKeepLetsTheEarlierRowsGoBeforeItRuns)
{
    gBody = [](PluginFunctionCall& c) {
        fmx::DataVectAutoPtr none;
        // The run that succeeds: it reads the names of all items into the row set it is given, and
        // answers an empty text when there is no error.
        auto select = [&](RowVectWrapper& rows) {
            return sqlExecuteSQL(c.environment, ucstring(), ucOf(u"SELECT Name FROM Items"), *none, &rows);
        };
        // Says what the session holds at this moment: no set, a set without rows, or rows. It is
        // also called from inside a run and takes the record data's lock there, so a keep that
        // held that lock while running would block.
        auto held = [&]() -> std::u16string {
            const std::unique_lock<std::mutex> lock = c.pluginVars->lockRecordData();
            const RowVectWrapper* rows = c.pluginVars->recordData.get();
            if (rows == nullptr)
                return u"none";
            return rows->rowVect->IsEmpty() ? u"empty" : u"rows";
        };
        std::u16string seen;
        ucstring error = keepRecordData(c, select);
        seen += held();
        // A run that fails without touching its rows. What it sees on entry shows that the earlier
        // set is already gone, and the look after it shows an empty set in its place.
        error += keepRecordData(c, [&](RowVectWrapper&) -> ucstring {
            seen += u"/" + held();
            return ucOf(u"failed");
        });
        seen += u"/" + held();
        // Puts rows back, so that the last keep again has an earlier set to let go.
        error += keepRecordData(c, select);
        error += keepRecordData(c, [&](RowVectWrapper& rows) {
            seen += u"/" + held();
            return select(rows);
        });
        seen += u"/" + held();
        c.result.setStringValue(ucOf(seen) + ucOf(u" ") + error);
    };
    // In order: rows after the first keep, none inside the failing run, empty after it, none
    // inside the last run, rows after that. The error texts are joined, so the lone "failed" shows
    // that the three good keeps reported nothing.
    EXPECT_EQ(call(u"FNT_Probe"), u"rows/none/empty/none/rows failed");
}

}  // namespace
