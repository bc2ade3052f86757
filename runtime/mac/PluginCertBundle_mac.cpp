// The macOS form reads the bundle from the plug-in bundle's resources.
#include "PluginCertBundle.h"

#include "platform/MoxIdentity.h"
#include "platform/MoxStringListFile.h"
#include "standin/apple/CFBundle.h"
#include "standin/apple/CFURL.h"
#include "standin/apple/CoreFoundation.h"

namespace {

// exportCURLCAFile prepares the target, finds the plug-in's bundle by its identifier, turns the
// resource's URL into a POSIX path, loads that file as lines and hands them to writeBundle. The
// first step that fails ends the call with its error text. makeString and stringOf convert between
// the plug-in's strings and Core Foundation's, and Held keeps the created objects alive just as
// long as the lookup needs them.
CFStringRef makeString(const std::string& utf8)
{
    const ucstring units = ucstringFromUTF8String(utf8);
    return CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(units.data()),
                                        static_cast<CFIndex>(units.size()));
}

ucstring stringOf(CFStringRef text)
{
    // Sized in UTF-16 units with no room for a terminator, since CFStringGetCharacters writes
    // none.
    ucstring out(static_cast<std::size_t>(CFStringGetLength(text)), 0);
    if (!out.empty())
        CFStringGetCharacters(text, CFRange{0, static_cast<CFIndex>(out.size())},
                              reinterpret_cast<UniChar*>(out.data()));
    return out;
}

// Releases what it holds on every way out.
struct Held {
    // Holds only references that come from Create or Copy functions, because the destructor gives
    // one reference back.
    CFTypeRef object = nullptr;
    ~Held()
    {
        if (object != nullptr)
            CFRelease(object);
    }
};

}  // namespace

ucstring exportCURLCAFile(const MoxFileRef& path, std::string* outPathStr)
{
    MoxFileRef target;
    ucstring error = plugincertbundle::prepareTarget(path, MoxFileRefPathStylePOSIX, &target);
    if (!error.empty())
        return error;

    MoxFileRef resource;
    {
        // The inner block releases the Core Foundation objects before the file is read; only the
        // parsed path in resource outlives it.
        Held bundleID;
        bundleID.object = makeString(std::string(kMoxReverseDomainPrefix) + "." + kMoxProductIdentifier);
        if (bundleID.object == nullptr)
            return u8text("Could not create Bundle ID");
        // A Get function lends its reference, so the bundle isn't put into a Held; releasing it
        // here would take away a reference this code doesn't own.
        CFBundleRef bundle = CFBundleGetBundleWithIdentifier(static_cast<CFStringRef>(bundleID.object));
        if (bundle == nullptr)
            return u8text("Could not get Bundle Ref");
        Held fileName;
        fileName.object = makeString(kCURLCAFileName);
        if (fileName.object == nullptr)
            return u8text("Could not create File Name Ref");
        Held url;
        // The two nulls stand for the resource type and the subfolder: the name is passed whole,
        // extension included.
        url.object = CFBundleCopyResourceURL(bundle, static_cast<CFStringRef>(fileName.object), nullptr, nullptr);
        if (url.object == nullptr)
            return u8text("Could not make URL for Resource");
        Held posixPath;
        posixPath.object = CFURLCopyFileSystemPath(static_cast<CFURLRef>(url.object), kCFURLPOSIXPathStyle);
        if (posixPath.object == nullptr)
            return u8text("Could not create Path to Resource");
        resource.parsePath(stringOf(static_cast<CFStringRef>(posixPath.object)));
    }
    if (!resource.fileExists())
        return u8text("Path doesn't exist");

    std::vector<std::string> lines;
    error = stringlistLoadFromFile(&lines, resource);
    if (!error.empty())
        return error;
    return plugincertbundle::writeBundle(lines, target, MoxFileRefPathStylePOSIX, outPathStr);
}
