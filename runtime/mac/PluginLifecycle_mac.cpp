#include "PluginLifecycle.h"

// The macOS form imports the newer host functions weakly; there is nothing to bind.
void pluginBindHostFunctions() {}
void pluginReleaseHostFunctions() {}
