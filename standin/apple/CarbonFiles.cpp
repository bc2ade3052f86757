// The Carbon File Manager calls over POSIX. An FSRef carries the item's
// absolute path; every call re-reads the file system, so a reference to an
// item that has gone since fails with the code the operation meets.
#include "standin/apple/CarbonFiles.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const kStandinStartupVolumeName = "Macintosh HD";

namespace {

// Seconds from 1904-01-01 (the Mac epoch) to 1970-01-01.
constexpr std::int64_t kMacEpochToUnix = 2082844800;

OSErr finish(FSRefParam* pb, OSErr result)
{
    pb->ioResult = result;
    return result;
}

OSErr lastError()
{
    return macErrorFromErrno(errno);
}

bool storePath(const std::string& path, FSRef* ref)
{
    if (path.size() >= sizeof ref->path)
        return false;
    std::memset(ref->path, 0, sizeof ref->path);
    std::memcpy(ref->path, path.data(), path.size());
    return true;
}

// The path with its links resolved. With keepLeafLink the leaf is kept as it
// is (so a link stays the link); the whole path is resolved when the leaf is
// ".", ".." or missing, or when the leaf is to be followed.
bool canonicalPath(const std::string& path, bool keepLeafLink, std::string* out)
{
    std::string::size_type slash = path.find_last_of('/');
    std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    char resolved[PATH_MAX];
    if (!keepLeafLink || leaf.empty() || leaf == "." || leaf == "..") {
        if (!realpath(path.c_str(), resolved))
            return false;
        *out = resolved;
        return true;
    }
    std::string folder = slash == std::string::npos ? std::string(".")
                         : slash == 0               ? std::string("/")
                                                    : path.substr(0, slash);
    if (!realpath(folder.c_str(), resolved))
        return false;
    *out = resolved;
    if (out->empty() || out->back() != '/')
        *out += '/';
    *out += leaf;
    return true;
}

// One UTF-16 unit at a time, as the rest of the system encodes.
void appendUTF8(std::string* out, UniChar u)
{
    if (u < 0x80) {
        *out += static_cast<char>(u);
    } else if (u < 0x800) {
        *out += static_cast<char>(0xC0 | (u >> 6));
        *out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        *out += static_cast<char>(0xE0 | (u >> 12));
        *out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// The display name of a create call as the POSIX leaf ("/" shows as ":").
// Refused: no name, more than 255 units, NUL, ":", "." and "..".
bool posixLeafFromName(const UniChar* name, UniCharCount length, std::string* out)
{
    if (!name || length == 0 || length > 255)
        return false;
    out->clear();
    for (UniCharCount i = 0; i < length; ++i) {
        UniChar u = name[i];
        if (u == 0 || u == ':')
            return false;
        appendUTF8(out, u == '/' ? UniChar(':') : u);
    }
    return *out != "." && *out != "..";
}

// The POSIX leaf as a display name ("/" for ":"), cut at 255 units.
void displayNameFromLeaf(const std::string& leaf, HFSUniStr255* out)
{
    out->length = 0;
    std::size_t i = 0;
    while (i < leaf.size() && out->length < 255) {
        unsigned char c = static_cast<unsigned char>(leaf[i]);
        UniChar u = '?';
        std::size_t n = 1;
        if (c < 0x80) {
            u = c;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < leaf.size()) {
            u = UniChar(((c & 0x1F) << 6) | (leaf[i + 1] & 0x3F));
            n = 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < leaf.size()) {
            u = UniChar(((c & 0x0F) << 12) | ((leaf[i + 1] & 0x3F) << 6) | (leaf[i + 2] & 0x3F));
            n = 3;
        }
        out->unicode[out->length++] = u == ':' ? UniChar('/') : u;
        i += n;
    }
}

UTCDateTime utcFromTimespec(const struct timespec& ts)
{
    UTCDateTime result{};
    std::int64_t seconds = static_cast<std::int64_t>(ts.tv_sec) + kMacEpochToUnix;
    if (seconds < 0)
        return result;
    result.highSeconds = static_cast<UInt16>((seconds >> 32) & 0xFFFF);
    result.lowSeconds = static_cast<UInt32>(seconds & 0xFFFFFFFF);
    result.fraction = static_cast<UInt16>((static_cast<std::int64_t>(ts.tv_nsec) * 65536) / 1000000000);
    return result;
}

// Folder IDs as the catalog gives them: the root folder is fsRtDirID and its
// parent fsRtParID; other items use their inode, kept clear of those two.
UInt32 nodeIDOf(const std::string& path, const struct stat& st)
{
    if (path == "/")
        return fsRtDirID;
    UInt32 id = static_cast<UInt32>(st.st_ino);
    return id <= fsRtDirID ? id + 0x80000000u : id;
}

std::string parentOf(const std::string& path)
{
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string leafOf(const std::string& path)
{
    std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool validRef(const FSRef* ref)
{
    return ref && ref->path[0] == '/' && std::memchr(ref->path, 0, sizeof ref->path) != nullptr;
}

// Shared by the two create calls: the new item's path inside the parent.
OSErr newItemPath(const FSRefParam* pb, std::string* out)
{
    if (!validRef(pb->ref))
        return paramErr;
    std::string leaf;
    if (!posixLeafFromName(pb->name, pb->nameLength, &leaf))
        return paramErr;
    struct stat st;
    if (stat(pb->ref->path, &st) != 0)
        return lastError();
    if (!S_ISDIR(st.st_mode))
        return dirNFErr;
    *out = pb->ref->path;
    if (out->back() != '/')
        *out += '/';
    *out += leaf;
    return noErr;
}

}  // namespace

extern "C" {

OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory)
{
    return FSPathMakeRefWithOptions(path, kFSPathMakeRefDefaultOptions, ref, isDirectory);
}

OSStatus FSPathMakeRefWithOptions(const UInt8* path, OptionBits options, FSRef* ref, Boolean* isDirectory)
{
    if (!path || !ref)
        return paramErr;
    std::string text(reinterpret_cast<const char*>(path));
    if (text.empty())
        return fnfErr;
    const bool keepLeafLink = (options & kFSPathMakeRefDoNotFollowLeafSymlink) != 0;
    struct stat st;
    if ((keepLeafLink ? lstat(text.c_str(), &st) : stat(text.c_str(), &st)) != 0)
        return lastError();
    std::string canonical;
    if (!canonicalPath(text, keepLeafLink, &canonical))
        return lastError();
    if (!storePath(canonical, ref))
        return bdNamErr;
    if (isDirectory)
        *isDirectory = S_ISDIR(st.st_mode) ? 1 : 0;
    return noErr;
}

OSErr PBGetCatalogInfoSync(FSRefParam* pb)
{
    if (!pb)
        return paramErr;
    if (!validRef(pb->ref))
        return finish(pb, paramErr);
    const std::string path = pb->ref->path;
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return finish(pb, lastError());

    if (pb->catInfo) {
        FSCatalogInfo& info = *pb->catInfo;
        info = FSCatalogInfo{};
        info.nodeFlags = S_ISDIR(st.st_mode) ? kFSNodeIsDirectoryMask : 0;
        info.volume = -100;
        info.nodeID = nodeIDOf(path, st);
        if (path == "/") {
            info.parentDirID = fsRtParID;
        } else {
            std::string parent = parentOf(path);
            struct stat pst;
            if (stat(parent.c_str(), &pst) != 0)
                return finish(pb, lastError());
            info.parentDirID = nodeIDOf(parent, pst);
        }
        info.createDate = utcFromTimespec(st.st_ctim);
        info.contentModDate = utcFromTimespec(st.st_mtim);
        info.attributeModDate = utcFromTimespec(st.st_ctim);
        info.accessDate = utcFromTimespec(st.st_atim);
        info.dataLogicalSize = S_ISDIR(st.st_mode) ? 0 : static_cast<UInt64>(st.st_size);
        info.dataPhysicalSize = S_ISDIR(st.st_mode) ? 0 : static_cast<UInt64>(st.st_blocks) * 512;
    }
    if (pb->outName) {
        if (path == "/")
            displayNameFromLeaf(kStandinStartupVolumeName, pb->outName);
        else
            displayNameFromLeaf(leafOf(path), pb->outName);
    }
    if (pb->parentRef) {
        // The root folder has no parent: an empty reference, as on a Mac.
        std::memset(pb->parentRef->path, 0, sizeof pb->parentRef->path);
        if (path != "/")
            storePath(parentOf(path), pb->parentRef);
    }
    return finish(pb, noErr);
}

OSErr PBCreateFileUnicodeSync(FSRefParam* pb)
{
    if (!pb)
        return paramErr;
    std::string path;
    OSErr err = newItemPath(pb, &path);
    if (err != noErr)
        return finish(pb, err);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return finish(pb, lastError());
    close(fd);
    if (pb->newRef && !storePath(path, pb->newRef))
        return finish(pb, bdNamErr);
    return finish(pb, noErr);
}

OSErr PBCreateDirectoryUnicodeSync(FSRefParam* pb)
{
    if (!pb)
        return paramErr;
    std::string path;
    OSErr err = newItemPath(pb, &path);
    if (err != noErr)
        return finish(pb, err);
    if (mkdir(path.c_str(), 0777) != 0)
        return finish(pb, lastError());
    if (pb->newRef && !storePath(path, pb->newRef))
        return finish(pb, bdNamErr);
    return finish(pb, noErr);
}

OSErr PBDeleteObjectSync(FSRefParam* pb)
{
    if (!pb)
        return paramErr;
    if (!validRef(pb->ref) || std::strcmp(pb->ref->path, "/") == 0)
        return finish(pb, paramErr);
    struct stat st;
    if (lstat(pb->ref->path, &st) != 0)
        return finish(pb, lastError());
    int rc = S_ISDIR(st.st_mode) ? rmdir(pb->ref->path) : unlink(pb->ref->path);
    return finish(pb, rc == 0 ? OSErr(noErr) : lastError());
}

}  // extern "C"
