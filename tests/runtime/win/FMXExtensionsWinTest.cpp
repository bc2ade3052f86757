// The Windows form's own exports of the nine newer host functions: what each
// answers unbound, which are bound at which interface version, and that bound
// they reach the host (session IDs are real).
#include "win/FMXExtensions_win.h"

#include <gtest/gtest.h>

#include <string>

#include "Host.h"
#include "HostConstants.h"
#include "PluginParameter.h"
#include "fmx/fmx.h"

namespace {

ucstring U(std::u16string_view s)
{
    return ucstring(s.begin(), s.end());
}

// RT_Session(x): the session and file IDs the callback's environment reports
// through the exports.
fmx::errcode sessionCallback(fmx::int16, const fmx::ExprEnv& env, const fmx::DataVect&, fmx::Data& result)
{
    // An exception becomes the error code 1200 here instead of leaving the callback.
    try {
        std::string text = std::to_string(env.SessionID()) + "/" + std::to_string(env.FileID());
        fmx::TextAutoPtr out;
        out->AssignUTF8(text.data(), static_cast<fmx::uint32>(text.size()));
        fmx::LocaleAutoPtr locale;
        result.SetAsText(*out, *locale);
        return 0;
    } catch (...) {
        return 1200;
    }
}

// Prepares a host with one open file, one session on it and RT_Session registered, then unbinds
// the exports. A test thus starts unbound and chooses its own interface version before it loads
// them.
class FMXExtensionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& h = moxhost::Host::instance();
        // The host is one shared instance, so what an earlier user left open is dropped first.
        h.unloadPlugin();
        h.closeAllFiles();
        std::u16string error;
        fileId = h.addFileFromText("table \"T\"\n  field \"F\" text\n", u"People", u"/data/People.fmp12", error);
        ASSERT_NE(fileId, 0u);
        session = h.createSession(u"People");
        fmx::QuadCharAutoPtr creator('R', 'T', 'p', 't');
        fmx::TextAutoPtr name, prototype;
        // The length is given by hand and has to match the text: 10 units here and 13 for the
        // prototype.
        name->AssignUnicodeWithLength(u"RT_Session", 10);
        prototype->AssignUnicodeWithLength(u"RT_Session(x)", 13);
        ASSERT_EQ(fmx::ExprEnv::RegisterExternalFunction(*creator, 1, *name, *prototype, 1, 1,
                                                         fmx::kMayEvaluateOnServer, &sessionCallback),
                  0);
        resetFMXAPIExtensions();
    }
    void TearDown() override
    {
        resetFMXAPIExtensions();
        // Version 0 binds nothing, so a later load without constants of its own stays unbound.
        setFMHostConstants(0, 0, ucstring());
        moxhost::Host::instance().closeAllFiles();
    }
    std::u16string sessionAnswer()
    {
        // Evaluates on the session made in SetUp. The callback joins both IDs with a slash, so the
        // unbound answer is "0/0".
        auto a = moxhost::Host::instance().evaluate(session, u"RT_Session(1)");
        EXPECT_EQ(a.error, 0);
        return moxhost::hostValueDisplayText(a.value);
    }
    std::uint64_t fileId = 0, session = 0;
};

TEST_F(FMXExtensionsTest, BindsByInterfaceVersion)
{
    // The steps lie at 55, where six functions are bound, and at 56, where all nine are. Version
    // 54 still binds none, and 60 adds nothing over 56.
    struct Case {
        short apiVersion;
        int bound;
    } cases[] = {{0, 0}, {50, 0}, {52, 0}, {54, 0}, {55, 6}, {56, 9}, {60, 9}};
    for (const auto& c : cases) {
        // A bound set survives a change of version, as the next test shows, so it has to be
        // dropped before each case is counted.
        resetFMXAPIExtensions();
        setFMHostConstants(c.apiVersion, 3, U(u"Server 19.6.3"));
        loadFMXAPIExtensions();
        EXPECT_EQ(boundFMXAPIExtensionCount(), c.bound) << c.apiVersion;
    }
}

TEST_F(FMXExtensionsTest, BoundOnceSessionIDsAreTheHostsOwn)
{
    setFMHostConstants(56, 3, U(u"Server 19.6.3"));
    // Nothing is loaded yet. Setting the version alone does not bind, and both IDs answer 0.
    EXPECT_EQ(sessionAnswer(), u"0/0");
    loadFMXAPIExtensions();
    // Built in the callback's own format, session first and file second, from the IDs that the
    // host handed out in SetUp.
    const std::u16string wanted = moxhost::hostUtf16(std::to_string(session) + "/" + std::to_string(fileId));
    EXPECT_EQ(sessionAnswer(), wanted);
    // Binding again, even after the version changed, changes nothing.
    setFMHostConstants(50, 3, U(u"Server 19.6.3"));
    loadFMXAPIExtensions();
    EXPECT_EQ(boundFMXAPIExtensionCount(), 9);
    EXPECT_EQ(sessionAnswer(), wanted);
}

// Unbound: the first, fifth, sixth, eighth and ninth answer 0 (or nothing),
// the other four the host error 1223; none reports a failure.
TEST_F(FMXExtensionsTest, UnboundFunctionsAnswerNotAvailable)
{
    // SetUp left the functions unbound and nothing here loads them, so the calls below get the
    // fallback answers.
    fmx::TextAutoPtr text;
    fmx::QuadCharAutoPtr type('F', 'I', 'L', 'E');
    fmx::DataAutoPtr data;
    fmx::ExprEnvAutoPtr env;
    fmx::uint32 context = 0;
    // The calls below fill the rows by index, so the order of the table and the order of the calls
    // must stay the same. Each row has its own exception record, which ties a reported failure to
    // one function.
    struct Case {
        const char* name;
        long long answer;
        long long wanted;
        fmx::_fmxcpt x;
    } cases[] = {
        {"Constructor4", 0, 0, {}},  {"AddBegin", 0, 1223, {}}, {"AddAppend", 0, 1223, {}},
        {"AddFinish", 0, 1223, {}},  {"FontID", 0, 0, {}},      {"FontInfo", 0, 0, {}},
        {"RegisterEx", 0, 1223, {}}, {"SessionID", 0, 0, {}},   {"FileID", 0, 0, {}},
    };
    // The pointer is turned into a number so that a null result compares equal to the 0 in the
    // table.
    cases[0].answer = reinterpret_cast<long long>(FM_BinaryData_Constructor4(*text, 0, nullptr, cases[0].x));
    cases[1].answer = FM_BinaryData_AddBegin(nullptr, *type, &context, cases[1].x);
    cases[2].answer = FM_BinaryData_AddAppend(nullptr, 0, 0, nullptr, cases[2].x);
    cases[3].answer = FM_BinaryData_AddFinish(nullptr, 0, cases[3].x);
    cases[4].answer = FM_Data_GetPostscriptFontID(data.get(), *text, cases[4].x);
    cases[5].answer = FM_Data_GetPostscriptFontInfo(data.get(), 1, *text, cases[5].x);
    cases[6].answer =
        FM_ExprEnv_RegisterExternalFunctionEx(*type, 1, *text, *text, *text, 0, 0, 0, nullptr, cases[6].x);
    cases[7].answer = static_cast<long long>(FM_ExprEnv_SessionID(env.get(), cases[7].x));
    cases[8].answer = static_cast<long long>(FM_ExprEnv_FileID(env.get(), cases[8].x));
    for (const auto& c : cases) {
        EXPECT_EQ(c.answer, c.wanted) << c.name;
        EXPECT_EQ(c.x.code, 0) << c.name;
    }
}

}  // namespace
