// Calculation evaluation against the test host: answers of every type in both
// forms, the argument checks, host errors, host failures passing through, what
// is written to the debug log, and evaluation inside a function the host calls.
#include "EnvEvaluate.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Host.h"
#include "MoxDebug.h"
#include "PluginParameter.h"
#include "../support/HostTextTestSupport.h"
#include "platform/MoxSeams.h"

namespace {

using hosttext::assign;
using hosttext::U;
using hosttext::u16;
using hosttext::utf8;

// The file behind the first session. The expected answers depend on its layout name, as in
// "People/People List", so a change here has to be carried into the cases below.
const char* kSolution = R"(
table "People"
  field "Name" text
occurrence "Friends" of "People"
layout "People List" on "People" fields "Name"
record "People" values 'Ann'
)";

// HG_Value(kind): a host answer of each native type, for the evaluation to
// convert.
fmx::errcode valueCallback(fmx::int16, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    // The argument picks the answer. An unknown kind returns 960, which the host error test uses
    // by asking for "nothing".
    const std::u16string kind = u16(ucstringFromFMXText(parameters.AtAsText(0)));
    fmx::DateTimeAutoPtr dt;
    if (kind == u"date") {
        dt->SetNormalizedDate(5, 1, 1983);
        result.SetAsDate(*dt);
    } else if (kind == u"emptydate") {
        // Clearing with a type gives an answer that is empty but still marked as a date. The tests
        // expect empty text from it and a variable of type none.
        result.Clear(fmx::kDTDate);
    } else if (kind == u"emptytimestamp") {
        result.Clear(fmx::kDTTimeStamp);
    } else if (kind == u"timestamp") {
        dt->SetNormalizedDate(12, 31, 2024);
        dt->SetNormalizedTime(23, 5, 9, 0);
        result.SetAsTimeStamp(*dt);
    } else if (kind == u"bool") {
        result.SetAsBoolean(true);
    } else if (kind == u"container") {
        fmx::TextAutoPtr name;
        assign(*name, u"scan.pdf");
        fmx::QuadCharAutoPtr type('F', 'I', 'L', 'E');
        const char bytes[] = "%PDF";
        // The length is 4 because the array also holds the literal's terminating zero, which is
        // not part of the data.
        fmx::BinaryDataAutoPtr b(*name, *type, 4, bytes);
        result.SetBinaryData(*b, true);
    } else {
        return 960;
    }
    return 0;
}

// HG_Eval(calc): the text form of envEvaluate on the environment the host
// hands the function, its error text when it fails.
fmx::errcode evalCallback(fmx::int16, const fmx::ExprEnv& env, const fmx::DataVect& parameters, fmx::Data& result)
{
    try {
        ucstring text;
        // A failure is handed back as ordinary text and the function still returns 0. The host
        // therefore sees a successful call, and the outer test can read the inner error from the
        // answer.
        const ucstring error = envEvaluate(env, ucstringFromFMXText(parameters.AtAsText(0)), &text, false);
        fmx::TextAutoPtr out;
        ucstringToFMXText(error.empty() ? text : error, out);
        fmx::LocaleAutoPtr locale;
        result.SetAsText(*out, *locale);
        return 0;
    } catch (...) {
        return 1200;
    }
}

// One captured debug line.
struct LoggedLine {
    std::string message;
    int indent;
    std::string source;
};
// Guards gLog. The writer is a plain function without an object, so the captured lines have to
// live at file level where the tests can reach them.
std::mutex gLogMutex;
std::vector<LoggedLine> gLog;
void captureLine(const std::string& source, unsigned int, const std::string& message, std::int8_t indent)
{
    std::lock_guard<std::mutex> lock(gLogMutex);
    gLog.push_back({message, indent, source});
}

