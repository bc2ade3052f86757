/*
 * Finds the process's bundle and loaded bundles by following module paths on disk. The main bundle
 * starts from the executable path, while a search by identifier starts from the module list and
 * reads each candidate's Info.plist. Both routes end in bundleFor, which hands out one shared
 * record per folder and module, and the copy functions turn that record's paths into URLs. One
 * mutex guards the record map and the two path overrides; it is not recursive, so no helper may
 * call another locking helper while holding it.
 */
#include "standin/apple/CFBundle.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/ustring.h>

struct __CFBundle {
    std::string folder;      // absolute POSIX path of the bundle folder
    std::string executable;  // absolute POSIX path of its module
};

namespace {

std::mutex gMutex;
std::string gMainExecutable;
std::string gOwnModule;
// Bundles live as long as the process, as on a Mac.
std::map<std::string, std::unique_ptr<__CFBundle>> gBundles;

// Resolves links and relative parts through realpath. A path that cannot be resolved comes back
// unchanged, so callers still have a name to work with.
std::string resolved(const std::string& path)
{
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer) == nullptr)
        return path;
    return buffer;
}

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/", and a name without a slash gives an
// empty string.
std::string parentOf(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string leafOf(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// X of X/Contents/MacOS/module; empty when the module is not in a bundle.
std::string bundleFolderOfModule(const std::string& module)
{
    const std::string macOS = parentOf(module);
    const std::string contents = parentOf(macOS);
    // Both folder names must match exactly. For /opt/tool/run the first test sees "tool" and the
    // answer is empty, which CFBundleGetMainBundle replaces with /opt/tool.
    if (leafOf(macOS) != "MacOS" || leafOf(contents) != "Contents")
        return std::string();
    return parentOf(contents);
}

CFBundleRef bundleFor(const std::string& folder, const std::string& executable)
{
    std::lock_guard<std::mutex> guard(gMutex);
    // The newline keeps the two paths apart in the key. Entries are never erased and each record
    // is held by pointer, so a returned reference stays valid while the map grows, and the same
    // pair of paths gives the same pointer again.
    std::unique_ptr<__CFBundle>& slot = gBundles[folder + '\n' + executable];
    if (!slot) {
        slot.reset(new __CFBundle);
        slot->folder = folder;
        slot->executable = executable;
    }
    return slot.get();
}

std::string mainExecutable()
{
    {
        // The lock covers only the look at the override and ends with this block, before the
        // system is asked.
        std::lock_guard<std::mutex> guard(gMutex);
        if (!gMainExecutable.empty())
            return gMainExecutable;
    }
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return std::string();
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::string ownModule()
{
    {
        std::lock_guard<std::mutex> guard(gMutex);
        if (!gOwnModule.empty())
            return gOwnModule;
    }
    Dl_info info{};
    // The address of a function defined here makes dladdr name the module that this code was
    // linked into.
    if (::dladdr(reinterpret_cast<void*>(&CFBundleGetBundleWithIdentifier), &info) == 0 || info.dli_fname == nullptr)
        return std::string();
    return resolved(info.dli_fname);
}

int collectModule(dl_phdr_info* info, size_t, void* data)
{
    // Entries without an absolute path are passed over, since no bundle folder can be derived from
    // them.
    if (info->dlpi_name != nullptr && info->dlpi_name[0] == '/')
        static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
    // Zero tells dl_iterate_phdr to go on; any other value would end the walk early.
    return 0;
}

std::string utf8Of(CFStringRef text)
{
    const CFIndex length = CFStringGetLength(text);
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    if (length > 0)
        CFStringGetCharacters(text, CFRangeMake(0, length), reinterpret_cast<UniChar*>(units.data()));
    // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair takes four for its two
    // units, so this size always suffices. The extra byte leaves room for the terminator.
    std::string out(units.size() * 3 + 1, '\0');
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &written,
                       reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()), 0xFFFD,
                       nullptr, &status);
    if (U_FAILURE(status))
        return std::string();
    out.resize(static_cast<std::size_t>(written));
    return out;
}

CFURLRef urlOfPath(const std::string& path)
{
    if (path.empty())
        return nullptr;
    FSRef ref;
    // A path that fills the whole array is refused, because the terminating zero needs the last
    // place.
    if (path.size() >= sizeof ref.path)
        return nullptr;
    std::copy(path.begin(), path.end(), ref.path);
    ref.path[path.size()] = '\0';
    return CFURLCreateFromFSRef(kCFAllocatorDefault, &ref);
}

std::string identifierOfBundle(const std::string& folder)
{
    std::ifstream plist(folder + "/Contents/Info.plist", std::ios::binary);
    if (!plist)
        return std::string();
    std::ostringstream text;
    text << plist.rdbuf();
    return standin::bundleIdentifierOfPlist(text.str());
}

}  // namespace

