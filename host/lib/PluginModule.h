// A loaded plug-in module, one implementation per system (posix/, win/).
// Modules are never unloaded: a plug-in's own thread may outlive its
// shutdown message, so its code must stay mapped until the process ends.
#pragma once

#include <memory>
#include <string>

namespace moxhost {

class PluginModule {
public:
    // Loads the module file (UTF-8 path); null with the system's reason.
    static std::unique_ptr<PluginModule> load(const std::string& utf8Path, std::string& errorText);
    virtual ~PluginModule() = default;
    // The address of an exported symbol, null when there is none.
    virtual void* symbol(const char* name) = 0;
};

}  // namespace moxhost
