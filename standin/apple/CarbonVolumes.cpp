#include "standin/apple/CarbonVolumes.h"

#include <cstring>
#include <mutex>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/ustring.h>

namespace {

std::mutex gMutex;
std::vector<standin::VolumeTableEntry> gTable;
std::string gHomeFolder;

std::vector<standin::VolumeTableEntry> currentTable()
{
    std::lock_guard<std::mutex> guard(gMutex);
    if (!gTable.empty())
        return gTable;
    return {{kStandinStartupVolumeName, "/", kFSVolFlagDefaultVolumeMask}};
}

bool fillRef(const std::string& path, FSRef* ref)
{
    if (path.empty() || path.size() >= sizeof ref->path)
        return false;
    std::memcpy(ref->path, path.c_str(), path.size() + 1);
    return true;
}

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
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return std::string();
    return found->pw_dir ? std::string(found->pw_dir) : std::string();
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
        result = nsvErr;
    } else {
        const standin::VolumeTableEntry& volume = table[paramBlock->volumeIndex - 1];
        paramBlock->actualVolume = static_cast<FSVolumeRefNum>(-static_cast<int>(paramBlock->volumeIndex));
        if (paramBlock->volumeInfo)
            paramBlock->volumeInfo->flags = volume.flags;
        if (paramBlock->volumeName) {
            int32_t length = 0;
            UErrorCode status = U_ZERO_ERROR;
            u_strFromUTF8WithSub(reinterpret_cast<UChar*>(paramBlock->volumeName->unicode), 255, &length,
                                 volume.name.data(), static_cast<int32_t>(volume.name.size()), 0xFFFD, nullptr,
                                 &status);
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
    } else if (folderType == kSystemFolderType) {
        // The start-up volume's System folder; a Linux root has none, and the
        // root itself stands for it (never created here).
        path = isFolder("/System") ? "/System" : "/";
    } else {
        return fnfErr;
    }
    return fillRef(path, foundRef) ? static_cast<OSErr>(noErr) : static_cast<OSErr>(bdNamErr);
}

}  // extern "C"