namespace standin {

void setMainExecutablePathForTesting(std::string path)
{
    // Later lookups see the new path; records already handed out keep the paths they were made
    // with.
    std::lock_guard<std::mutex> guard(gMutex);
    gMainExecutable = std::move(path);
}

void setOwnModulePathForTesting(std::string path)
{
    std::lock_guard<std::mutex> guard(gMutex);
    gOwnModule = std::move(path);
}

std::string bundleIdentifierOfPlist(const std::string& plistText)
{
    const std::string key = "<key>CFBundleIdentifier</key>";
    std::string::size_type at = plistText.find(key);
    if (at == std::string::npos)
        return std::string();
    at = plistText.find("<string>", at + key.size());
    if (at == std::string::npos)
        return std::string();
    // Only blanks may stand between the key and its value.
    for (std::string::size_type i = plistText.find(key) + key.size(); i < at; ++i)
        if (plistText[i] != ' ' && plistText[i] != '\t' && plistText[i] != '\n' && plistText[i] != '\r')
            return std::string();
    // Steps over the eight characters of "<string>", so the result starts at the value itself.
    at += 8;
    const std::string::size_type end = plistText.find("</string>", at);
    if (end == std::string::npos)
        return std::string();
    return plistText.substr(at, end - at);
}

}  // namespace standin

extern "C" {

CFBundleRef CFBundleGetMainBundle(void)
{
    const std::string executable = mainExecutable();
    if (executable.empty())
        return nullptr;
    std::string folder = bundleFolderOfModule(executable);
    // An executable outside the Contents/MacOS layout still gets a bundle, with its own folder as
    // the root.
    if (folder.empty())
        folder = parentOf(executable);
    if (folder.empty())
        return nullptr;
    return bundleFor(folder, executable);
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID)
{
    if (bundleID == nullptr)
        return nullptr;
    const std::string wanted = utf8Of(bundleID);
    // An empty identifier must stop here: identifierOfBundle answers empty for a bundle without
    // one, and the two would compare equal below.
    if (wanted.empty())
        return nullptr;
    std::vector<std::string> modules;
    // Our own module goes in first, so it wins when several loaded bundles carry the same
    // identifier. It may appear again in the walk, which does no harm as the first match returns.
    const std::string own = ownModule();
    if (!own.empty())
        modules.push_back(own);
    ::dl_iterate_phdr(&collectModule, &modules);
    for (const std::string& module : modules) {
        const std::string path = resolved(module);
        const std::string folder = bundleFolderOfModule(path);
        if (!folder.empty() && identifierOfBundle(folder) == wanted)
            return bundleFor(folder, path);
    }
    return nullptr;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle)
{
    return bundle ? urlOfPath(bundle->folder) : nullptr;
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle)
{
    return bundle ? urlOfPath(bundle->executable) : nullptr;
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName)
{
    if (bundle == nullptr || resourceName == nullptr)
        return nullptr;
    std::string name = utf8Of(resourceName);
    // A slash in the resource name is refused; a sub-folder has its own parameter.
    if (name.empty() || name.find('/') != std::string::npos)
        return nullptr;
    if (resourceType != nullptr) {
        const std::string type = utf8Of(resourceType);
        if (!type.empty())
            name += '.' + type;
    }
    // With the name "logo", type "png" and sub-folder "en", the path becomes
    // X/Contents/Resources/en/logo.png. An empty type or sub-folder counts as not given.
    std::string folder = bundle->folder + "/Contents/Resources";
    if (subDirName != nullptr) {
        const std::string sub = utf8Of(subDirName);
        if (!sub.empty())
            folder += '/' + sub;
    }
    const std::string path = folder + '/' + name;
    struct stat info;
    // stat follows links, so a link to a regular file is accepted, while a folder of that name
    // gives null.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    return urlOfPath(path);
}

}  // extern "C"
