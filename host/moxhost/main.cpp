// moxhost: the console host. Loads a plug-in, initialises it as a server-side
// host would, opens a solution, evaluates calculations (from -e, a script
// file, or line by line from a terminal) and prints each result, sends idle
// messages between them and shutdown at the end.
//
//   moxhost [--plugin PATH | --no-plugin] [--solution DIR|FILE] [--file NAME]
//           [--host-version TEXT] [--api-version N] [--app-kind N]
//           [-e CALC]... [-s SQL]... [SCRIPT]
//
// In a script or at the prompt, a line is a calculation, except:
//   .sql STATEMENT   runs the statement through the host's own SQL
//   .layout NAME     makes NAME the session's layout (and its first record)
//   .record ID       makes ID the session's record
//   .file NAME       makes NAME the session's file
//   .functions       lists the functions the plug-in registered
//   .ifdef NAME CALC evaluates CALC only when a function NAME is registered
//   # ...            a comment
// Exit status: 0; 1 when the plug-in, the solution or the script cannot be
// loaded, the plug-in refuses to load, or an unexpected error stops the host;
// 2 for a wrong command line; 3 when a calculation or statement failed.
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

constexpr int64_t kPluginAccepted = 56;
constexpr uint8_t kIdleUser = 0;

struct Options {
    std::optional<std::string> plugin;
    bool noPlugin = false;
    std::optional<std::string> solution;
    std::optional<std::string> file;
    std::optional<std::string> hostVersion;
    std::optional<int> apiVersion;
    std::optional<int> appKind;
    std::vector<std::pair<char, std::string>> commands;  // 'e' calculation, 's' SQL
    std::optional<std::string> script;
};

const char* kUsage = "usage: moxhost [--plugin PATH | --no-plugin] [--solution DIR|FILE] [--file NAME]\n"
                     "               [--host-version TEXT] [--api-version N] [--app-kind N]\n"
                     "               [-e CALC]... [-s SQL]... [SCRIPT]\n";

fs::path pathOf(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}
std::string utf8Of(const fs::path& p)
{
    auto s = p.u8string();
    return std::string(s.begin(), s.end());
}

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

std::optional<Options> parse(const std::vector<std::string>& args, std::string& error)
{
    Options o;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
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
            if (!parseInt(v, n) || n < (api ? -32768 : 0) || n > (api ? 32767 : 255)) {
                error = a + " needs a number from " + (api ? "-32768 to 32767" : "0 to 255") + ", not \"" + v + "\"";
                return std::nullopt;
            }
            (api ? o.apiVersion : o.appKind) = n;
        } else if (a == "-e" || a == "-s") {
            if (!value(v))
                return std::nullopt;
            o.commands.emplace_back(a[1], v);
        } else if (a == "-h" || a == "--help") {
            error.clear();
            return std::nullopt;
        } else if (!a.empty() && a[0] == '-') {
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
    std::vector<fs::path> folders = {exeDir / "Extensions", exeDir.parent_path() / "Extensions"};
#ifdef MOXHOST_BUILD_BIN
    folders.push_back(pathOf(MOXHOST_BUILD_BIN));
#endif
    for (const auto& folder : folders) {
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

std::string trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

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
        idle();
    }

    void sql(const std::string& text)
    {
        moxhost::HostRows rows;
        auto a = host_.executeSQL(session_, hostUtf16(text), u"", rows);
        if (a.error != 0) {
            failed_ = true;
            cli::writeOut("? error " + std::to_string(a.error) + ": " + hostUtf8(a.errorText) + "\n");
        } else {
            for (const auto& row : rows) {
                std::string line;
                for (size_t c = 0; c < row.size(); ++c) {
                    if (c)
                        line += "\t";
                    line += display(moxhost::hostValueText(row[c]));
                }
                cli::writeOut(line + "\n");
            }
            if (rows.empty())
                cli::writeOut("(no rows)\n");
        }
        idle();
    }

    // One line of a script or of the prompt.
    void line(const std::string& raw)
    {
        std::string l = trim(raw);
        if (l.empty() || l[0] == '#')
            return;
        if (l.rfind(".sql ", 0) == 0) {
            if (echo_)
                cli::writeOut("> " + l + "\n");
            return sql(trim(l.substr(5)));
        }
        if (l.rfind(".layout ", 0) == 0) {
            if (!host_.setLayout(session_, hostUtf16(trim(l.substr(8)))))
                fail("no such layout");
            return;
        }
        if (l.rfind(".record ", 0) == 0) {
            int id = 0;
            if (!parseInt(trim(l.substr(8)), id) || !host_.setRecord(session_, id))
                fail("not a record ID");
            return;
        }
        if (l.rfind(".file ", 0) == 0) {
            if (!host_.setCurrentFile(session_, hostUtf16(trim(l.substr(6)))))
                fail("no such file is open");
            return;
        }
        if (l.rfind(".ifdef ", 0) == 0) {
            std::string rest = trim(l.substr(7));
            size_t space = rest.find(' ');
            std::u16string name = hostUtf16(rest.substr(0, space));
            for (const auto& f : host_.registeredFunctions())
                if (namesEqual(f.name, name)) {
                    std::string calc = trim(rest.substr(space == std::string::npos ? rest.size() : space));
                    if (echo_)
                        cli::writeOut("> " + calc + "\n");
                    return calculation(calc);
                }
            return;
        }
        if (l == ".functions") {
            for (const auto& f : host_.registeredFunctions())
                cli::writeOut(hostUtf8(f.name) + " (" + std::to_string(f.minArgs) + ".." +
                              (f.maxArgs < 0 ? std::string("") : std::to_string(f.maxArgs)) + ")\n");
            return;
        }
        if (l[0] == '.')
            return fail("unknown command " + l);
        if (echo_)
            cli::writeOut("> " + l + "\n");
        calculation(l);
    }

private:
    void fail(const std::string& why)
    {
        failed_ = true;
        cli::writeOut("? " + why + "\n");
    }
    void idle()
    {
        if (withPlugin_)
            host_.sendIdle(kIdleUser, session_);
    }

    Host& host_;
    uint64_t session_;
    bool withPlugin_;
    bool failed_ = false;
    bool echo_ = false;
};

