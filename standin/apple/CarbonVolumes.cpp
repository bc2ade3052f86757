/*
 * Answers which volumes exist and where the special folders are, as FSRefs built from plain paths.
 * PBGetVolumeInfoSync walks a table by index; FSFindFolder turns a folder type into a path, checks
 * or makes the folder, and stores the path without resolving links. Both read values that the
 * testing setters can replace, where an empty value means the built-in default. One mutex guards
 * those values, and readers take a copy, so no file system or account lookup runs under the lock.
 */
#include "standin/apple/CarbonVolumes.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <mutex>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/ustring.h>

namespace {

std::mutex gMutex;
std::vector<standin::VolumeTableEntry> gTable;
std::string gHomeFolder;
std::string gTemporaryRoot;

std::vector<standin::VolumeTableEntry> currentTable()
{
    std::lock_guard<std::mutex> guard(gMutex);
    if (!gTable.empty())
        return gTable;
    return {{kStandinStartupVolumeName, "/", kFSVolFlagDefaultVolumeMask}};
}

bool fillRef(const std::string& path, FSRef* ref)
{
    // The terminating NUL must fit too, so the longest path is one byte less than the array.
    if (path.empty() || path.size() >= sizeof ref->path)
        return false;
    std::memcpy(ref->path, path.c_str(), path.size() + 1);
    return true;
}

// stat follows links, so a link to a folder counts as one; usePrivateFolder needs lstat for that
// reason.
bool isFolder(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string accountHomeFolder()
{
    struct passwd entry;
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // The strings of entry lie in buffer, so pw_dir is copied out before buffer goes. A failed
    // lookup, or one that needs more room, gives an empty string.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return std::string();
    return found->pw_dir ? std::string(found->pw_dir) : std::string();
}

std::string homeFolder()
{
    std::string path;
    {
        std::lock_guard<std::mutex> guard(gMutex);
        path = gHomeFolder;
    }
    if (path.empty())
        path = accountHomeFolder();
    return path;
}

std::string temporaryRoot()
{
    std::lock_guard<std::mutex> guard(gMutex);
    return gTemporaryRoot.empty() ? std::string("/tmp") : gTemporaryRoot;
}

// Where a folder type lives, and whether the Folder Manager may make it. The
// per-user temporary folders live in a folder of the user's own
// (privateParent) inside the shared temporary folder.
struct FolderPlace {
    std::string path;
    bool mayCreate = false;
    std::string privateParent;
};

// The user's own folder for temporary items, as macOS keeps one per user:
// in a shared folder anyone may have made that name first, so it is used
// only when it is a real folder (not a link), owned by the user and closed to
// everyone else; otherwise permErr, and nothing is made in it.
OSErr usePrivateFolder(const std::string& path, bool create)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno != ENOENT || !create)
            return errno == ENOENT ? static_cast<OSErr>(fnfErr) : macErrorFromErrno(errno);
        // EEXIST means the name was made after the first lstat; the second lstat lets the checks
        // below judge whatever is there now.
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return macErrorFromErrno(errno);
        if (::lstat(path.c_str(), &info) != 0)
            return macErrorFromErrno(errno);
    }
    // The mask covers the group and other bits: mode 0700 leaves 0 and passes, 0750 leaves 050 and
    // is refused.
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0)
        return permErr;
    return noErr;
}

bool placeOf(SInt16 domain, FolderType folderType, FolderPlace* out)
{
    const std::string uid = std::to_string(static_cast<unsigned long>(getuid()));
    // Places that do not depend on the home folder come first, so they are found even when the
    // account has none.
    switch (folderType) {
    case kSystemFolderType:
        // The start-up volume's System folder; a Linux root has none, and the
        // root itself stands for it.
        out->path = isFolder("/System") ? "/System" : "/";
        return true;
    case kSystemDesktopFolderType: out->path = "/Desktop Folder"; return true;
    case kStartupFolderType: out->path = "/Library/StartupItems"; return true;
    case kApplicationsFolderType: out->path = "/Applications"; return true;
    case kTemporaryFolderType:
        // For user 501 and the default root this gives /tmp/user-501, with TemporaryItems inside
        // it.
        out->privateParent = temporaryRoot() + "/user-" + uid;
        out->path = out->privateParent + "/TemporaryItems";
        out->mayCreate = true;
        return true;
    case kChewableItemsFolderType:
        out->privateParent = temporaryRoot() + "/user-" + uid;
        out->path = out->privateParent + "/Cleanup At Startup";
        out->mayCreate = true;
        return true;
    default: break;
    }
    const std::string home = homeFolder();
    if (home.empty())
        return false;
    out->mayCreate = true;
    switch (folderType) {
    case kDesktopFolderType: out->path = home + "/Desktop"; return true;
    case kTrashFolderType: out->path = home + "/.Trash"; return true;
    case kPreferencesFolderType: out->path = home + "/Library/Preferences"; return true;
    case kApplicationSupportFolderType: out->path = home + "/Library/Application Support"; return true;
    case kDocumentsFolderType: out->path = home + "/Documents"; return true;
    default: (void)domain; return false;
    }
}

