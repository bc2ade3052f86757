// What the benches that load the plug-in into the test host share: a
// temporary installation for the preferences, the host with one file of the
// bench's own, functions registered under the bench's creator, and the
// clean-up after them.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "Host.h"
#include "PluginConfig.h"
#include "PluginVariables.h"
#include "fmx/fmx.h"
#include "platform/MoxConfig.h"
#include "platform/MoxFileRef.h"
#include "runtime/PluginSeams.h"
#include "text/ucstring.h"

namespace bench {

inline void assign(fmx::Text& text, const std::u16string& value)
{
    text.AssignUnicodeWithLength(reinterpret_cast<const fmx::unichar16*>(value.data()),
                                 static_cast<fmx::uint32>(value.size()));
}

inline bool registerFunction(short id, const std::u16string& name, const std::u16string& prototype, short minArgs,
                             short maxArgs, fmx::ExtPluginType callback)
{
    fmx::QuadCharAutoPtr creator('B', 'n', 'c', 'h');
    fmx::TextAutoPtr hostName, hostPrototype;
    assign(*hostName, name);
    assign(*hostPrototype, prototype);
    return fmx::ExprEnv::RegisterExternalFunction(*creator, id, *hostName, *hostPrototype, minArgs, maxArgs,
                                                  fmx::kMayEvaluateOnServer, callback) == 0;
}

inline ucstring nativeText(const std::filesystem::path& path)
{
    const std::u8string u8 = path.lexically_normal().make_preferred().u8string();
    return ucstringFromUTF8String(std::string(u8.begin(), u8.end()), false);
}

// A fresh installation folder in the temporary directory, where the plug-in
// looks for its preferences; the location is reset and the folder removed
// at the end. Declare it before anything that must be undone while the
// folder is still there.
class PrefsFolder {
public:
    explicit PrefsFolder(const std::string& prefix)
    {
        std::random_device random;
        _root = std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
        const std::filesystem::path app = _root / "inst" / "a" / "b" / "c";
        std::filesystem::create_directories(app);
        setPluginPrefsAppLocation([app](MoxFileRef* out) { return out->parsePath(nativeText(app)); });
    }
    ~PrefsFolder()
    {
        setPluginPrefsAppLocation(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }
    PrefsFolder(const PrefsFolder&) = delete;
    PrefsFolder& operator=(const PrefsFolder&) = delete;
    const std::filesystem::path& root() const { return _root; }

private:
    std::filesystem::path _root;
};

// The host with no plug-in loaded and only the bench's file open; false,
// with the host's error, when the file's text does not load.
inline bool openOnlyFile(std::string_view fileText, std::u16string& error)
{
    moxhost::Host& host = moxhost::Host::instance();
    host.unloadPlugin();
    host.closeAllFiles();
    return host.addFileFromText(fileText, u"Bench", u"/data/Bench.fmp12", error) != 0;
}

// Undoes the set-up: functions 1 to lastId unregistered, the plug-in's
// variables, configuration and store shut down, and the host's files closed.
inline void shutDown(short lastId)
{
    fmx::QuadCharAutoPtr creator('B', 'n', 'c', 'h');
    for (short id = 1; id <= lastId; ++id)
        fmx::ExprEnv::UnRegisterExternalFunction(*creator, id);
    pluginVariablesReset();
    pluginConfigShutdown();
    moxConfigShutdown();
    setMoxMultiThreaded(false);
    moxhost::Host::instance().closeAllFiles();
}

}  // namespace bench
