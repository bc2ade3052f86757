// Core Foundation bundles, as far as the macOS form finds the host
// application and itself. A bundle is a folder X with Contents/Info.plist and
// its loadable module in Contents/MacOS. Here the main bundle comes from the
// process's executable, and a bundle is found by identifier among the loaded
// modules (the stand-in's own module first, found through dladdr), its
// identifier read from CFBundleIdentifier in Contents/Info.plist. Bundles
// follow the Get rule: they are never released.
#pragma once

#include <string>

#include "standin/apple/CFURL.h"
#include "standin/apple/CoreFoundation.h"

extern "C" {

typedef struct __CFBundle* CFBundleRef;

// The process's bundle: the folder X of X/Contents/MacOS/<executable>, else
// the folder that holds the executable.
CFBundleRef CFBundleGetMainBundle(void);
// The loaded bundle of that identifier; null when none is loaded.
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID);
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
// The file of that name (with the type as its extension when given) in the
// bundle's Contents/Resources, or in its sub-folder; null when there is none.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName);

}  // extern "C"

namespace standin {

// Replaces the path of the process's executable; empty restores it.
void setMainExecutablePathForTesting(std::string path);
// Replaces the path of the stand-in's own module (the plug-in); empty
// restores it.
void setOwnModulePathForTesting(std::string path);
// CFBundleIdentifier of an Info.plist text; empty when it has none.
std::string bundleIdentifierOfPlist(const std::string& plistText);

}  // namespace standin
