// The locations' shared rules, the front database (the same in both forms)
// and the anchors of relative host paths.
#include "PluginLocations.h"

#include "PluginLocationsInternal.h"

#include "EnvEvaluate.h"
#include "HostConstants.h"

#include "platform/MoxDebug.h"
#include "platform/MoxSeams.h"

#include "text/StringUtils.h"

namespace pluginlocation {

void reset(MoxFileRef* location)
{
    location->setDefined(false);
    location->mutablePathList().clear();
    location->mutableErrorString().clear();
    location->mutableProtocol().clear();
}

bool parseFoundPath(MoxFileRef* location, const ucstring& path)
{
    if (path.empty() || !location->parsePath(path))
        return false;
    return location->isValid(nullptr, nullptr, false);
}

void logFound(const char* label, const MoxFileRef& location)
{
    if (debugMode() == DebugModeTypeOff)
        return;
    debugOutput(__FILE__, __LINE__,
                ucstringFromUTF8CStr(label) + location.pathAsString(MoxFileRefPathStyleCanonical, true), 0);
}

}  // namespace pluginlocation

namespace {

// Set while this thread asks the host for the front database. The answer is
// parsed with relative host paths anchored here again; a host path that came
// back relative must not send the parse round for ever.
thread_local bool tFindingFrontDatabase = false;

struct FindingFrontDatabase {
    FindingFrontDatabase() { tFindingFrontDatabase = true; }
    ~FindingFrontDatabase() { tFindingFrontDatabase = false; }
};

}  // namespace

bool frontDatabaseLocation(MoxFileRef* outLocation)
{
    if (outLocation == nullptr)
        return false;
    pluginlocation::reset(outLocation);
    if (tFindingFrontDatabase)
        return false;
    FindingFrontDatabase finding;

    FMX_ExternCallStruct* call = gFMX_ExternCallPtr.load();
    if (call == nullptr || call->cCurrentEnv == nullptr)
        return false;
    fmx::ExprEnvAutoPtr env;
    if (call->cCurrentEnv(env.get()) != 0)
        return false;
    ucstring path;
    if (!envEvaluate(*env, ucstringFromUTF8CStr("Get(FilePath)"), &path, false).empty())
        return false;
    if (!pluginlocation::parseFoundPath(outLocation, path))
        return false;
    pluginlocation::logFound("frontDatabaseLocation: ", *outLocation);
    return true;
}

void installPluginLocationAnchors()
{
    setMoxRelativePathAnchors(&frontDatabaseLocation, &fmAppLocation);
}
