// The preferences' one door to the debug log's settings: a load applies the
// three settings from the file, with the product's name and versions.
#pragma once

inline constexpr char kPluginAppName[] = "Mox Sorvane";
inline constexpr char kPluginVersionText[] = "2.1.0";
inline constexpr char kPluginCoreVersionText[] = "5.4.4.1";

void pluginApplyDebugSettings(bool debugOn, bool extraDebugInfo, bool useSystemLog);
