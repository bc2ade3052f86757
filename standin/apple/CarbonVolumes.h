// The Carbon volume and Folder Manager calls of the macOS form: volumes by
// index and the folders the path model needs. Without Apple frameworks the
// volume list is a table: by default the root file system alone, mounted at
// "/" as the start-up volume; tests put their own table in its place.
#pragma once

#include <string>
#include <vector>

#include "standin/apple/CarbonFiles.h"

extern "C" {

typedef UInt32 FSVolumeInfoBitmap;
typedef UInt32 ItemCount;

enum { kFSInvalidVolumeRefNum = 0 };
enum {
    kFSVolInfoNone = 0x0000,
    kFSVolInfoFlags = 0x0200
};
// The volume flag of the start-up (default) volume.
enum { kFSVolFlagDefaultVolumeMask = 0x0020 };

struct FSVolumeInfo {
    UInt16 flags;
};

// With ioVRefNum kFSInvalidVolumeRefNum the volume is picked by volumeIndex,
// from 1; an index past the last volume fails with nsvErr.
struct FSVolumeInfoParam {
    OSErr ioResult;
    FSVolumeRefNum ioVRefNum;
    ItemCount volumeIndex;
    FSVolumeRefNum actualVolume;  // out
    FSVolumeInfoBitmap whichInfo;
    FSVolumeInfo* volumeInfo;     // out, when given
    HFSUniStr255* volumeName;     // out, when given
    FSRef* ref;                   // out, when given: the volume's root folder
};

OSErr PBGetVolumeInfoSync(FSVolumeInfoParam* paramBlock);

// Folder Manager.
typedef OSType FolderType;
enum { kOnAppropriateDisk = -32767, kSystemDomain = -32766, kLocalDomain = -32765, kUserDomain = -32763 };
enum {
    kSystemFolderType = 0x6D616373,       // 'macs'
    kCurrentUserFolderType = 0x63757372   // 'cusr'
};
enum { kDontCreateFolder = 0, kCreateFolder = 1 };

// The folder of that type in that domain; fnfErr when there is none.
OSErr FSFindFolder(SInt16 vRefNum, FolderType folderType, Boolean createFolder, FSRef* foundRef);

}  // extern "C"

namespace standin {

struct VolumeTableEntry {
    std::string name;       // UTF-8, as the file system shows it
    std::string mountPath;  // absolute POSIX path of the volume's root
    UInt16 flags = 0;       // kFSVolFlagDefaultVolumeMask for the start-up volume
};

// Replaces the volume table; an empty table restores the root file system.
void setVolumeTableForTesting(std::vector<VolumeTableEntry> table);
// Replaces the current user's home folder; an empty path restores the
// account's own (from the user database, not the environment).
void setHomeFolderForTesting(std::string path);

}  // namespace standin
