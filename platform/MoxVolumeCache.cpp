// The volume list and the start-up volume's name, kept for 15 seconds in the
// core configuration store while the plug-in thread runs (and computed on
// every call before and after it). The enumeration itself is per system.

#include "MoxFileRef.h"

#include "MoxConfig.h"
#include "MoxDebug.h"
#include "MoxFileRefInternal.h"
#include "MoxSeams.h"

#include "text/MoxDateTime.h"
#include "text/MoxVariable.h"
#include "text/MoxVariableArray.h"

#include <mutex>

namespace {

constexpr std::uint32_t kCacheSeconds = 15;
constexpr int kConfigLockWait = 30000;

// Made on first use and never destroyed, like the rest of the path model's
// process-wide state.
MoxSeam<MoxDateTime()>& clockSeam()
{
    static auto* seam = new MoxSeam<MoxDateTime()>;
    return *seam;
}
MoxSeam<short(ucstringlist*)>& volumeSourceSeam()
{
    static auto* seam = new MoxSeam<short(ucstringlist*)>;
    return *seam;
}

void logFailure(const char* lead, const ucstring& reason)
{
    if (moxpath::debugModeOn())
        logLine(__FILE__, __LINE__, u8text(lead) + reason);
}

short enumerateVolumes(ucstringlist* outNames)
{
    if (const MoxVolumeSource source = volumeSourceSeam().current())
        return source(outNames);
    return moxpath::buildVolumeNames(outNames);
}

// A stored value counts until its time-out. The clock is local time, which
// jumps back when summer time ends or the clock is set: a time-out further
// ahead than one cache period was set by a clock now behind, and is stale.
bool servable(std::uint32_t now, std::int64_t timeout)
{
    const std::int64_t current = static_cast<std::int64_t>(now);
    return current < timeout && timeout - current <= static_cast<std::int64_t>(kCacheSeconds);
}

// Holds the core configuration lock for one scope once it was taken.
class ConfigLockHold {
public:
    ~ConfigLockHold() { unlockMoxConfigLock(); }
};

}  // namespace

MoxClock setMoxPathClock(MoxClock clock)
{
    return clockSeam().exchange(std::move(clock));
}

std::uint32_t moxPathClockSeconds()
{
    if (const MoxClock clock = clockSeam().current())
        return clock().seconds();
    return MoxDateTime().seconds();
}

MoxVolumeSource setMoxVolumeSource(MoxVolumeSource source)
{
    return volumeSourceSeam().exchange(std::move(source));
}

ucstring MoxFileRef::rootVolumeName()
{
    if (!moxMultiThreaded())
        return moxpath::findRootVolumeName();

    std::uint32_t now = moxPathClockSeconds();
    ucstring lockError = lockMoxConfigLock(kConfigLockWait);
    if (!lockError.empty()) {
        logFailure("Could not get Mox Config Lock: ", lockError);
        return ucstring();
    }
    ConfigLockHold hold;
    MoxVariableArray::iterator nameVar, timeoutVar;
    ucstring error = getMutableMoxConfigVar(u8text("RootVolName"), &nameVar);
    if (!error.empty()) {
        logFailure("Could not get RootVolName Config Var: ", error);
        return ucstring();
    }
    error = getMutableMoxConfigVar(u8text("RootVolNameTimeout"), &timeoutVar);
    if (!error.empty()) {
        logFailure("Could not get RootVolNameTimeout Config Var: ", error);
        nameVar->clear(false);
        nameVar->setStringValue(ucstring());
        return ucstring();
    }
    if (servable(now, timeoutVar->integerValue()) && !nameVar->stringValue().empty())
        return nameVar->stringValue();

    timeoutVar->clear(false);
    timeoutVar->setIntegerValue(static_cast<std::int64_t>(now) + kCacheSeconds);
    ucstring name = moxpath::findRootVolumeName();
    nameVar->clear(false);
    nameVar->setStringValue(name);
    return name;
}

short MoxFileRef::volumeNames(ucstringlist* outNames)
{
    if (!moxMultiThreaded()) {
        ucstringlist built;
        short count = enumerateVolumes(&built);
        if (count && outNames)
            *outNames = std::move(built);
        return count;
    }

    std::uint32_t now = moxPathClockSeconds();
    ucstring lockError = lockMoxConfigLock(kConfigLockWait);
    if (!lockError.empty()) {
        logFailure("Could not get Mox Config Lock: ", lockError);
        return 0;
    }
    ConfigLockHold hold;
    MoxVariableArray::iterator listVar, timeoutVar;
    ucstring error = getMutableMoxConfigVar(u8text("VolNames"), &listVar);
    if (!error.empty()) {
        logFailure("Could not get volNames Config Var: ", error);
        return 0;
    }
    error = getMutableMoxConfigVar(u8text("VolNamesTimeout"), &timeoutVar);
    if (!error.empty()) {
        logFailure("Could not get volNamesTimeout Config Var: ", error);
        return 0;
    }
    if (servable(now, timeoutVar->integerValue()) && !listVar->listValue().empty()) {
        if (outNames)
            *outNames = listVar->listValue();
        return static_cast<short>(listVar->listValue().size());
    }

    timeoutVar->clear(false);
    timeoutVar->setIntegerValue(static_cast<std::int64_t>(now) + kCacheSeconds);
    ucstringlist built;
    short count = enumerateVolumes(&built);
    if (!count)
        return 0;  // the stored list stays as it was
    listVar->clear(false);
    listVar->setListValue(built);
    if (outNames)
        *outNames = std::move(built);
    return count;
}
