// The Windows form reaches the newer host functions through its forwarders,
// bound by the host's interface version as start-up binds them.
#include "win/FMXExtensions_win.h"

void rtcoreBindNewerHostFunctions()
{
    resetFMXAPIExtensions();
    loadFMXAPIExtensions();
}
