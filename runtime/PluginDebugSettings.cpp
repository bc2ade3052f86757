/*
 * Sets all three debug-log settings together; Configure's undo also calls it to put them back
 * after a failed save.
 */
#include "PluginDebugSettings.h"

#include "platform/MoxDebugLog.h"

void pluginApplyDebugSettings(bool debugOn, bool extra, bool systemLog)
{
    if (debugOn)
        setDebugMode(DebugModeTypeOn, ucstringFromUTF8CStr(kPluginAppName), ucstringFromUTF8CStr(kPluginVersionText),
                     ucstringFromUTF8CStr(kPluginCoreVersionText));
    else
        setDebugMode(DebugModeTypeOff, ucstring(), ucstring(), ucstring());
    // Passed on even when debugOn is false, so neither setting depends on the mode.
    setExtraDebugInfo(extra);
    setUseSystemLog(systemLog);
}
