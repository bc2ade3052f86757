// A small plug-in for the host's end-to-end tests: it answers the messages a
// server-side host sends, registers a few functions under the creator ID
// "MxTs" and removes them at shutdown. Each function exercises one part of
// the host interface from the plug-in's side.
#include "fmx/fmx.h"

#include <atomic>
#include <string>

namespace {

// Points at the call structure of the message being handled. FMExternCallProc sets it first on
// each call, so CurrentEnv and Script can reach the host's callbacks through it.
fmx::FMX_ExternCallPtr gCall = nullptr;
// Set to zero by init, raised by one for each idle message and read back through Idles.
std::atomic<int> gIdleCount{0};

std::u16string textOf(const fmx::Text& t)
{
    // The string is made as long as the text before the copy, because GetUnicode writes straight
    // into its storage.
    std::u16string s(t.GetSize(), u'\0');
    if (!s.empty())
        t.GetUnicode(s.data(), 0, static_cast<fmx::uint32>(s.size()));
    return s;
}

void setText(fmx::Data& result, const std::u16string& s)
{
    // The text and the locale are temporary objects that end with this function; SetAsText gets
    // both by reference.
    fmx::TextAutoPtr t;
    t->AssignUnicodeWithLength(s.data(), static_cast<fmx::uint32>(s.size()));
    fmx::LocaleAutoPtr locale;
    result.SetAsText(*t, *locale);
}

// Widens each byte to one UTF-16 unit, which is right only for plain ASCII. The callers pass
// digits and a slash.
std::u16string ascii(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// Every callback catches everything: nothing may escape into the host.
template <class F>
fmx::errcode guard(fmx::Data& result, F&& body)
{
    // A failure becomes the function's text result and the return value stays 0, so a test reads
    // the failure in the result. The bad_alloc handler has to stand before the catch-all, which
    // would otherwise take it as well.
    try {
        body();
    } catch (const std::bad_alloc&) {
        setText(result, u"caught bad_alloc");
    } catch (...) {
        setText(result, u"caught exception");
    }
    return 0;
}

fmx::errcode Echo(fmx::int16, const fmx::ExprEnv&, const fmx::DataVect& p, fmx::Data& r)
{
    return guard(r, [&] { r.Assign(p.At(0)); });
}

fmx::errcode Add(fmx::int16, const fmx::ExprEnv&, const fmx::DataVect& p, fmx::Data& r)
{
    return guard(r, [&] {
        fmx::FixPtAutoPtr sum(0, 16);
        // The adding is done in double; only the finished total is turned into the host's
        // fixed-point number.
        double total = 0;
        for (fmx::uint32 i = 0; i < p.Size(); ++i)
            total += p.AtAsNumber(i).AsFloat();
        sum->AssignDouble(total);
        r.SetAsNumber(*sum);
    });
}

fmx::errcode Sql(fmx::int16, const fmx::ExprEnv& env, const fmx::DataVect& p, fmx::Data& r)
{
    return guard(r, [&] {
        // With a single argument this text is passed on just as constructed, naming no file.
        fmx::TextAutoPtr file;
        if (p.Size() > 1)
            file->SetText(p.AtAsText(1));
        fmx::DataVectAutoPtr params;
        fmx::DataAutoPtr out;
        // Columns are joined with commas and rows with carriage returns. On failure the same out
        // object supplies the text after the code, in the form "ERROR 5: text" for a code of 5.
        fmx::errcode err = env.ExecuteFileSQLTextResult(p.AtAsText(0), *file, *params, *out, u',', u'\r');
        if (err != 0)
            setText(r, u"ERROR " + ascii(std::to_string(err)) + u": " + textOf(out->GetAsText()));
        else
            r.Assign(*out);
    });
}

fmx::errcode Eval(fmx::int16, const fmx::ExprEnv& env, const fmx::DataVect& p, fmx::Data& r)
{
    return guard(r, [&] {
        fmx::DataAutoPtr out;
        // Unlike Sql, a failure here gives the code alone, without any text from the result.
        fmx::errcode err = env.Evaluate(p.AtAsText(0), *out);
        if (err != 0)
            setText(r, u"ERROR " + ascii(std::to_string(err)));
        else
            r.Assign(*out);
    });
}

fmx::errcode Session(fmx::int16, const fmx::ExprEnv& env, const fmx::DataVect&, fmx::Data& r)
{
    // Gives the two numbers as "session/file", so session 3 and file 1 read "3/1".
    return guard(r, [&] { setText(r, ascii(std::to_string(env.SessionID()) + "/" + std::to_string(env.FileID()))); });
}

// Asks the host for its current environment, as the idle handler and the
// database location do, and evaluates Get(FileName) there.
fmx::errcode CurrentEnv(fmx::int16, const fmx::ExprEnv&, const fmx::DataVect&, fmx::Data& r)
{
    return guard(r, [&] {
        // Starts as an environment of the plug-in's own, which the host's callback then sets to
        // the current one.
        fmx::ExprEnvAutoPtr env;
        fmx::errcode err = gCall->cCurrentEnv(env.get());
        if (err != 0) {
            setText(r, u"no current environment");
            // Leaves the lambda only; guard still returns 0 and the text set above is the result.
            return;
        }
        fmx::TextAutoPtr calc;
        // 13 is the byte length of "Get(FileName)" and has to change together with the text.
        calc->AssignUTF8("Get(FileName)", 13);
        fmx::DataAutoPtr out;
        env->Evaluate(*calc, *out);
        setText(r, ascii(std::to_string(env->SessionID())) + u":" + textOf(out->GetAsText()));
    });
}

// Reads past the end of its parameters: the host reports code 2, which the
// interface raises as an exception.
fmx::errcode PastEnd(fmx::int16, const fmx::ExprEnv&, const fmx::DataVect& p, fmx::Data& r)
{
    // With two arguments this asks for index 7, with none for index 5. The exception ends in
    // guard, so the caller sees "caught exception".
    return guard(r, [&] { r.Assign(p.At(p.Size() + 5)); });
}

fmx::errcode Idles(fmx::int16, const fmx::ExprEnv&, const fmx::DataVect&, fmx::Data& r)
{
    return guard(r, [&] {
        fmx::FixPtAutoPtr n(gIdleCount.load(), 16);
        r.SetAsNumber(*n);
    });
}

fmx::errcode Script(fmx::int16, const fmx::ExprEnv&, const fmx::DataVect& p, fmx::Data& r)
{
    return guard(r, [&] {
        // The third argument is optional. The pointer leads into the host's own parameter list, so
        // it is good only during this call.
        const fmx::Data* param = p.Size() > 2 ? &p.At(2) : nullptr;
        // The host's answer is not turned into an error: it becomes the numeric result, for the
        // test to compare.
        fmx::errcode err = gCall->cStartScript(&p.AtAsText(0), &p.AtAsText(1), 0, param);
        fmx::FixPtAutoPtr n(err, 16);
        r.SetAsNumber(*n);
    });
}

// One row of the table that registration and removal both walk. A maxArgs of -1 sets no upper
// limit.
struct Entry {
    fmx::int16 id;
    const char* name;
    fmx::int16 minArgs, maxArgs;
    fmx::ExtPluginType callback;
};

// Each id has to be unique within the creator ID, since unregisterAll names a function by that
// pair alone.
const Entry kFunctions[] = {
    {1, "MoxTest_Echo", 1, 1, &Echo},        {2, "MoxTest_Add", 1, -1, &Add},
    {3, "MoxTest_SQL", 1, 2, &Sql},          {4, "MoxTest_Eval", 1, 1, &Eval},
    {5, "MoxTest_Session", 0, 0, &Session},  {6, "MoxTest_CurrentEnv", 0, 0, &CurrentEnv},
    {7, "MoxTest_PastEnd", 0, -1, &PastEnd}, {8, "MoxTest_Idles", 0, 0, &Idles},
    {9, "MoxTest_Script", 2, 3, &Script},
};

// Stops at the first function the host refuses and returns its code, which init turns into a
// refusal to start.
fmx::errcode registerAll(fmx::int16 apiVersion)
{
    fmx::QuadCharAutoPtr creator('M', 'x', 'T', 's');
    for (const auto& f : kFunctions) {
        fmx::TextAutoPtr name, prototype, description;
        std::string n = f.name;
        name->AssignUTF8(n.data(), static_cast<fmx::uint32>(n.size()));
        // The prototype is the bare name, so it shows no parameters even for functions that take
        // some.
        prototype->AssignUTF8(n.data(), static_cast<fmx::uint32>(n.size()));
        std::string d = "Test function " + n;
        description->AssignUTF8(d.data(), static_cast<fmx::uint32>(d.size()));
        fmx::uint32 flags = fmx::kMayEvaluateOnServer | fmx::kDisplayInAllDialogs;
        // From version 56 on the extended call is used, which also takes the description; older
        // hosts get the call without it.
        fmx::errcode err =
            apiVersion >= 56 ? fmx::ExprEnv::RegisterExternalFunctionEx(*creator, f.id, *name, *prototype, *description,
                                                                        f.minArgs, f.maxArgs, flags, f.callback)
                             : fmx::ExprEnv::RegisterExternalFunction(*creator, f.id, *name, *prototype, f.minArgs,
                                                                      f.maxArgs, flags, f.callback);
        if (err != 0)
            return err;
    }
    return 0;
}

void unregisterAll()
{
    fmx::QuadCharAutoPtr creator('M', 'x', 'T', 's');
    // Creator and ids must match those used in registerAll.
    for (const auto& f : kFunctions)
        fmx::ExprEnv::UnRegisterExternalFunction(*creator, f.id);
}

// Answers the start-up message: -1 for an interface version outside 50 to 255, -2 for a refused
// application kind or a failed registration, otherwise 56. Nothing is registered before both
// checks have passed.
fmx::fmxptrtype init(fmx::int16 apiVersion, fmx::uchar appKind)
{
    if (apiVersion < 50 || apiVersion > 255)
        return -1;
    if (appKind <= fmx::kAppRuntime)
        return -2;
    gIdleCount = 0;
    return registerAll(apiVersion) == 0 ? 56 : -2;
}

void getString(fmx::uchar id, fmx::uint32 size, fmx::unichar16* buffer)
{
    std::u16string s = id == fmx::kStrName ? u"Mox Test Plug-in" : id == fmx::kStrOptions ? u"MxTs1nnYYnn" : u"";
    // A longer text is cut to the room given: with a size of 3, "Mox Test Plug-in" arrives as
    // "Mox".
    if (s.size() > size)
        s.resize(size);
    for (size_t i = 0; i < s.size(); ++i)
        buffer[i] = s[i];
}

}  // namespace

// The entry point the host calls for every message. The result field works both ways: Init writes
// its answer there, while GetString finds the address of the buffer to fill in it.
extern "C" FMX_PLUGIN_EXPORT void FMExternCallProc(fmx::FMX_ExternCallPtr call)
{
    gCall = call;
    try {
        switch (call->whichCall) {
        case fmx::kFMXT_Init: call->result = init(call->extnVersion, call->parm1); break;
        case fmx::kFMXT_Idle: ++gIdleCount; break;
        case fmx::kFMXT_Shutdown: unregisterAll(); break;
        case fmx::kFMXT_GetString:
            getString(call->parm1, static_cast<fmx::uint32>(call->parm3),
                      reinterpret_cast<fmx::unichar16*>(call->result));
            break;
        default: break;
        }
    } catch (...) {
        // Only Init reports a failure through the result.
        if (call->whichCall == fmx::kFMXT_Init)
            call->result = -2;
    }
}
