// Helper programs as Windows processes: started from the test program's own
// folder, ended with TerminateProcess.
#include "ChildProcess.h"

#include <windows.h>

namespace rtcore {

namespace {

std::wstring wide(const std::string& text)
{
    // The first call only measures. The length is passed explicitly, so no terminating zero is
    // counted, and empty text gives 0 and an empty string.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// One argument as the C runtime's parser reads it back.
std::wstring quoted(const std::wstring& arg)
{
    std::wstring out = L"\"";
    // Backslashes are held back until the next character is known, since they need doubling only
    // before a quote. One backslash and a quote become three backslashes and a quote, while a\b
    // stays as it is.
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    // Trailing backslashes are doubled so that they do not escape the closing quote.
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

}  // namespace

// On success the caller owns the process handle in out until waitHelperProcess closes it. On
// failure out is left untouched.
bool startHelperProcess(const std::string& name, const std::vector<std::string>& args, ChildProcess* out)
{
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    // A length equal to the buffer size means the path was cut off.
    if (length == 0 || length == MAX_PATH)
        return false;
    std::wstring program(self, length);
    program = program.substr(0, program.find_last_of(L"\\/") + 1) + wide(name) + L".exe";
    std::wstring commandLine = quoted(program);
    for (const std::string& arg : args)
        commandLine += L" " + quoted(wide(arg));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info))
        return false;
    CloseHandle(info.hThread);
    out->handle = reinterpret_cast<std::intptr_t>(info.hProcess);
    return true;
}

int waitHelperProcess(ChildProcess* child)
{
    // Zero marks a child that was not started or has already been waited for.
    if (child->handle == 0)
        return -1;
    HANDLE process = reinterpret_cast<HANDLE>(child->handle);
    WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    const BOOL ok = GetExitCodeProcess(process, &code);
    CloseHandle(process);
    child->handle = 0;
    return ok ? static_cast<int>(code) : -1;
}

void killHelperProcess(ChildProcess* child)
{
    if (child->handle == 0)
        return;
    TerminateProcess(reinterpret_cast<HANDLE>(child->handle), 137);
    // TerminateProcess returns before the process has ended, so this waits for the end and closes
    // the handle too.
    waitHelperProcess(child);
}

}  // namespace rtcore