int run(int argc, char** argv)
{
    std::vector<std::string> args = cli::utf8Arguments(argc, argv);
    std::string parseError;
    auto options = parse(args, parseError);
    if (!options) {
        if (!parseError.empty())
            cli::writeErr("moxhost: " + parseError + "\n");
        cli::writeErr(kUsage);
        return parseError.empty() ? 0 : 2;
    }

    // A script that cannot be read is refused before anything is loaded.
    if (options->script && !std::ifstream(pathOf(*options->script), std::ios::binary)) {
        cli::writeErr("moxhost: cannot read the script " + *options->script + "\n");
        return 1;
    }

    Host& host = Host::instance();
    moxhost::HostSwitches sw = host.switches();
    if (options->hostVersion)
        sw.versionText = hostUtf16(*options->hostVersion);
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
    uint64_t session = host.createSession(options->file ? hostUtf16(*options->file) : std::u16string());
    if (session == 0) {
        cli::writeErr("moxhost: no file " + options->file.value_or("") + " is open in the solution\n");
        return 1;
    }

    bool withPlugin = false;
    if (!options->noPlugin) {
        std::optional<std::string> plugin = options->plugin ? options->plugin : defaultPlugin(exeDir);
        if (!plugin) {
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
                host.unloadPlugin();
                return 1;
            }
            withPlugin = true;
            cli::writeErr("moxhost: loaded " + hostUtf8(host.sendGetString(128)) + " (" +
                          std::to_string(host.registeredFunctions().size()) + " functions)\n");
        }
    }

    Runner runner(host, session, withPlugin);
    for (const auto& [kind, text] : options->commands) {
        if (kind == 'e')
            runner.calculation(text);
        else
            runner.sql(text);
    }
    if (options->script) {
        std::ifstream in(pathOf(*options->script), std::ios::binary);
        runner.setEcho(true);
        std::string l;
        // A script saved by a Windows editor starts with a byte-order mark.
        if (std::getline(in, l))
            runner.line(l.rfind("\xEF\xBB\xBF", 0) == 0 ? l.substr(3) : l);
        while (std::getline(in, l))
            runner.line(l);
    } else if (options->commands.empty()) {
        bool prompt = cli::inputIsTerminal();
        std::string l;
        for (;;) {
            if (prompt)
                cli::writeOut("moxhost> ");
            if (!std::getline(std::cin, l))
                break;
            runner.line(l);
        }
        if (prompt)
            cli::writeOut("\n");
    }

    if (withPlugin) {
        host.sendFileShutdown(session, host.sessionFileId(session));
        host.sendSessionShutdown(session);
        host.unloadPlugin();
    }
    host.endSession(session);
    return runner.failed() ? 3 : 0;
}

}  // namespace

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
    try {
        Host::instance().unloadPlugin();
    } catch (...) {
    }
    return 1;
}
