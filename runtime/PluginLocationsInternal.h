// The rules the three location operations share, for the per-system halves.
#pragma once

#include "platform/MoxFileRef.h"

namespace pluginlocation {

// Undefined, no items, no error text, no protocol.
void reset(MoxFileRef* location);
// Parses the path into the reference; true only when it is then valid (the
// item, or failing that its folder, exists).
bool parseFoundPath(MoxFileRef* location, const ucstring& path);
// The success line of the debug log: label + the canonical path.
void logFound(const char* label, const MoxFileRef& location);

}  // namespace pluginlocation
