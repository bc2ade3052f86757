// The host library's exports, found in the loaded FMWrapper.dll as the
// plug-in's Windows form finds them.
#include "../HostSymbol.h"

#include <windows.h>

namespace hosttest {
void* hostLibrarySymbol(const char* name)
{
    HMODULE m = GetModuleHandleA("FMWrapper.DLL");
    return m ? reinterpret_cast<void*>(GetProcAddress(m, name)) : nullptr;
}
}  // namespace hosttest
