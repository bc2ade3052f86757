#include "PluginRegistration.h"

#include "fmx/fmx.h"

const char* registrationLineBreak()
{
    return "\r";
}

bool registerExternalFunctionExAvailable()
{
    // The plug-in imports the host library weakly: a host without the call
    // leaves its address null instead of refusing to load the plug-in.
    auto* const address = &FM_ExprEnv_RegisterExternalFunctionEx;
    return address != nullptr;
}
