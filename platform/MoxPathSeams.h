#pragma once
// What the path model takes from outside itself, replaceable so that the
// host-location code can plug in and tests can pin everything down.

#include "MoxFileRef.h"

#include <cstdint>
#include <functional>

// Seconds of the local time of day since 1970, as MoxDateTime::seconds gives
// them; the volume cache counts its 15 seconds with it. An empty function
// restores the real clock.
using MoxSecondsClock = std::function<std::uint32_t()>;
void setMoxPathClock(MoxSecondsClock inClock);
std::uint32_t moxPathClockSeconds();

// Replaces the operating system's volume enumeration (not the cache in front
// of it): the function fills the list as volumeNames would and answers its
// result. An empty function restores the operating system's list.
using MoxVolumeSource = std::function<short(ucstringlist* outNames)>;
void setMoxVolumeSource(MoxVolumeSource inSource);

// Relative host paths (file:db.fmp12) are anchored at the front database's
// folder, else at the folder holding the host application. The host-location
// code installs the two finders; each fills the reference and answers whether
// it found the place. Until they are installed (or with empty functions) a
// relative host path is read from the root.
using MoxLocationFinder = std::function<bool(MoxFileRef* outLocation)>;
void setMoxRelativePathAnchors(MoxLocationFinder inFrontDatabase, MoxLocationFinder inHostApplication);