// Makes the folder and the missing folders above it, owner-only.
bool makeFolders(const std::string& path)
{
    if (isFolder(path))
        return true;
    const std::string::size_type slash = path.find_last_of('/');
    // Climbs until a folder exists: for /a/b/c with only /a present, /a/b is made and then /a/b/c.
    // A slash at position 0 ends the climb, as only the root is above it.
    if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash)))
        return false;
    // mkdir also fails when another process has just made the folder, which isFolder then accepts.
    return ::mkdir(path.c_str(), 0700) == 0 || isFolder(path);
}

}  // namespace

namespace standin {

void setVolumeTableForTesting(std::vector<VolumeTableEntry> table)
{
    std::lock_guard<std::mutex> guard(gMutex);
    gTable = std::move(table);
}

void setHomeFolderForTesting(std::string path)
{
    std::lock_guard<std::mutex> guard(gMutex);
    gHomeFolder = std::move(path);
}

void setTemporaryRootForTesting(std::string path)
{
    std::lock_guard<std::mutex> guard(gMutex);
    gTemporaryRoot = std::move(path);
}

}  // namespace standin

extern "C" {

OSErr PBGetVolumeInfoSync(FSVolumeInfoParam* paramBlock)
{
    if (paramBlock == nullptr)
        return paramErr;
    std::vector<standin::VolumeTableEntry> table = currentTable();
    OSErr result = noErr;
    if (paramBlock->ioVRefNum != kFSInvalidVolumeRefNum) {
        result = paramErr;  // only the enumeration by index is offered here
    } else if (paramBlock->volumeIndex < 1 || paramBlock->volumeIndex > table.size()) {
        // Also marks the end of an enumeration: a caller can count up from 1 until this comes
        // back.
        result = nsvErr;
    } else {
        const standin::VolumeTableEntry& volume = table[paramBlock->volumeIndex - 1];
        // Index 1 reads entry 0 and gets reference number -1; index 2 reads entry 1 and gets -2.
        paramBlock->actualVolume = static_cast<FSVolumeRefNum>(-static_cast<int>(paramBlock->volumeIndex));
        if (paramBlock->volumeInfo)
            paramBlock->volumeInfo->flags = volume.flags;
        if (paramBlock->volumeName) {
            int32_t length = 0;
            UErrorCode status = U_ZERO_ERROR;
            u_strFromUTF8WithSub(reinterpret_cast<UChar*>(paramBlock->volumeName->unicode), 255, &length,
                                 volume.name.data(), static_cast<int32_t>(volume.name.size()), 0xFFFD, nullptr,
                                 &status);
            // A name of exactly 255 units gives only a not-terminated warning, which U_SUCCESS
            // accepts; a longer one fails, leaving length 0 and bdNamErr rather than a cut name.
            paramBlock->volumeName->length = U_SUCCESS(status) ? static_cast<UInt16>(length) : 0;
            if (U_FAILURE(status))
                result = bdNamErr;
        }
        if (result == noErr && paramBlock->ref && !fillRef(volume.mountPath, paramBlock->ref))
            result = bdNamErr;
    }
    paramBlock->ioResult = result;
    return result;
}

OSErr FSFindFolder(SInt16 vRefNum, FolderType folderType, Boolean createFolder, FSRef* foundRef)
{
    if (foundRef == nullptr)
        return paramErr;
    std::string path;
    // The home folder is not made here, whatever createFolder says. A path set by
    // setHomeFolderForTesting is returned without checking that it exists; the account's own must
    // be a folder.
    if (folderType == kCurrentUserFolderType) {
        {
            std::lock_guard<std::mutex> guard(gMutex);
            path = gHomeFolder;
        }
        if (path.empty()) {
            path = accountHomeFolder();
            if (path.empty() || !isFolder(path))
                return fnfErr;
        }
    } else {
        FolderPlace place;
        if (!placeOf(vRefNum, folderType, &place))
            return fnfErr;
        // Checked even when the wanted folder already exists, and before makeFolders, which would
        // accept a parent folder whoever owns it.
        if (!place.privateParent.empty()) {
            const OSErr err = usePrivateFolder(place.privateParent, createFolder && place.mayCreate);
            if (err != noErr)
                return err;
        }
        if (!isFolder(place.path)) {
            // mayCreate limits createFolder: a missing /Applications gives fnfErr even when
            // creation is asked for.
            if (!createFolder || !place.mayCreate)
                return fnfErr;
            if (!makeFolders(place.path))
                return macErrorFromErrno(errno);
        }
        path = place.path;
    }
    return fillRef(path, foundRef) ? static_cast<OSErr>(noErr) : static_cast<OSErr>(bdNamErr);
}

}  // extern "C"
