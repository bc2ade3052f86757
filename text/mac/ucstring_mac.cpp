// The macOS form's bridges to CFString and its normalisation through it.
#include "text/mac/ucstring_mac.h"

#include <memory>
#include <new>

CFStringRef ucstringCreateCFStringRef(const ucstring& convert)
{
    // The length counts 16-bit units, not bytes, so a unit 0 inside the string is carried over
    // rather than ending it.
    return CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(convert.data()),
                                        static_cast<CFIndex>(convert.size()));
}

ucstring ucstringFromCFStringRef(CFStringRef convert)
{
    if (convert == nullptr)
        return ucstring();
    const CFIndex length = CFStringGetLength(convert);
    if (length <= 0)
        return ucstring();
    // Null here only means the units are not directly readable, so the copy below takes over. The
    // pointer belongs to `convert`; the result copies from it.
    if (const UniChar* direct = CFStringGetCharactersPtr(convert))
        return ucstring(reinterpret_cast<const unichar*>(direct), static_cast<std::size_t>(length));
    // A failed buffer gives an empty result, but building the returned string can still throw.
    std::unique_ptr<UniChar[]> buffer(new (std::nothrow) UniChar[static_cast<std::size_t>(length)]);
    if (!buffer)
        return ucstring();
    CFStringGetCharacters(convert, CFRangeMake(0, length), buffer.get());
    return ucstring(reinterpret_cast<const unichar*>(buffer.get()), static_cast<std::size_t>(length));
}

ucstring stringNormalizeUnicode(const ucstring& working)
{
    CFStringRef source = ucstringCreateCFStringRef(working);
    if (source == nullptr)
        return ucstring();
    // The 0 sets no length limit, leaving normalisation free to change the length.
    CFMutableStringRef copy = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, source);
    CFRelease(source);
    if (copy == nullptr)
        return ucstring();
    // Composes in place: U+0065 U+0301 becomes the single unit U+00E9.
    CFStringNormalize(copy, kCFStringNormalizationFormC);
    ucstring result;
    // No owner object holds `copy`, so both paths must release it.
    try {
        result = ucstringFromCFStringRef(copy);
    } catch (...) {
        CFRelease(copy);
        throw;
    }
    CFRelease(copy);
    return result;
}
