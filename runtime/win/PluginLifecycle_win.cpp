/*
 * Forwards the plug-in's bind and release steps to the host-function slots.
 */
#include "PluginLifecycle.h"

#include "FMXExtensions_win.h"

void pluginBindHostFunctions()
{
    loadFMXAPIExtensions();
}

void pluginReleaseHostFunctions()
{
    resetFMXAPIExtensions();
}
