// moxhost: the console host. Loads a plug-in, initialises it as a server-side
// host would, opens a solution, evaluates calculations (from -e, a script
// file, or line by line from a terminal) and prints each result, sends idle
// messages between them and shutdown at the end. `moxhost --help` (help()
// below) describes every option, directive and exit status.
#include "Host.h"
#include "System.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

using moxhost::Host;
using moxhost::hostUtf16;
using moxhost::hostUtf8;
namespace cli = moxhost::cli;
namespace fs = std::filesystem;

namespace {

// The one answer to sendInit that run() accepts; any other unloads the plug-in and ends with
// status 1.
constexpr int64_t kPluginAccepted = 56;
constexpr uint8_t kIdleUser = 0;

// What parse() read. An empty optional means the option was not given, so run() falls back to a
// default or leaves the host's switch as it was.
struct Options {
    std::optional<std::string> plugin;
    // Wins over plugin when both are given, since run() tests it first.
    bool noPlugin = false;
    std::optional<std::string> solution;
    std::optional<std::string> file;
    std::optional<std::string> hostVersion;
    std::optional<int> apiVersion;
    std::optional<int> appKind;
    // One list for both kinds, so that -e and -s run in the order they were written.
    std::vector<std::pair<char, std::string>> commands;  // 'e' calculation, 's' SQL
    std::optional<std::string> script;
};

const char* kUsage = "usage: moxhost [--plugin PATH | --no-plugin] [--solution DIR|FILE] [--file NAME]\n"
                     "               [--host-version TEXT] [--api-version N] [--app-kind N]\n"
                     "               [-e CALC]... [-s SQL]... [SCRIPT]\n"
                     "       moxhost --help   (every option, directive and exit status)\n";

// The defaults named here are those of the code below and of Host.h's switches.
std::string help()
{
    // Stays empty unless the build defines the folder, the same condition under which
    // defaultPlugin searches there.
    std::string build;
#ifdef MOXHOST_BUILD_BIN
    build = std::string("                         then ") + MOXHOST_BUILD_BIN + " (the build's own output)\n";
#endif
    // MOXHOST_DEFAULT_SOLUTION stands between string literals further down and is joined to them
    // at compile time, so it must be a string literal itself.
    return std::string("usage: moxhost [OPTION]... [SCRIPT]\n"
                       "\n"
                       "A test host over SQLite. Opens a solution, loads a plug-in and initialises it as a\n"
                       "server would, then evaluates calculations and prints each answer: first those of\n"
                       "-e and -s in their order (answers only), then the lines of SCRIPT (each shown as\n"
                       "\"> line\" before its answer), or, with neither, lines read from standard input (with\n"
                       "a \"moxhost> \" prompt on a terminal). An idle message follows each calculation and\n"
                       "statement, so a schema change a plug-in queues is made before the next line; the\n"
                       "plug-in gets its shutdown messages at the end.\n"
                       "\n"
                       "Options:\n"
                       "  --plugin PATH          the plug-in: a bundle folder NAME.fmplugin (macOS form) or a\n"
                       "                         module file NAME.fmx64 (Windows form). Default: the first of\n"
                       "                         Mox_Sorvane.fmplugin, Mox_Sorvane_WIN.fmx64 found in\n"
                       "                         <program folder>/Extensions, then <program folder>/../Extensions,\n") +
           build +
           "                         (none found: the host runs alone, with a note)\n"
           "  --no-plugin            run the host alone\n"
           "  --solution DIR|FILE    a folder of solution files (*.mxsolution, one hosted file\n"
           "                         each, named after the file, opened in name order) or one\n"
           "                         such file. Default: " MOXHOST_DEFAULT_SOLUTION "\n"
           "  --file NAME            the file the session starts on, on its first layout and that\n"
           "                         layout's first record. Default: Sample with the default\n"
           "                         solution, else the solution's first file\n"
           "  --host-version TEXT    the host's version text. Default: \"Server 19.6.3\"\n"
           "  --api-version N        the plug-in interface version, -32768 to 32767. Default: 56\n"
           "  --app-kind N           the application kind, 0 to 255. Default: 3\n"
           "                           0 Developer, 1 Pro, 2 Runtime: client applications\n"
           "                           3 Server, 4 Web Publishing, 5 Mobile, 6 xDBC, 7 Server\n"
           "                           scripting, 8 Data API: server-side hosts\n"
           "                           (any other number is passed on as given)\n"
           "  -e CALC                evaluate a calculation (may be given again)\n"
           "  -s SQL                 run a statement through the host's own SQL and print its\n"
           "                         rows, tab-separated (may be given again)\n"
           "  -h, --help             this text\n"
           "\n"
           "In SCRIPT and at the prompt each line is a calculation (\"MoxSorvane_Version\",\n"
           "\"1 + 2\"), except:\n"
           "  .sql STATEMENT         run the statement through the host's own SQL\n"
           "  .layout NAME           go to the layout NAME and its first record\n"
           "  .record ID             go to record ID of the current layout's table occurrence\n"
           "                         (a record that does not exist there is refused)\n"
           "  .file NAME             go to the open file NAME, its first layout and record\n"
           "  .functions             list the functions the plug-in registered, with their\n"
           "                         least and greatest argument counts (\"(1..)\": no greatest)\n"
           "  .functions help        the same, each with its registered prototype (which holds\n"
           "                         its help) and description\n"
           "  .ifdef NAME CALC       evaluate CALC only when a function NAME is registered\n"
           "  # ...                  a comment; blank lines are skipped\n"
           ".layout, .record and .file answer where the session then stands; a refused\n"
           "directive prints \"? \" and the reason, a calculation or statement that fails\n"
           "\"? error N: \" and the host's text. A return inside an answer prints as a line end.\n"
           "\n"
           "Exit status:\n"
           "  0  everything ran\n"
           "  1  the plug-in, the solution, the file or the script cannot be loaded or read,\n"
           "     the plug-in refused to load, or an unexpected error stopped the host\n"
           "  2  a wrong command line\n"
           "  3  a calculation, statement or directive failed (the others still ran)\n";
}

// The u8string tells the path that its bytes are UTF-8. From a plain std::string, Windows would
// read them in the system's narrow encoding.
fs::path pathOf(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}
std::string utf8Of(const fs::path& p)
{
    auto s = p.u8string();
    return std::string(s.begin(), s.end());
}

// stoi throws when there are no digits or the number does not fit an int, and both become false.
// It stops quietly at other text, so the count of characters used is compared: "12x" uses 2 of 3
// and is refused, though out already holds 12.
bool parseInt(const std::string& s, int& out)
{
    try {
        size_t used = 0;
        out = std::stoi(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

// No result has two meanings, told apart by error: empty when help was asked for, filled when the
// command line is wrong. A repeated option replaces its earlier value, except that -e and -s add
// up and a second script is refused.
std::optional<Options> parse(const std::vector<std::string>& args, std::string& error)
{
    Options o;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like and moves i past it, so "-e -1" evaluates
        // -1 and does not complain of an unknown option.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--plugin") {
            if (!value(v))
                return std::nullopt;
            o.plugin = v;
        } else if (a == "--no-plugin")
            o.noPlugin = true;
        else if (a == "--solution") {
            if (!value(v))
                return std::nullopt;
            o.solution = v;
        } else if (a == "--file") {
            if (!value(v))
                return std::nullopt;
            o.file = v;
        } else if (a == "--host-version") {
            if (!value(v))
                return std::nullopt;
            o.hostVersion = v;
        } else if (a == "--api-version" || a == "--app-kind") {
            // The host passes these as a 16-bit and an 8-bit value; a wider
            // number would arrive cut short, as a different switch.
            int n = 0;
            bool api = a == "--api-version";
            if (!value(v))
                return std::nullopt;
            // Checked before run() narrows the number: 70000 would become 4464 in 16 bits, and 256
            // would become 0 in 8.
            if (!parseInt(v, n) || n < (api ? -32768 : 0) || n > (api ? 32767 : 255)) {
                error = a + " needs a number from " + (api ? "-32768 to 32767" : "0 to 255") + ", not \"" + v + "\"";
                return std::nullopt;
            }
            (api ? o.apiVersion : o.appKind) = n;
        } else if (a == "-e" || a == "-s") {
            if (!value(v))
                return std::nullopt;
            // The option's own letter is the tag that run() looks at later.
            o.commands.emplace_back(a[1], v);
        } else if (a == "-h" || a == "--help") {
            error.clear();
            return std::nullopt;
        } else if (!a.empty() && a[0] == '-') {
            // A lone "-" ends here too and does not stand for standard input. An empty argument
            // goes on and is taken as the script's name.
            error = "unknown option " + a;
            return std::nullopt;
        } else if (!o.script)
            o.script = a;
        else {
            error = "only one script file may be given";
            return std::nullopt;
        }
    }
    return o;
}

// The plug-in next to the host: its Extensions folder (beside the program,
// or one level up when the program sits in a bin folder), then the build's
// own output folder.
std::optional<std::string> defaultPlugin(const fs::path& exeDir)
{
    // The folder counts before the form: either module in the first folder is chosen over both in
    // the next.
    std::vector<fs::path> folders = {exeDir / "Extensions", exeDir.parent_path() / "Extensions"};
#ifdef MOXHOST_BUILD_BIN
    folders.push_back(pathOf(MOXHOST_BUILD_BIN));
#endif
    for (const auto& folder : folders) {
        // With an error code, a folder or file that cannot be examined counts as absent and the
        // search goes on; the plain calls would throw.
        std::error_code ec;
        if (!fs::is_directory(folder, ec))
            continue;
        for (const char* name : {"Mox_Sorvane.fmplugin", "Mox_Sorvane_WIN.fmx64"}) {
            fs::path p = folder / name;
            if (fs::exists(p, ec))
                return utf8Of(p);
        }
    }
    return std::nullopt;
}

// Takes its own copy because it changes the returns in place before the text is converted.
std::string display(std::u16string text)
{
    for (auto& c : text)
        if (c == u'\r')
            c = u'\n';
    return hostUtf8(text);
}

// Function names as the host compares them: ASCII letters without regard to case.
bool namesEqual(std::u16string_view a, std::u16string_view b)
{
    // Equal lengths are also what allows b[i] in the loop below. ABC matches abc, but É does not
    // match é.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = static_cast<char16_t>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// Also takes off the CR that getline leaves on lines ending in CR LF. Text of blanks alone gives
// an empty string.
std::string trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Runs one calculation, statement or directive at a time in one session and prints its answer to
// standard output. line() sorts a line out and hands it to calculation(), sql() or a private
// helper, while run() calls the first two directly for -e and -s. A failure is printed and
// remembered, and the work goes on; failed_ is never reset, so a later success does not hide it
// from the exit status.
class Runner {
public:
    Runner(Host& host, uint64_t session, bool withPlugin) : host_(host), session_(session), withPlugin_(withPlugin) {}

    bool failed() const { return failed_; }
    // Scripts show each line before its result.
    void setEcho(bool on) { echo_ = on; }

    void calculation(const std::string& text)
    {
        auto a = host_.evaluate(session_, hostUtf16(text));
        if (a.error != 0) {
            failed_ = true;
            cli::writeOut("? error " + std::to_string(a.error) + ": " + hostUtf8(a.errorText) + "\n");
        } else {
            cli::writeOut(display(moxhost::hostValueDisplayText(a.value)) + "\n");
        }
        // Sent after a failure too, and once the answer is printed, so whatever the plug-in does
        // in its idle time comes before the next line.
        idle();
    }

    void sql(const std::string& text)
    {
        moxhost::HostRows rows;
        auto a = host_.executeSQL(session_, hostUtf16(text), u"", rows);
        if (a.error != 0) {
            // Rows that may have arrived before the error are not printed.
            failed_ = true;
            cli::writeOut("? error " + std::to_string(a.error) + ": " + hostUtf8(a.errorText) + "\n");
        } else {
            for (const auto& row : rows) {
                std::string line;
                for (size_t c = 0; c < row.size(); ++c) {
                    // The tab goes before each column but the first, so a line has no tab added at
                    // its end.
                    if (c)
                        line += "\t";
                    line += display(moxhost::hostValueText(row[c]));
                }
                cli::writeOut(line + "\n");
            }
            // A statement that succeeds without rows still gets an answer line, so the output
            // shows that it ran.
            if (rows.empty())
                cli::writeOut("(no rows)\n");
        }
        idle();
    }

    // One line of a script or of the prompt. In a script every line that does
    // something is shown first, directives as calculations are.
    void line(const std::string& raw)
    {
        std::string l = trim(raw);
        // Skipped lines are not echoed and send no idle message.
        if (l.empty() || l[0] == '#')
            return;
        // Handled before the echo, so that a line whose function is missing leaves no trace in the
        // output; ifdef() shows the calculation itself. A bare ".ifdef" has lost its trailing
        // blank to trim, does not match here and ends as an unknown command.
        if (l.rfind(".ifdef ", 0) == 0)
            return ifdef(trim(l.substr(7)));
        if (echo_)
            cli::writeOut("> " + l + "\n");
        // Without a space find gives npos, so the whole line is the word and rest is empty. Only a
        // space separates the two; a tab would stay part of the word.
        std::string word = l.substr(0, l.find(' '));
        std::string rest = trim(l.substr(word.size()));
        // Directives that need an argument match only when one is there. ".sql" alone falls
        // through to the unknown command below.
        if (word == ".sql" && !rest.empty())
            return sql(rest);
        if (word == ".layout" && !rest.empty()) {
            if (!host_.setLayout(session_, hostUtf16(rest)))
                return fail("no such layout");
            return where();
        }
        if (word == ".record" && !rest.empty()) {
            int id = 0;
            if (!parseInt(rest, id))
                return fail("not a record ID");
            // Asked first so that an ID which does not exist never reaches setRecord.
            if (!host_.recordExists(session_, id))
                return fail("no record " + rest + " in the table occurrence " + current("Get(LayoutTableName)"));
            host_.setRecord(session_, id);
            return where();
        }
        if (word == ".file" && !rest.empty()) {
            if (!host_.setCurrentFile(session_, hostUtf16(rest)))
                return fail("no such file is open");
            return where();
        }
        // Anything but nothing or exactly "help" behind the word falls through and is refused.
        if (word == ".functions" && (rest.empty() || rest == "help"))
            return functions(rest == "help");
        // The known directives have returned by now. A calculation that begins with a point lands
        // here as well: write 0.5 + 1, not .5 + 1. With -e the text skips this test.
        if (l[0] == '.')
            return fail("unknown command " + l);
        calculation(l);
    }

private:
    // Unlike a failed calculation, a refused directive sends no idle message.
    void fail(const std::string& why)
    {
        failed_ = true;
        cli::writeOut("? " + why + "\n");
    }

    // What the host answers for one of its own Get() calculations.
    std::string current(const char* calc)
    {
        // Goes to the host directly and not through calculation(), which would print the answer,
        // count an error as a failure and send an idle message.
        return display(moxhost::hostValueDisplayText(host_.evaluate(session_, hostUtf16(calc)).value));
    }

    // Where the session stands: the answer of a directive that moves it.
    void where()
    {
        std::string text = current("Get(FileName)");
        std::string layout = current("Get(LayoutName)");
        // Without a layout there is no table occurrence or record to name, so neither is asked
        // for.
        if (layout.empty()) {
            text += ", no layout";
        } else {
            std::string record = current("Get(RecordID)");
            // A record ID of 0 is shown as no record. A full answer reads like "Sample, layout
            // List on Items, record 3".
            text += ", layout " + layout + " on " + current("Get(LayoutTableName)") +
                    (record == "0" ? std::string(", no record") : ", record " + record);
        }
        cli::writeOut(text + "\n");
    }

    void ifdef(const std::string& rest)
    {
        // For "Abs2 Abs2(1)" the name is Abs2 and the calculation Abs2(1). Without a space the
        // whole text is the name.
        size_t space = rest.find(' ');
        std::u16string name = hostUtf16(rest.substr(0, space));
        // When no name matches, nothing is printed and nothing counts as failed, so one script can
        // serve hosts with and without the function.
        for (const auto& f : host_.registeredFunctions())
            if (namesEqual(f.name, name)) {
                // substr throws when it starts beyond the end, as npos would, so a missing space
                // is turned into the end of the text and gives an empty calculation.
                std::string calc = trim(rest.substr(space == std::string::npos ? rest.size() : space));
                if (echo_)
                    cli::writeOut("> " + calc + "\n");
                // Leaving at the first match keeps the calculation from running twice if a name is
                // registered twice.
                return calculation(calc);
            }
    }

    // Each registered function with its argument counts; with help, also its
    // prototype (which carries the help) and its description as registered,
    // indented.
    void functions(bool withHelp)
    {
        // The Windows form breaks its lines with CR LF, the macOS form with CR.
        auto indented = [](const std::u16string& text) {
            std::string out = "    ";
            // Scanning bytes works because CR and LF never occur inside a longer UTF-8 sequence.
            const std::string utf8 = hostUtf8(text);
            for (size_t i = 0; i < utf8.size(); ++i) {
                // The CR of a pair is dropped and its LF makes the break, so CR LF, CR and LF each
                // start one new indented line.
                if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')
                    continue;
                out += utf8[i] == '\r' || utf8[i] == '\n' ? std::string("\n    ") : std::string(1, utf8[i]);
            }
            return out + "\n";
        };
        for (const auto& f : host_.registeredFunctions()) {
            // A negative maxArgs means no upper limit and leaves the place after the points empty:
            // "(1..)" against "(1..3)".
            cli::writeOut(hostUtf8(f.name) + " (" + std::to_string(f.minArgs) + ".." +
                          (f.maxArgs < 0 ? std::string("") : std::to_string(f.maxArgs)) + ")\n");
            if (!withHelp)
                continue;
            cli::writeOut(indented(f.prototype));
            if (f.withDescription)
                cli::writeOut(indented(u"description: " + f.description));
        }
    }

    void idle()
    {
        // withPlugin_ is true only for a plug-in that accepted its initialise call; a host running
        // alone sends nothing.
        if (withPlugin_)
            host_.sendIdle(kIdleUser, session_);
    }

    // Borrowed, not owned: run() passes the shared instance.
    Host& host_;
    uint64_t session_;
    bool withPlugin_;
    bool failed_ = false;
    bool echo_ = false;
};

// Works in a fixed order: command line, script check, switches, solution, session, plug-in, then
// the work and the shutdown. Each later step uses what the earlier ones set up. The result is the
// exit status that help() lists.
int run(int argc, char** argv)
{
    std::vector<std::string> args = cli::utf8Arguments(argc, argv);
    std::string parseError;
    auto options = parse(args, parseError);
    if (!options) {
        if (parseError.empty()) {
            // Help that was asked for is an answer and goes to standard output with status 0; the
            // short usage after a mistake goes to standard error.
            cli::writeOut(help());
            return 0;
        }
        cli::writeErr("moxhost: " + parseError + "\n");
        cli::writeErr(kUsage);
        return 2;
    }

    // A script that cannot be read is refused before anything is loaded.
    if (options->script && !std::ifstream(pathOf(*options->script), std::ios::binary)) {
        cli::writeErr("moxhost: cannot read the script " + *options->script + "\n");
        return 1;
    }

    // The one shared host. main() reaches the same object through instance() when an exception has
    // ended this function.
    Host& host = Host::instance();
    // Changed as a copy and written back whole, so a switch without an option keeps the host's
    // value. This must come before loadPlugin and sendInit for the plug-in to start under the
    // chosen values.
    moxhost::HostSwitches sw = host.switches();
    if (options->hostVersion)
        sw.versionText = hostUtf16(*options->hostVersion);
    // The cast loses nothing, because parse() let only numbers of this width through.
    if (options->apiVersion)
        sw.interfaceVersion = static_cast<int16_t>(*options->apiVersion);
    if (options->appKind)
        sw.applicationKind = static_cast<uint8_t>(*options->appKind);
    host.setSwitches(sw);

    fs::path exeDir = pathOf(cli::executablePath()).parent_path();

    // The solution first: a plug-in may look at the files as it starts.
    std::string solution = options->solution.value_or(MOXHOST_DEFAULT_SOLUTION);
    std::u16string solutionError;
    if (!host.openSolution(solution, solutionError)) {
        cli::writeErr("moxhost: cannot open the solution " + solution + ": " + hostUtf8(solutionError) + "\n");
        return 1;
    }
    // The sample solution's main file is Sample; another solution starts on its first file.
    if (!options->file && !options->solution)
        options->file = "Sample";
    // With --solution but no --file the name is empty, which leaves the choice of the file to the
    // host. A session of 0 means that none was made.
    uint64_t session = host.createSession(options->file ? hostUtf16(*options->file) : std::u16string());
    if (session == 0) {
        cli::writeErr("moxhost: no file " + options->file.value_or("") + " is open in the solution\n");
        return 1;
    }

    // Turns true only after the plug-in has accepted. From then on it decides over idle messages
    // and the shutdown messages at the end.
    bool withPlugin = false;
    if (!options->noPlugin) {
        std::optional<std::string> plugin = options->plugin ? options->plugin : defaultPlugin(exeDir);
        if (!plugin) {
            // Notes go to standard error, which keeps standard output to the answers. Finding no
            // default plug-in is no failure, while one that is found or named and does not load
            // ends the program.
            cli::writeErr("moxhost: no plug-in found; running the host alone\n");
        } else {
            std::string loadError;
            if (!host.loadPlugin(*plugin, loadError)) {
                cli::writeErr("moxhost: the plug-in cannot be loaded: " + loadError + "\n");
                return 1;
            }
            int64_t answer = host.sendInit();
            if (answer != kPluginAccepted) {
                cli::writeErr("moxhost: the plug-in refused to load (it answered " + std::to_string(answer) +
                              " to initialise)\n");
                // A plug-in that refused is unloaded at once, without the file and session
                // shutdown messages sent at the end to one that accepted.
                host.unloadPlugin();
                return 1;
            }
            withPlugin = true;
            cli::writeErr("moxhost: loaded " + hostUtf8(host.sendGetString(128)) + " (" +
                          std::to_string(host.registeredFunctions().size()) + " functions)\n");
        }
    }

    Runner runner(host, session, withPlugin);
    // Runs before setEcho, which is why -e and -s print answers without the "> " line.
    for (const auto& [kind, text] : options->commands) {
        if (kind == 'e')
            runner.calculation(text);
        else
            runner.sql(text);
    }
    if (options->script) {
        // The opening further up was only a test; this one reads. Binary mode hands over the bytes
        // as stored, and trim removes the CR of Windows line ends.
        std::ifstream in(pathOf(*options->script), std::ios::binary);
        runner.setEcho(true);
        std::string l;
        // A script saved by a Windows editor starts with a byte-order mark.
        if (std::getline(in, l))
            runner.line(l.rfind("\xEF\xBB\xBF", 0) == 0 ? l.substr(3) : l);
        // A last line without a line end still runs, as getline fails only when nothing is left to
        // read.
        while (std::getline(in, l))
            runner.line(l);
    } else if (options->commands.empty()) {
        // Reached only without a script, -e or -s, so those never wait for input. Piped input gets
        // no prompt, which would mix with the answers.
        bool prompt = cli::inputIsTerminal();
        std::string l;
        for (;;) {
            if (prompt)
                cli::writeOut("moxhost> ");
            if (!std::getline(std::cin, l))
                break;
            runner.line(l);
        }
        // The end of input leaves the cursor behind the prompt; this gives the shell a fresh line.
        if (prompt)
            cli::writeOut("\n");
    }

    if (withPlugin) {
        // File first, then session, then the module. Both messages name the session, so endSession
        // has to come after them.
        host.sendFileShutdown(session, host.sessionFileId(session));
        host.sendSessionShutdown(session);
        host.unloadPlugin();
    }
    host.endSession(session);
    // A failed line does not stop the run and shows only here, after the shutdown is done.
    return runner.failed() ? 3 : 0;
}

}  // namespace

// Turns anything thrown in run() into a message and status 1. A normal return, including the
// statuses for errors, passes straight through and skips the unloading below.
int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        // Whatever went wrong, the plug-in still gets its shutdown.
        cli::writeErr(std::string("moxhost: stopped by an unexpected error: ") + e.what() + "\n");
    } catch (...) {
        cli::writeErr("moxhost: stopped by an unexpected error\n");
    }
    // A second error while unloading is dropped: the first has been reported, and the status is 1
    // either way.
    try {
        Host::instance().unloadPlugin();
    } catch (...) {
    }
    return 1;
}
