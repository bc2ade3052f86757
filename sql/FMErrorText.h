// The readable English text of a host error number, as the plug-in's messages
// show a host failure that came without a description of its own.
#pragma once

#include <cstdint>

#include "text/ucstring.h"

// The number's text, a blank and the number in parentheses: "No error (0)",
// "Unknown Error (305)". Never fails and keeps no state; any thread may call it.
ucstring ucstringFromFMError(std::int32_t fmError);
