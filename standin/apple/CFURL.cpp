/*
 * Turns a file reference's UTF-8 path into a UTF-16 string and passes that string off as the URL.
 * The casts between the two types rely on this, and the copy functions merely retain the same
 * object, so each result needs its own release.
 */
#include "standin/apple/CFURL.h"

#include <cstring>
#include <string>

#include <unicode/ustring.h>

extern "C" {

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* fsRef)
{
    if (fsRef == nullptr || fsRef->path[0] == '\0')
        return nullptr;
    std::size_t length = strnlen(fsRef->path, sizeof fsRef->path);
    std::string path(fsRef->path, length);
    // Drops one trailing slash; the length test keeps the root "/" whole.
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // UTF-8 never needs more UTF-16 units than it has bytes: four bytes give at most two units.
    std::u16string units(path.size(), u'\0');
    int32_t unitCount = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(units.data(), static_cast<int32_t>(units.size()), &unitCount, path.data(),
                         static_cast<int32_t>(path.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return nullptr;
    CFStringRef text =
        CFStringCreateWithCharacters(allocator, reinterpret_cast<const UniChar*>(units.data()), unitCount);
    return reinterpret_cast<CFURLRef>(text);
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle)
{
    if (anURL == nullptr || pathStyle != kCFURLPOSIXPathStyle)
        return nullptr;
    return static_cast<CFStringRef>(CFRetain(reinterpret_cast<CFStringRef>(anURL)));
}

CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL)
{
    if (relativeURL == nullptr)
        return nullptr;
    return static_cast<CFURLRef>(CFRetain(relativeURL));
}

}  // extern "C"
