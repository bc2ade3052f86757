// The macOS form of the host application's and the plug-in's locations,
// found through their bundles.
#include "PluginLocations.h"

#include "PluginLocationsInternal.h"

#include "platform/MoxIdentity.h"

#include "standin/apple/CFBundle.h"
#include "text/StringUtils.h"
#include "text/mac/ucstring_mac.h"

#include <string>

namespace {

// Releases a Core Foundation object when the scope ends, on every path.
class CFHolder {
public:
    // Takes over the caller's reference without retaining it, so pass only results of Create or
    // Copy functions. Null is accepted and releases nothing.
    explicit CFHolder(CFTypeRef object) : _object(object) {}
    // A copy would release the same reference a second time.
    CFHolder(const CFHolder&) = delete;
    CFHolder& operator=(const CFHolder&) = delete;
    ~CFHolder()
    {
        if (_object)
            CFRelease(_object);
    }
    CFTypeRef get() const { return _object; }

private:
    CFTypeRef _object;
};

// The POSIX path of a URL made absolute; empty when a step fails.
ucstring posixPathOfURL(CFURLRef url)
{
    // Lets callers pass on the result of a failed URL lookup unchecked.
    if (url == nullptr)
        return ucstring();
    // CFURLCopyFileSystemPath doesn't resolve a relative URL against its base, so the URL is made
    // absolute first.
    CFHolder absolute(CFURLCopyAbsoluteURL(url));
    if (absolute.get() == nullptr)
        return ucstring();
    CFHolder path(CFURLCopyFileSystemPath(static_cast<CFURLRef>(absolute.get()), kCFURLPOSIXPathStyle));
    if (path.get() == nullptr)
        return ucstring();
    return ucstringFromCFStringRef(static_cast<CFStringRef>(path.get()));
}

// Compares the tail of the text with the suffix, folding only A to Z. For "Host.APP" and ".app"
// the comparison starts at index 8 - 4 = 4 and succeeds. The length check must come first, or the
// unsigned subtraction would wrap.
bool endsWithASCIINoCase(const ucstring& text, const char* suffix)
{
    const std::size_t length = std::char_traits<char>::length(suffix);
    if (text.size() < length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        unichar a = text[text.size() - length + i];
        // Going through unsigned char keeps a byte above 127 from being sign-extended into a
        // different unit.
        unichar b = static_cast<unsigned char>(suffix[i]);
        if (a >= 'A' && a <= 'Z')
            a = static_cast<unichar>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<unichar>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// The bundle's own folder, parsed into the reference.
bool parseBundlePath(CFBundleRef bundle, MoxFileRef* outLocation)
{
    ucstring path;
    {
        CFHolder url(CFBundleCopyBundleURL(bundle));
        path = posixPathOfURL(static_cast<CFURLRef>(url.get()));
    }
    return pluginlocation::parseFoundPath(outLocation, path);
}

}  // namespace

// The location is meaningful only when this returns true: a later step can fail after the bundle's
// folder has already been parsed into it.
bool fmAppLocation(MoxFileRef* outLocation)
{
    if (outLocation == nullptr)
        return false;
    pluginlocation::reset(outLocation);
    CFBundleRef bundle = CFBundleGetMainBundle();
    if (bundle == nullptr)
        return false;
    if (!parseBundlePath(bundle, outLocation))
        return false;

    // For an application the .app folder itself is the answer. Otherwise the folder "/opt/host/"
    // with the executable "/opt/host/serverd" becomes "/opt/host/serverd".
    if (!endsWithASCIINoCase(outLocation->getLastItem(MoxFileRefPathStyleCanonical), ".app")) {
        // A host that is not an application bundle (a server process): its
        // executable inside the bundle's folder.
        ucstring executable;
        {
            CFHolder url(CFBundleCopyExecutableURL(bundle));
            executable = posixPathOfURL(static_cast<CFURLRef>(url.get()));
        }
        if (executable.empty())
            return false;
        if (!outLocation->selectFileName(MoxFileRef::extractFileName(executable)))
            return false;
    }
    pluginlocation::logFound("fmAppLocation: ", *outLocation);
    return true;
}

bool pluginLocation(MoxFileRef* outLocation)
{
    if (outLocation == nullptr)
        return false;
    pluginlocation::reset(outLocation);
    // 256 is the most characters this string may ever hold, so prefix, dot and product identifier
    // together must fit within it.
    CFHolder identifier(CFStringCreateMutable(kCFAllocatorDefault, 256));
    if (identifier.get() == nullptr)
        return false;
    // CFTypeRef is a pointer to const; casting that away is valid because the object was created
    // mutable.
    CFMutableStringRef text = static_cast<CFMutableStringRef>(const_cast<void*>(identifier.get()));
    CFStringAppendCString(text, kMoxReverseDomainPrefix, kCFStringEncodingUTF8);
    CFStringAppendCString(text, ".", kCFStringEncodingUTF8);
    CFStringAppendCString(text, kMoxProductIdentifier, kCFStringEncodingUTF8);

    // Finds only a bundle the process already knows, and lends the reference, so it goes into no
    // CFHolder.
    CFBundleRef bundle = CFBundleGetBundleWithIdentifier(text);
    if (bundle == nullptr)
        return false;
    if (!parseBundlePath(bundle, outLocation))
        return false;
    pluginlocation::logFound("pluginLocation: ", *outLocation);
    return true;
}
