// moxhost's system calls on Windows: arguments and the module name come in
// UTF-16 from the system and are handed on as UTF-8.
#include "../System.h"

#include <windows.h>
#include <shellapi.h>
#include <io.h>

#include <cstdio>

namespace moxhost::cli {
namespace {

// Fetches the arguments and the module path as UTF-16 and passes both through one converter, which
// calls WideCharToMultiByte once for the size and again to fill the string, and gives an empty
// string when the size comes back as 0.
std::string utf8Of(const wchar_t* w, int length)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, w, length, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, w, length, s.data(), n, nullptr, nullptr);
    return s;
}

}  // namespace

std::vector<std::string> utf8Arguments(int argc, char** argv)
{
    int n = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
    // Without the wide list the narrow argv is used as it came, unconverted.
    if (wide == nullptr)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(utf8Of(wide[i], static_cast<int>(wcslen(wide[i]))));
    LocalFree(wide);
    return out;
}

std::string executablePath()
{
    wchar_t buffer[32768];
    DWORD n = GetModuleFileNameW(nullptr, buffer, 32768);
    // A path too long for the buffer is cut and reported as 32768, so that counts as failure just
    // like 0.
    if (n == 0 || n >= 32768)
        return {};
    return utf8Of(buffer, static_cast<int>(n));
}

bool inputIsTerminal()
{
    return _isatty(_fileno(stdin)) != 0;
}

void writeOut(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}
void writeErr(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace moxhost::cli
