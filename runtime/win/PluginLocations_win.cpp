// The Windows form of the host application's and the plug-in's locations:
// the file names of the process's executable and of the plug-in's library.
#include <windows.h>

#include "PluginLocations.h"

#include "PluginLocationsInternal.h"

#include "text/StringUtils.h"
#include "text/win/ucstring_win.h"

#include <string>

namespace {

// The plug-in library's own file name.
const wchar_t kPluginModuleName[] = L"Mox_Sorvane_WIN.fmx64";

// The module's full file name (at most 260 units); empty on failure.
ucstring moduleFileName(HMODULE module)
{
    wchar_t buffer[MAX_PATH + 1] = {0};
    const DWORD length = GetModuleFileNameW(module, buffer, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return ucstring();
    return ucstringFromSystemString(clr::String(buffer, length));
}

bool locate(MoxFileRef* outLocation, HMODULE module, const char* label)
{
    if (outLocation == nullptr)
        return false;
    pluginlocation::reset(outLocation);
    const ucstring path = moduleFileName(module);
    if (!pluginlocation::parseFoundPath(outLocation, path))
        return false;
    pluginlocation::logFound(label, *outLocation);
    return true;
}

}  // namespace

bool fmAppLocation(MoxFileRef* outLocation)
{
    return locate(outLocation, nullptr, "fmAppLocation: ");
}

bool pluginLocation(MoxFileRef* outLocation)
{
    if (outLocation == nullptr)
        return false;
    // Without the library loaded the module handle would be null, which names
    // the host's executable: that is not the plug-in, so it is no answer.
    HMODULE module = GetModuleHandleW(kPluginModuleName);
    if (module == nullptr) {
        pluginlocation::reset(outLocation);
        return false;
    }
    return locate(outLocation, module, "pluginLocation: ");
}
