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
enum { kFSVolInfoNone = 0x0000, kFSVolInfoFlags = 0x0200 };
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
    FSVolumeInfo* volumeInfo;  // out, when given
    HFSUniStr255* volumeName;  // out, when given
    FSRef* ref;                // out, when given: the volume's root folder
};

OSErr PBGetVolumeInfoSync(FSVolumeInfoParam* paramBlock);

// Folder Manager.
typedef OSType FolderType;
enum { kOnAppropriateDisk = -32767, kSystemDomain = -32766, kLocalDomain = -32765, kUserDomain = -32763 };
enum {
    kSystemFolderType = 0x6D616373,              // 'macs'
    kCurrentUserFolderType = 0x63757372,         // 'cusr'
    kDesktopFolderType = 0x6465736B,             // 'desk'
    kSystemDesktopFolderType = 0x7364736B,       // 'sdsk'
    kTrashFolderType = 0x74727368,               // 'trsh'
    kStartupFolderType = 0x73747274,             // 'strt'
    kPreferencesFolderType = 0x70726566,         // 'pref'
    kApplicationSupportFolderType = 0x61737570,  // 'asup'
    kTemporaryFolderType = 0x74656D70,           // 'temp'
    kApplicationsFolderType = 0x61707073,        // 'apps'
    kDocumentsFolderType = 0x646F6373,           // 'docs'
    kChewableItemsFolderType = 0x666C6E74        // 'flnt'
};
enum { kDontCreateFolder = 0, kCreateFolder = 1 };

// The folder of that type in that domain; fnfErr when there is none. The
// user's own folders (below the home folder, and the per-user temporary and
// clean-up folders) are made when createFolder asks for it; folders of the
// system or of the disk are only found, never made, as a plug-in could not
// make them on a Mac either. The temporary and clean-up folders are inside a
// folder only the user can enter (made 0700); when that folder is a link,
// someone else's or open to others, permErr.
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
// Replaces the shared folder (normally /tmp) that holds each user's own
// folder "user-" and the user ID, in which the temporary-items and clean-up
// folders are; an empty path restores it.
void setTemporaryRootForTesting(std::string path);

}  // namespace standin
