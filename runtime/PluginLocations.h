// The three places on disk that anchor the plug-in's own files: the host
// application (its preferences folder is found from it), the plug-in itself
// (the debug logs go next to it) and the database file of the current
// calculation environment (relative host paths are read from its folder).
// Each fills the reference and answers whether it found the place; a null
// reference answers false. The reference is cleared first and, on failure,
// is left undefined or as the parse of the found path left it.
#pragma once

#include "platform/MoxFileRef.h"

// macOS: the application bundle, or the executable inside a host that is not
// one; Windows: the executable file.
bool fmAppLocation(MoxFileRef* outLocation);
// macOS: the plug-in's bundle folder; Windows: its library file.
bool pluginLocation(MoxFileRef* outLocation);
// The file the host answers for Get(FilePath) in its current environment.
// Host-interface errors while making or deleting the environment are raised.
bool frontDatabaseLocation(MoxFileRef* outLocation);

// Makes relative host paths resolve against the front database's folder, else
// the host application's; the plug-in's start-up calls it once.
void installPluginLocationAnchors();
