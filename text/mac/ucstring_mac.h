// Bridges between ucstring and Core Foundation strings (macOS form).
#pragma once

#include "standin/apple/CoreFoundation.h"
#include "text/ucstring.h"

// A new CFString of the same units (default allocator); the caller releases it.
// Null when Core Foundation cannot make it.
CFStringRef ucstringCreateCFStringRef(const ucstring& convert);
// The string's UTF-16 units; empty for a null string or when they cannot be copied.
ucstring ucstringFromCFStringRef(CFStringRef convert);
