// Plug-in modules through the dynamic loader.
#include "../PluginModule.h"

#include <dlfcn.h>

namespace moxhost {
namespace {

class PosixModule : public PluginModule {
public:
    explicit PosixModule(void* handle) : handle_(handle) {}
    // dlsym also searches the libraries the module depends on, and gives null for a name it does
    // not find.
    void* symbol(const char* name) override { return dlsym(handle_, name); }

private:
    void* handle_;  // deliberately never closed, see PluginModule.h
};

}  // namespace

std::unique_ptr<PluginModule> PluginModule::load(const std::string& utf8Path, std::string& errorText)
{
    // RTLD_NOW makes an unresolved function fail here, not at its first call; RTLD_LOCAL keeps the
    // module's symbols from libraries loaded later.
    void* handle = dlopen(utf8Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        errorText = "cannot load " + utf8Path + ": " + (reason ? reason : "unknown reason");
        return nullptr;
    }
    return std::make_unique<PosixModule>(handle);
}

}  // namespace moxhost
