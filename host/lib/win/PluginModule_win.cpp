// Plug-in modules through LoadLibraryW.
#include "../PluginModule.h"

#include <windows.h>

#include <string>

namespace moxhost {
namespace {

// The first call only measures and the second fills. The length passed leaves out the terminator,
// so none is counted in n. An empty or refused text gives n = 0 and an empty result.
std::wstring wideOf(const std::string& utf8)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

std::string windowsError(DWORD code)
{
    // With ALLOCATE_BUFFER the system stores the address of its own buffer here, hence the cast
    // below, and LocalFree must release it after the copy is made.
    char* text = nullptr;
    DWORD n =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string out = n && text ? std::string(text, n) : "error " + std::to_string(code);
    if (text)
        LocalFree(text);
    // System messages end with a line break, which would separate the text from the code added
    // behind it.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    return out + " (" + std::to_string(code) + ")";
}

class WinModule : public PluginModule {
public:
    explicit WinModule(HMODULE m) : module_(m) {}
    void* symbol(const char* name) override { return reinterpret_cast<void*>(GetProcAddress(module_, name)); }

private:
    HMODULE module_;  // deliberately never freed, see PluginModule.h
};

}  // namespace

std::unique_ptr<PluginModule> PluginModule::load(const std::string& utf8Path, std::string& errorText)
{
    HMODULE m = LoadLibraryW(wideOf(utf8Path).c_str());
    if (m == nullptr) {
        errorText = "cannot load " + utf8Path + ": " + windowsError(GetLastError());
        return nullptr;
    }
    return std::make_unique<WinModule>(m);
}

}  // namespace moxhost
