// The Carbon File Manager calls the macOS form makes: native file references
// (FSRef), catalog information, creating and deleting items. Declared here
// for the build without Apple frameworks and carried out over POSIX; failures
// come back as macOS result codes (MacErrors.h).
#pragma once

#include <cstddef>

#include "standin/apple/MacErrors.h"
#include "standin/apple/MacTypes.h"
#include "standin/apple/UTCUtils.h"

extern "C" {

typedef unsigned char Boolean;
typedef unsigned short UniChar;
typedef unsigned long UniCharCount;
typedef UInt32 FSCatalogInfoBitmap;
typedef SInt16 FSVolumeRefNum;

// A reference to an existing file or folder. On a Mac it is opaque; here it
// holds the item's absolute path with every link resolved (with
// kFSPathMakeRefDoNotFollowLeafSymlink a leaf link is kept and names the link
// itself). Only the stand-in reads `path`.
struct FSRef {
    char path[4096];
};

// The name of the root file system when it is asked for as a volume (the
// catalog name of "/").
extern const char* const kStandinStartupVolumeName;

// Catalog information, the fields asked for by whichInfo.
enum {
    kFSCatInfoNone = 0x00000000,
    kFSCatInfoNodeFlags = 0x00000002,
    kFSCatInfoVolume = 0x00000004,
    kFSCatInfoParentDirID = 0x00000008,
    kFSCatInfoNodeID = 0x00000010,
    kFSCatInfoCreateDate = 0x00000020,
    kFSCatInfoContentMod = 0x00000040,
    kFSCatInfoAttrMod = 0x00000080,
    kFSCatInfoAccessDate = 0x00000100,
    kFSCatInfoBackupDate = 0x00000200,
    kFSCatInfoDataSizes = 0x00004000
};
enum { kFSNodeIsDirectoryMask = 0x0010 };
// The parent ID of a volume's root folder, and the root folder's own ID.
enum { fsRtParID = 1, fsRtDirID = 2 };

struct FSCatalogInfo {
    UInt16 nodeFlags;
    FSVolumeRefNum volume;
    UInt32 parentDirID;
    UInt32 nodeID;
    UTCDateTime createDate;
    UTCDateTime contentModDate;
    UTCDateTime attributeModDate;
    UTCDateTime accessDate;
    UTCDateTime backupDate;
    UInt64 dataLogicalSize;
    UInt64 dataPhysicalSize;
};

struct HFSUniStr255 {
    UInt16 length;
    UniChar unicode[255];
};

// The parameter block of the PB...Sync calls; each call reads the fields it
// needs and leaves its result in ioResult as well as returning it.
struct FSRefParam {
    OSErr ioResult;
    const FSRef* ref;  // the item (catalog, delete) or the parent folder (create)
    FSCatalogInfoBitmap whichInfo;
    FSCatalogInfo* catInfo;   // catalog: filled when given; create: ignored
    UniCharCount nameLength;  // create: the new item's name, at most 255 units,
    const UniChar* name;      //   in display form ("/" where POSIX shows ":")
    HFSUniStr255* outName;    // catalog: the item's name when given
    FSRef* parentRef;         // catalog: the folder holding the item when given
    FSRef* newRef;            // create: the new item when given
};

// The item named by a UTF-8 POSIX path; *isDirectory (when given) tells a
// folder. The path must name an existing item. As on a Mac, a symbolic link
// at the end of the path is followed: the reference names what it points to.
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);

typedef UInt32 OptionBits;
enum { kFSPathMakeRefDefaultOptions = 0, kFSPathMakeRefDoNotFollowLeafSymlink = 0x01 };
// FSPathMakeRef with options: kFSPathMakeRefDoNotFollowLeafSymlink names a
// leaf link itself (a file, not a folder), so that it can be deleted.
OSStatus FSPathMakeRefWithOptions(const UInt8* path, OptionBits options, FSRef* ref, Boolean* isDirectory);

OSErr PBGetCatalogInfoSync(FSRefParam* paramBlock);
OSErr PBCreateFileUnicodeSync(FSRefParam* paramBlock);
OSErr PBCreateDirectoryUnicodeSync(FSRefParam* paramBlock);
// Deletes a file, or a folder only when it is empty.
OSErr PBDeleteObjectSync(FSRefParam* paramBlock);

}  // extern "C"
