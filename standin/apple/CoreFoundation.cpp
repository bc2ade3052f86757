// Core Foundation strings for the build without Apple frameworks: a reference-
// counted UTF-16 buffer, normalised through ICU.
#include "standin/apple/CoreFoundation.h"

#include <atomic>
#include <new>
#include <string>

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

// Holds no state. It exists so that the default allocator has an address; the create calls here
// ignore the allocator they are given and use new.
struct __CFAllocator {};

// One type stands behind both the immutable and the mutable references. CFRetain and CFRelease
// cast whatever they get to it, so only strings may be passed to them.
struct __CFString {
    // Starts at 1, the reference the creating caller owns and must release.
    std::atomic<long> retainCount{1};
    bool isMutable = false;
    // Counted in UTF-16 units; CFStringAppendCString enforces it.
    CFIndex maxLength = 0;
    std::u16string units;
};

namespace {
__CFAllocator gDefaultAllocator;
}

extern "C" {

const CFAllocatorRef kCFAllocatorDefault = &gDefaultAllocator;

CFTypeRef CFRetain(CFTypeRef cf)
{
    if (cf)
        static_cast<__CFString*>(const_cast<void*>(cf))->retainCount.fetch_add(1);
    return cf;
}

void CFRelease(CFTypeRef cf)
{
    if (cf == nullptr)
        return;
    auto* s = static_cast<__CFString*>(const_cast<void*>(cf));
    // fetch_sub returns the count from before the subtraction, so 1 means this call gave up the
    // last reference. With two holders the first release sees 2 and keeps the string.
    if (s->retainCount.fetch_sub(1) == 1)
        delete s;
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars)
{
    // A null pointer is accepted with a count of 0 and gives an empty string.
    if (numChars < 0 || (numChars > 0 && chars == nullptr))
        return nullptr;
    auto* s = new (std::nothrow) __CFString;
    if (s == nullptr)
        return nullptr;
    // No exception may leave these C functions, so a failed allocation is turned into a null
    // result.
    try {
        s->units.assign(reinterpret_cast<const char16_t*>(chars), static_cast<std::size_t>(numChars));
    } catch (...) {
        delete s;
        return nullptr;
    }
    return s;
}

CFIndex CFStringGetLength(CFStringRef theString)
{
    return theString ? static_cast<CFIndex>(theString->units.size()) : 0;
}

const UniChar* CFStringGetCharactersPtr(CFStringRef theString)
{
    // An append or a normalisation can move a mutable string's buffer, so no pointer into it is
    // handed out.
    if (theString == nullptr || theString->isMutable)
        return nullptr;
    return reinterpret_cast<const UniChar*>(theString->units.data());
}

void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer)
{
    if (theString == nullptr || buffer == nullptr || range.location < 0 || range.length <= 0)
        return;
    const std::size_t size = theString->units.size();
    const std::size_t from = static_cast<std::size_t>(range.location);
    // Must come before the subtraction below, which would wrap if the start lay past the end.
    if (from >= size)
        return;
    std::size_t count = static_cast<std::size_t>(range.length);
    // Clips to what is left: with 5 units, location 3 and length 10, 2 units are copied. No
    // terminator is added.
    if (count > size - from)
        count = size - from;
    theString->units.copy(reinterpret_cast<char16_t*>(buffer), count, from);
}

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex maxLength, CFStringRef theString)
{
    if (theString == nullptr)
        return nullptr;
    // A source longer than the limit is refused, not cut: 5 units with maxLength 3 give null.
    if (maxLength > 0 && static_cast<std::size_t>(maxLength) < theString->units.size())
        return nullptr;
    auto* s = new (std::nothrow) __CFString;
    if (s == nullptr)
        return nullptr;
    s->isMutable = true;
    try {
        s->units = theString->units;
    } catch (...) {
        delete s;
        return nullptr;
    }
    return s;
}

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex maxLength)
{
    auto* s = new (std::nothrow) __CFString;
    if (s == nullptr)
        return nullptr;
    s->isMutable = true;
    s->maxLength = maxLength > 0 ? maxLength : 0;
    return s;
}

void CFStringAppendCString(CFMutableStringRef theString, const char* cStr, CFStringEncoding encoding)
{
    if (theString == nullptr || cStr == nullptr || encoding != kCFStringEncodingUTF8)
        return;
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    // With no destination ICU only counts the UTF-16 units, so the overflow status is expected
    // here. The two UTF-8 bytes of "é" count as one unit.
    u_strFromUTF8(nullptr, 0, &length, cStr, -1, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return;
    // The text goes in whole or not at all: with a limit of 10, 8 units held and 3 to add, nothing
    // is appended.
    if (theString->maxLength > 0 &&
        theString->units.size() + static_cast<std::size_t>(length) > static_cast<std::size_t>(theString->maxLength))
        return;
    try {
        std::u16string added(static_cast<std::size_t>(length), u'\0');
        status = U_ZERO_ERROR;
        u_strFromUTF8(reinterpret_cast<UChar*>(added.data()), length, nullptr, cStr, -1, &status);
        // The buffer has no room for a terminator, which ICU reports as a warning only.
        if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
            return;
        theString->units += added;
    } catch (...) {
    }
}

void CFStringNormalize(CFMutableStringRef theString, CFStringNormalizationForm theForm)
{
    if (theString == nullptr || theString->units.empty())
        return;
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* normalizer = nullptr;
    switch (theForm) {
    case kCFStringNormalizationFormD: normalizer = unorm2_getNFDInstance(&status); break;
    case kCFStringNormalizationFormKD: normalizer = unorm2_getNFKDInstance(&status); break;
    case kCFStringNormalizationFormC: normalizer = unorm2_getNFCInstance(&status); break;
    case kCFStringNormalizationFormKC: normalizer = unorm2_getNFKCInstance(&status); break;
    }
    // A form outside the four cases leaves the normalizer null and the string unchanged.
    if (normalizer == nullptr || U_FAILURE(status))
        return;
    const std::u16string& source = theString->units;
    const int32_t sourceLength = static_cast<int32_t>(source.size());
    // Measure first, then normalise into a buffer of that size.
    int32_t needed =
        unorm2_normalize(normalizer, reinterpret_cast<const UChar*>(source.data()), sourceLength, nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return;
    std::u16string result;
    try {
        result.resize(static_cast<std::size_t>(needed));
    } catch (...) {
        return;
    }
    // ICU calls do nothing when handed a failed status, so the overflow from measuring must be
    // cleared first.
    status = U_ZERO_ERROR;
    unorm2_normalize(normalizer, reinterpret_cast<const UChar*>(source.data()), sourceLength,
                     reinterpret_cast<UChar*>(result.data()), needed, &status);
    if (U_FAILURE(status))
        return;
    // Swapped in only after success, so each earlier return leaves the old text whole. The source
    // refers to these same units and could not have been the output buffer.
    theString->units.swap(result);
}

}  // extern "C"
