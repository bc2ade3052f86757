// The managed runtime's drive list as the Windows form uses it: each logical
// drive with its type, readiness and volume label, over Win32.
#pragma once

#include "standin/clr/ClrString.h"

#include <functional>
#include <stdexcept>
#include <vector>

namespace clr {

enum class DriveType { Unknown = 0, NoRootDirectory = 1, Removable = 2, Fixed = 3, Network = 4, CDRom = 5, Ram = 6 };

// What the runtime throws when a drive cannot be asked (not ready, no access).
class IOException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DriveInfo {
public:
    DriveInfo() = default;
    // A drive as the runtime describes it; labelReadable false makes
    // VolumeLabel throw, as for a drive that cannot be read.
    DriveInfo(String name, DriveType type, bool isReady, String label, bool labelReadable = true)
        : _name(std::move(name)), _type(type), _isReady(isReady), _label(std::move(label)),
          _labelReadable(labelReadable)
    {
    }

    // Every logical drive, A first. Throws IOException when the list cannot be had.
    static std::vector<DriveInfo> GetDrives();

    const String& Name() const { return _name; }  // "C:\"
    DriveType GetDriveType() const { return _type; }
    // Asks the drive each time, as the runtime does: the list itself never
    // touches a drive (an empty floppy or a lost share could hold it up).
    bool IsReady() const;
    // Throws IOException when the drive cannot be read.
    String VolumeLabel() const;

    // Tests replace the machine's drives with their own; an empty function
    // restores them.
    using DriveSource = std::function<std::vector<DriveInfo>()>;
    static void setDriveSourceForTesting(DriveSource source);

private:
    String _name;
    DriveType _type = DriveType::Unknown;
    bool _isReady = false;
    String _label;
    bool _labelReadable = true;
    bool _system = false;  // a drive of this machine, asked when a property is read
};

}  // namespace clr
