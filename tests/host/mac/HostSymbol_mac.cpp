// The host library's exports through the dynamic loader's global scope.
#include "../HostSymbol.h"

#include <dlfcn.h>

namespace hosttest {
void* hostLibrarySymbol(const char* name)
{
    return dlsym(RTLD_DEFAULT, name);
}
}  // namespace hosttest
