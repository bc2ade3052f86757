#pragma once
// What the debug-log tests need of each form: a plug-in the log can find
// itself next to, the form's line end, and where the temporary-items folder is.

#include <filesystem>
#include <string>

namespace debuglogtest {

// Puts a plug-in into the folder (macOS: a bundle declaring the plug-in's
// identifier; Windows: a library loaded under the plug-in's file name) and
// makes it the one the log finds; removePlugin undoes it.
void placePluginIn(const std::filesystem::path& folder);
void removePlugin();

std::string lineEnd();

// macOS: the stand-in's folder of the per-user temporary items is moved into
// the folder (empty restores it); Windows: the system's temporary path stays.
void setTemporaryRoot(const std::filesystem::path& folder);

}  // namespace debuglogtest
