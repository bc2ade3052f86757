// The Core Foundation calls the macOS form makes, declared here for the build
// that has no Apple frameworks. Only the string calls so far; the objects are
// reference-counted and immutable unless created mutable.
#pragma once

#include <cstdint>

extern "C" {

typedef unsigned char Boolean;
typedef long CFIndex;
typedef unsigned long CFOptionFlags;
typedef unsigned short UniChar;
typedef const void* CFTypeRef;

typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFString* CFStringRef;
typedef struct __CFString* CFMutableStringRef;

typedef struct {
    CFIndex location;
    CFIndex length;
} CFRange;

static inline CFRange CFRangeMake(CFIndex location, CFIndex length)
{
    CFRange r = {location, length};
    return r;
}

typedef enum {
    kCFStringNormalizationFormD = 0,
    kCFStringNormalizationFormKD = 1,
    kCFStringNormalizationFormC = 2,
    kCFStringNormalizationFormKC = 3,
} CFStringNormalizationForm;

extern const CFAllocatorRef kCFAllocatorDefault;

CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars, CFIndex numChars);
CFIndex CFStringGetLength(CFStringRef theString);
// The string's units in place, or null when they are not held as UTF-16 (as
// for mutable strings here); callers then copy with CFStringGetCharacters.
const UniChar* CFStringGetCharactersPtr(CFStringRef theString);
void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer);
typedef unsigned int CFStringEncoding;
enum { kCFStringEncodingUTF8 = 0x08000100 };

// maxLength 0 means unlimited; an append past it is refused.
CFMutableStringRef CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength);
// Only UTF-8 is taken here; text that is not valid UTF-8 is refused.
void CFStringAppendCString(CFMutableStringRef theString, const char* cStr, CFStringEncoding encoding);
// maxLength 0 means unlimited.
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef alloc, CFIndex maxLength, CFStringRef theString);
void CFStringNormalize(CFMutableStringRef theString, CFStringNormalizationForm theForm);

}  // extern "C"
