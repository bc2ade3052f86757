// Core Foundation URLs, as far as the macOS form turns native file references
// into POSIX paths. A URL here is the Core Foundation string of its absolute
// POSIX path, so CFRetain and CFRelease work on it as on any string.
#pragma once

#include "standin/apple/CarbonFiles.h"
#include "standin/apple/CoreFoundation.h"

extern "C" {

typedef const struct __CFURL* CFURLRef;

typedef enum { kCFURLPOSIXPathStyle = 0, kCFURLHFSPathStyle = 1, kCFURLWindowsPathStyle = 2 } CFURLPathStyle;

// The file URL of the item; null when the reference is null or empty.
CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* fsRef);
// The URL's path in the style asked for (POSIX only here; null otherwise).
// A folder's path has no trailing "/" except for the root.
CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle);
// Every URL here is absolute already: another reference to the same URL.
CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL);

}  // extern "C"
