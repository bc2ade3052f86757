// The operating system's description, one line of the debug log's header:
// macOSVersion() in the macOS form, winOSVersion() in the Windows form.
#pragma once

#include <string>

std::string moxOSVersionText();