// A host with one file and a session on its record 1234567, the two test
// functions registered; debug mode off and nothing injected.
class EnvEvaluateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& h = host();
        // The host is a single shared instance, so the files, sessions and functions below have to
        // start from a known state.
        hosttext::resetHost(h);
        std::u16string error;
        ASSERT_NE(h.addFileFromText(kSolution, u"People", u"/data/People.fmp12", error), 0u)
            << moxhost::hostUtf8(error);
        // This second file is there for the last test, which opens a session on it to tell the two
        // environments apart.
        ASSERT_NE(h.addFileFromText("table \"Things\"\n  field \"What\" text\n", u"Other", u"/data/Other.fmp12", error),
                  0u);
        // This has to be the first session made, because env evaluates on the first one. A session
        // created ahead of it would change what Get(FileName) and Get(RecordID) answer.
        session = h.createSession(u"People");
        ASSERT_NE(session, 0u);
        ASSERT_TRUE(h.setRecord(session, 1234567));
        registerFunction(1, u"HG_Value", &valueCallback);
        registerFunction(2, u"HG_Eval", &evalCallback);
        // Comes last, so that tests which count the recorded evaluations start from zero.
        h.clearRecord();
    }
    void TearDown() override
    {
        // Debug mode goes off before the writer is put back, so no debug line is produced in
        // between. previousWriter is null unless captureDebugLines ran.
        storeDebugMode(DebugModeTypeOff);
        setDebugLineWriter(previousWriter);
        auto& h = host();
        // Cleared before the host calls below, which an injected failure still waiting could
        // otherwise hit.
        h.clearFailures();
        fmx::QuadCharAutoPtr id('H', 'G', 'l', 'u');
        fmx::ExprEnv::UnRegisterExternalFunction(*id, 1);
        fmx::ExprEnv::UnRegisterExternalFunction(*id, 2);
        h.closeAllFiles();
    }

    static moxhost::Host& host() { return moxhost::Host::instance(); }

    // Registers a function that takes exactly one argument. The IDs and the creator code must
    // match the ones TearDown unregisters. A failed check here leaves only this helper, and SetUp
    // carries on, though the test is marked as failed.
    static void registerFunction(fmx::int16 id, std::u16string_view name, fmx::ExtPluginType callback)
    {
        fmx::QuadCharAutoPtr creator('H', 'G', 'l', 'u');
        fmx::TextAutoPtr n, prototype;
        assign(*n, name);
        assign(*prototype, std::u16string(name) + u"(x)");
        ASSERT_EQ(fmx::ExprEnv::RegisterExternalFunction(*creator, id, *n, *prototype, 1, 1, fmx::kMayEvaluateOnServer,
                                                         callback),
                  0);
    }

    void captureDebugLines()
    {
        {
            // The inner block frees the lock before the writer and the mode change. The mutex is
            // not recursive, so a line logged on this thread with the lock held would block in
            // captureLine.
            std::lock_guard<std::mutex> lock(gLogMutex);
            gLog.clear();
        }
        previousWriter = setDebugLineWriter(&captureLine);
        storeDebugMode(DebugModeTypeOn);
    }
    static std::vector<LoggedLine> logged()
    {
        // Returns a copy made under the lock, so the caller can walk it while further lines
        // arrive.
        std::lock_guard<std::mutex> lock(gLogMutex);
        return gLog;
    }

    // A new environment evaluates on the host's first session: the one above.
    std::unique_ptr<fmx::ExprEnvAutoPtr> envHolder = std::make_unique<fmx::ExprEnvAutoPtr>();
    // Points into envHolder and must stay declared after it, since members are initialised in the
    // order of their declaration.
    fmx::ExprEnv* env = envHolder->get();
    uint64_t session = 0;
    DebugLineWriter previousWriter = nullptr;
};

// Both forms put this in front of the host's own error text, so the tests below build their
// expected messages from it.
const char* const kEvaluating = "Error Evaluating; FileMaker Error: ";

