/*
 * Lists the logical drives and reads their readiness and labels. GetDrives answers from the test
 * source when one is set, and otherwise makes an entry for each drive in the Win32 mask. Those
 * entries are marked _system, so IsReady and VolumeLabel query the drive on each call; entries
 * without the mark answer from their stored fields.
 */
#include "standin/clr/DriveInfo.h"

#include <windows.h>

#include <mutex>

namespace clr {

namespace {
std::mutex gSourceMutex;
DriveInfo::DriveSource gSource;
}  // namespace

void DriveInfo::setDriveSourceForTesting(DriveSource source)
{
    std::lock_guard<std::mutex> guard(gSourceMutex);
    gSource = std::move(source);
}

std::vector<DriveInfo> DriveInfo::GetDrives()
{
    DriveSource source;
    {
        // Only the copy is made under the lock; the source runs after its release, so it may set
        // another source without deadlock.
        std::lock_guard<std::mutex> guard(gSourceMutex);
        source = gSource;
    }
    if (source)
        return source();

    DWORD mask = GetLogicalDrives();
    if (mask == 0)
        throw IOException("GetLogicalDrives failed");
    std::vector<DriveInfo> drives;
    for (int letter = 0; letter < 26; ++letter) {
        // Bit 0 is A, so a mask of 5 gives A and C.
        if (!(mask & (1u << letter)))
            continue;
        wchar_t root[4] = {static_cast<wchar_t>(L'A' + letter), L':', L'\\', 0};
        DriveInfo drive;
        drive._name = String(root, 3);
        // The enum's numbers match the Win32 drive type constants, which makes the cast valid.
        drive._type = static_cast<DriveType>(GetDriveTypeW(root));
        drive._system = true;
        drives.push_back(std::move(drive));
    }
    return drives;
}

namespace {

// The drive's label, without an error box for an empty removable drive;
// false when the drive cannot be read.
bool readVolumeLabel(const String& root, String* outLabel)
{
    // The error mode belongs to the whole process, so it is put back before the result is checked,
    // on success and failure alike.
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    wchar_t label[MAX_PATH + 1] = {0};
    const BOOL haveInfo =
        GetVolumeInformationW(root.units().c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0);
    SetErrorMode(oldMode);
    if (!haveInfo)
        return false;
    if (outLabel)
        *outLabel = String(std::wstring(label));
    return true;
}

}  // namespace

bool DriveInfo::IsReady() const
{
    if (_system)
        return readVolumeLabel(_name, nullptr);
    return _isReady;
}

String DriveInfo::VolumeLabel() const
{
    if (_system) {
        String label;
        if (!readVolumeLabel(_name, &label))
            throw IOException("The device is not ready.");
        return label;
    }
    if (!_labelReadable)
        throw IOException("The device is not ready.");
    return _label;
}

}  // namespace clr
