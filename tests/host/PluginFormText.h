// What differs between the plug-in's two forms in the texts it registers.
#pragma once

#include <string>

namespace hosttest {
// The line break inside registered prototypes: CR (macOS form), CR LF (Windows form).
std::u16string registeredLineBreak();
}  // namespace hosttest