TEST_F(EnvEvaluateTest, TheTextFormGivesEachAnswersText)
{
    // The paragraph sign in a calculation comes back as a carriage return, and .25 gains its
    // leading zero. Empty dates and timestamps give empty text, true gives 1, and a container
    // gives its file name.
    const struct {
        const char16_t* calc;
        std::u16string text;
    } cases[] = {
        {u"\"Ann\"", u"Ann"},
        {u"\"line one\u00B6line two\" & \u00B6", u"line one\rline two\r"},
        {u"Get(FileName) & \"/\" & Get(LayoutName)", u"People/People List"},
        // Whole numbers come back as their digits, not in six-digit form.
        {u"Get(RecordID)", u"1234567"},
        {u"1234567", u"1234567"},
        {u"1000000", u"1000000"},
        {u"999999", u"999999"},
        {u"-42", u"-42"},
        {u"12345678901234567", u"12345678901234567"},  // beyond what a double holds exactly
        {u"12.5", u"12.5"},
        {u".25", u"0.25"},
        {u"HG_Value(\"date\")", u"05/01/1983"},
        {u"HG_Value(\"timestamp\")", u"12/31/2024 23:05:09"},
        {u"HG_Value(\"emptydate\")", u""},
        {u"HG_Value(\"emptytimestamp\")", u""},
        {u"HG_Value(\"bool\")", u"1"},
        {u"HG_Value(\"container\")", u"scan.pdf"},
        {u"\"\"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(moxhost::hostUtf8(c.calc));
        // Starting with old text shows that an empty answer really replaces it. Likewise the code
        // starts at -1, so the 0 below must have been written by the call.
        ucstring text = U(u"left over");
        short errorCode = -1;
        EXPECT_EQ(utf8(envEvaluate(*env, U(c.calc), &text, false, &errorCode)), "");
        EXPECT_EQ(u16(text), c.text);
        EXPECT_EQ(errorCode, 0);
    }
}

TEST_F(EnvEvaluateTest, TheVariableFormKeepsTheAnswersType)
{
    // Not every native type has a counterpart: a boolean arrives as an integer and a container as
    // a string. An empty date has no value to keep, so its type is none.
    const struct {
        const char16_t* calc;
        MoxVariableType type;
    } cases[] = {
        {u"\"Ann\"", MoxVariableTypeString},
        {u"Get(RecordID)", MoxVariableTypeInteger},
        {u"HG_Value(\"bool\")", MoxVariableTypeInteger},
        {u"HG_Value(\"date\")", MoxVariableTypeDate},
        {u"HG_Value(\"timestamp\")", MoxVariableTypeTimestamp},
        {u"HG_Value(\"container\")", MoxVariableTypeString},
        {u"HG_Value(\"emptydate\")", MoxVariableTypeNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(moxhost::hostUtf8(c.calc));
        MoxVariable var;
        // The name is set beforehand to show that a successful answer also clears it.
        var.setName(U(u"Old"));
        EXPECT_EQ(utf8(envEvaluate(*env, U(c.calc), &var, false)), "");
        EXPECT_EQ(var.type(), c.type);
        EXPECT_TRUE(var.name().empty());
    }
    MoxVariable id;
    EXPECT_EQ(utf8(envEvaluate(*env, U(u"Get(RecordID)"), &id, false)), "");
    EXPECT_EQ(id.integerValue(), 1234567);
}

TEST_F(EnvEvaluateTest, HostErrorsComeBackAsTextWithTheHostsNumber)
{
    // The number is expected twice, in brackets at the end of the text and through errorCode. For
    // "(1" the whole message is "Error Evaluating; FileMaker Error: Unbalanced parenthesis
    // (1207)".
    const struct {
        const char16_t* calc;
        short number;
        const char* text;
    } cases[] = {
        {u"NoSuchFunction(1)", 1208, "Operator missing, function not found or \"(\" not expected (1208)"},
        {u"\"open", 1206, "Text constant must end with a quotation mark (1206)"},
        {u"(1", 1207, "Unbalanced parenthesis (1207)"},
        {u"HG_Value(\"nothing\")", 960, "Parameter is invalid (960)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(moxhost::hostUtf8(c.calc));
        // Filled with an old name and value, because a host error must leave the variable empty
        // instead of keeping an earlier answer.
        MoxVariable var;
        var.setName(U(u"Old"));
        var.setStringValue(U(u"old"));
        short errorCode = 0;
        EXPECT_EQ(utf8(envEvaluate(*env, U(c.calc), &var, false, &errorCode)), std::string(kEvaluating) + c.text);
        EXPECT_EQ(errorCode, c.number);
        EXPECT_EQ(var.type(), MoxVariableTypeNone);
        EXPECT_TRUE(var.name().empty());
        EXPECT_TRUE(var.stringValue().empty());

        ucstring text = U(u"left over");
        // Set back to 0 so that the text form has to deliver the number itself and cannot pass on
        // what the variable form left.
        errorCode = 0;
        EXPECT_EQ(utf8(envEvaluate(*env, U(c.calc), &text, false, &errorCode)), std::string(kEvaluating) + c.text);
        EXPECT_EQ(errorCode, c.number);
        EXPECT_TRUE(text.empty());
    }

    // Blanks are a calculation: the host decides, and it refuses.
    ucstring text;
    short errorCode = 0;
    const std::string error = utf8(envEvaluate(*env, U(u"   "), &text, false, &errorCode));
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix. Which error the host picks for blanks is left open.
    EXPECT_EQ(error.rfind(kEvaluating, 0), 0u) << error;
    EXPECT_NE(errorCode, 0);
    // Four calculations in two forms and the blank one make 2 * 4 + 1 = 9 evaluations. This shows
    // that each call reaches the host once, including the failing ones and the text form, which
    // goes through the variable form.
    EXPECT_EQ(host().record().size(), 2 * std::size(cases) + 1);
}

TEST_F(EnvEvaluateTest, MissingArgumentsAreRefusedBeforeTheHostIsAsked)
{
    MoxVariable var;
    var.setName(U(u"Kept"));
    // An arbitrary marker. It must still be 77 at the end, because a refused call does not write
    // the error code.
    short errorCode = 77;
    EXPECT_EQ(utf8(envEvaluate(*env, ucstring(), &var, false, &errorCode)), "You must specify a Calculation.");
    EXPECT_EQ(utf8(var.name()), "Kept");  // untouched
    // With both arguments missing, the variable form complains about the calculation first.
    EXPECT_EQ(utf8(envEvaluate(*env, ucstring(), static_cast<MoxVariable*>(nullptr), false, &errorCode)),
              "You must specify a Calculation.");
    EXPECT_EQ(utf8(envEvaluate(*env, U(u"1"), static_cast<MoxVariable*>(nullptr), false, &errorCode)),
              "Output Variable is NULL.");

    // Unlike the variable above, the output string is emptied even when the call is refused.
    ucstring text = U(u"left over");
    EXPECT_EQ(utf8(envEvaluate(*env, ucstring(), &text, false, &errorCode)), "You must specify a Calculation.");
    EXPECT_TRUE(text.empty());
    // Here the order is the other way round: with both missing, the text form reports the output
    // string first.
    EXPECT_EQ(utf8(envEvaluate(*env, ucstring(), static_cast<ucstring*>(nullptr), false, &errorCode)),
              "Output String is NULL.");
    EXPECT_EQ(errorCode, 77);
    // An empty record proves that none of the refused calls got as far as the host.
    EXPECT_TRUE(host().record().empty());
}

TEST_F(EnvEvaluateTest, HostFailuresPassThroughAndLeaveNothingBehind)
{
    // Code 1 has to surface as std::bad_alloc and code 2 as another std::exception. The functions
    // cover different stages of one call: building the text and data objects, evaluating, and
    // reading the answer as text.
    const struct {
        const char* function;
        int code;
    } cases[] = {
        {"FM_ExprEnv_Evaluate", 1},  {"FM_ExprEnv_Evaluate", 2}, {"FM_Text_Constructor1", 1},
        {"FM_Data_Constructor1", 2}, {"FM_Data_GetAsText", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " code " + std::to_string(c.code));
        // Removes what the previous case injected, so that only this case's failure can act.
        host().clearFailures();
        host().injectFailure(c.function, 1, c.code);
        ucstring text;
        bool badAlloc = false, other = false;
        // std::bad_alloc derives from std::exception, so it has to be caught first or the two
        // kinds could not be told apart.
        try {
            (void)envEvaluate(*env, U(u"\"Ann\""), &text, false);  // only whether it throws matters
        } catch (const std::bad_alloc&) {
            badAlloc = true;
        } catch (const std::exception&) {
            other = true;
        }
        EXPECT_EQ(badAlloc, c.code == 1);
        EXPECT_EQ(other, c.code == 2);
        EXPECT_TRUE(text.empty());
    }
    // The same calculation must now succeed, which shows that the earlier exceptions did not
    // damage the environment.
    host().clearFailures();
    ucstring text;
    EXPECT_EQ(utf8(envEvaluate(*env, U(u"\"Ann\""), &text, false)), "");
    EXPECT_EQ(utf8(text), "Ann");
}

TEST_F(EnvEvaluateTest, TheDebugLogShowsBothScopesAndTheFirst100Units)
{
    captureDebugLines();
    // The calculation is 152 units long, a quote, 150 letters and a quote, and so well over the
    // 100 that are logged.
    std::u16string longCalc = u"\"";
    longCalc += std::u16string(150, u'x');
    longCalc += u"\"";
    ucstring text;
    EXPECT_EQ(utf8(envEvaluate(*env, U(longCalc), &text, false)), "");
    EXPECT_EQ(text.size(), 150u);
    EXPECT_EQ(host().record().back().text, longCalc);  // the host got all of it

    const std::vector<LoggedLine> lines = logged();
    // The six lines are the two scopes being entered, the calculation, the return from the host
    // and the two scopes being left. The text form calls the variable form, so its scope is the
    // outer one, and the indents of 1 and -1 cancel out.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_NE(lines[0].message.find("envEvaluate (ucstring result)"), std::string::npos);
    EXPECT_EQ(lines[0].indent, 1);
    EXPECT_NE(lines[1].message.find("envEvaluate (MoxVariable result)"), std::string::npos);
    EXPECT_EQ(lines[1].indent, 1);
    // The opening quote counts as the first unit, which leaves 99 letters to make 100. The end of
    // the message is compared, so a longer excerpt would fail while the text in front stays free.
    const std::string logged100 = "Evaluate (first 100 chars): \"" + std::string(99, 'x');
    ASSERT_GE(lines[2].message.size(), logged100.size());
    EXPECT_EQ(lines[2].message.substr(lines[2].message.size() - logged100.size()), logged100);
    EXPECT_NE(lines[3].message.find("Returned from FileMaker."), std::string::npos);
    EXPECT_EQ(lines[4].indent, -1);
    EXPECT_EQ(lines[5].indent, -1);
    // The SQL layer's source, as every other of its scopes names it.
    for (const LoggedLine& line : lines)
        EXPECT_EQ(line.source, "_Common/FMPlugin/Plugin_SQL") << line.message;
}

TEST_F(EnvEvaluateTest, AnErrorIsLoggedByBothFormsAndSkipDebugWritesNothing)
{
    captureDebugLines();
    ucstring text;
    const std::string error = utf8(envEvaluate(*env, U(u"NoSuchFunction(1)"), &text, false));
    // The error passes through both forms and each logs it, hence two lines that contain the same
    // text.
    int errorLines = 0;
    for (const LoggedLine& line : logged())
        if (line.message.find(error) != std::string::npos)
            ++errorLines;
    EXPECT_EQ(errorLines, 2);

    {
        // Emptied so that the final check sees only lines written by the calls with skipDebug set.
        std::lock_guard<std::mutex> lock(gLogMutex);
        gLog.clear();
    }
    // The three calls below cover a host error, a success and a refused argument, so the early
    // exits are checked for silence too.
    MoxVariable var;
    // Only the log matters here, not the answers.
    (void)envEvaluate(*env, U(u"NoSuchFunction(1)"), &text, true);
    (void)envEvaluate(*env, U(u"\"Ann\""), &var, true);
    (void)envEvaluate(*env, ucstring(), &text, true);
    EXPECT_TRUE(logged().empty());
}

TEST_F(EnvEvaluateTest, InsideAFunctionItEvaluatesInTheCallersEnvironment)
{
    // A second session on another file. The fixture's env stays on the first one, so an answer of
    // "Other" can only come from the environment that the host passes to the function.
    const uint64_t other = host().createSession(u"Other");
    ASSERT_NE(other, 0u);
    // After the C++ escapes are resolved, the first inner calculation is Get(FileName) & "#" &
    // Get(RecordID). The last case fails inside but is still expected with error 0, because
    // evalCallback returns the error text as its answer.
    const struct {
        uint64_t session;
        const char16_t* calc;
        const char16_t* text;
    } cases[] = {
        {session, u"HG_Eval(\"Get(FileName) & \\\"#\\\" & Get(RecordID)\")", u"People#1234567"},
        {other, u"HG_Eval(\"Get(FileName)\")", u"Other"},
        {other, u"HG_Eval(\"(1\")", u"Error Evaluating; FileMaker Error: Unbalanced parenthesis (1207)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(moxhost::hostUtf8(c.calc));
        const moxhost::HostAnswer answer = host().evaluate(c.session, c.calc);
        EXPECT_EQ(answer.error, 0) << moxhost::hostUtf8(answer.errorText);
        EXPECT_EQ(moxhost::hostValueDisplayText(answer.value), c.text);
    }
}

}  // namespace
