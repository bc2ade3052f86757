// The seams of the platform layer: what it takes from outside itself, lent by
// the runtime at start-up or replaced by tests. They follow the convention of
// text/MoxTextSeams.h: a std::function, the setter answers the one it
// replaced, an empty function restores the real one. The sets the runtime
// lends at start-up are installed whole and answer nothing (nobody puts them
// back); an empty member there is the default.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "text/MoxDateTime.h"
#include "text/MoxTextSeams.h"
#include "text/ucstring.h"

class MoxFileRef;

// ---- what the runtime lends

// Relative host paths (file:db.fmp12) are anchored at the front database's
// folder, else at the folder holding the host application. The host-location
// code installs the two finders; each fills the reference and answers whether
// it found the place. Until they are installed (or with empty functions) a
// relative host path is read from the root.
using MoxLocationFinder = std::function<bool(MoxFileRef* outLocation)>;
void setMoxRelativePathAnchors(MoxLocationFinder inFrontDatabase, MoxLocationFinder inHostApplication);

// The debug log writes of the host and goes where the runtime says: the
// host's constants (the header lines), whether the host gives sessions (the
// session column), the session of the calling thread's current environment
// (false when there is none) and the plug-in's own location (the log folder
// goes beside it). The runtime installs them as soon as it is loaded, before
// the first line can be written. Until then, or with an empty function:
// constants 0, 0 and empty, no session column, and the folder is looked for at
// the top of the start-up volume and among the temporary items only.
struct MoxDebugLogHostConstants {
    std::int16_t apiVersion = 0;
    std::uint8_t product = 0;
    ucstring versionText;
};
struct MoxDebugLogHost {
    std::function<MoxDebugLogHostConstants()> hostConstants;
    std::function<bool()> hostHasSessions;
    std::function<bool(std::uint64_t* outSessionID)> currentSession;
    std::function<bool(MoxFileRef* outLocation)> pluginLocation;
};
void setMoxDebugLogHost(MoxDebugLogHost inHost);

// ---- for tests

// The one clock of the seams that fake "now": the current local date and
// time, as MoxDateTime::setToCurrent gives it. The volume cache and the
// preferences need the wall clock, not a monotonic one: the cache stores its
// time-outs and copes with the clock going back, and the reload rule compares
// with file dates. The thread's start-up limit would do with a monotonic
// clock, but keeps the wall-clock seconds it has always counted, so that one
// fake clock type serves all three.
using MoxClock = std::function<MoxDateTime()>;

// The clock of startThread's 10-second limit; moxThreadCurrentSeconds is its
// whole seconds (MoxDateTime::seconds).
MoxClock setMoxThreadClock(MoxClock clock);
std::uint32_t moxThreadCurrentSeconds();

// The clock the volume cache counts its 15 seconds with; moxPathClockSeconds
// is its whole seconds (MoxDateTime::seconds).
MoxClock setMoxPathClock(MoxClock clock);
std::uint32_t moxPathClockSeconds();

// Replaces the operating system's volume enumeration (not the cache in front
// of it): the function fills the list as volumeNames would and answers its
// result. Real one: the operating system's list.
using MoxVolumeSource = std::function<short(ucstringlist* outNames)>;
MoxVolumeSource setMoxVolumeSource(MoxVolumeSource source);

// Writes one line of debugOutput and FunctionDebug for the calling thread;
// the indent change is -1, 0 or +1 by the time it arrives here. Real one: the
// debug log (debugLogWriteLine); a writer that does nothing drops the lines.
using DebugLineWriter = std::function<void(const std::string& fileName, unsigned int lineNumber,
                                           const std::string& message, std::int8_t indentChange)>;
DebugLineWriter setDebugLineWriter(DebugLineWriter writer);

// A value: the top of the start-up volume (the second place the debug log
// tries), as a native path in a folder of the test's own; empty restores the
// real top.
void setDebugLogVolumeTopForTesting(const ucstring& nativeFolder);
