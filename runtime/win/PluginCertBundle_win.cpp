// The Windows form would read the bundle from the library's embedded
// resource set; the library embeds none, so the export removes an old copy
// and reports that the resource cannot be had.
#include "PluginCertBundle.h"

ucstring exportCURLCAFile(const MoxFileRef& path, std::string*)
{
    MoxFileRef target;
    const ucstring error = plugincertbundle::prepareTarget(path, MoxFileRefPathStyleWindows, &target);
    if (!error.empty())
        return error;
    return ucstringFromUTF8CStr(
        "An exception was thrown trying to Get Resource Stream: The resource set \"Mox_Sorvane_WIN.Plugin_RC\" holds no "
        "resource named \"curl-ca-bundle\".");
}
