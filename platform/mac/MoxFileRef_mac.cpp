// The macOS form of the path model: the volume list from the Carbon volume
// calls, the start-up volume's name, native references to items, the home
// folder and the native (POSIX) and host renderings.

#include "MoxFileRef.h"

#include "MoxDebug.h"
#include "MoxFileRefInternal.h"

#include "standin/apple/CFURL.h"
#include "standin/apple/CarbonFiles.h"
#include "standin/apple/CarbonVolumes.h"

#include "text/StringList.h"
#include "text/StringUtils.h"
#include "text/mac/ucstring_mac.h"

#include <memory>

namespace {

// The length counts UTF-16 units and the array has no terminating zero, so the length must be
// passed along.
ucstring fromHFSName(const HFSUniStr255& name)
{
    return ucstring(reinterpret_cast<const unichar*>(name.unicode), name.length);
}

// The POSIX path of a native reference; false when the URL cannot be made.
bool posixPathOfRef(const FSRef* ref, ucstring* outPath)
{
    // Both the Create and the Copy call hand over ownership, so each object is released here. The
    // path is an object of its own and outlives the URL.
    CFURLRef url = CFURLCreateFromFSRef(kCFAllocatorDefault, ref);
    if (url == nullptr)
        return false;
    CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    CFRelease(url);
    if (path == nullptr)
        return false;
    *outPath = ucstringFromCFStringRef(path);
    CFRelease(path);
    return true;
}

// The start-up volume by the default-volume flag, the fallback of the walk.
ucstring defaultVolumeByFlag()
{
    // Volume indexes start at 1. The walk ends at the flagged volume, or with an empty name at the
    // first call that fails, which includes running past the last volume.
    for (ItemCount index = 1;; ++index) {
        FSVolumeInfoParam pb{};
        FSVolumeInfo info{};
        HFSUniStr255 name{};
        // An invalid reference number makes the call select the volume by volumeIndex instead.
        pb.ioVRefNum = kFSInvalidVolumeRefNum;
        pb.volumeIndex = index;
        pb.whichInfo = kFSVolInfoFlags;
        pb.volumeInfo = &info;
        pb.volumeName = &name;
        if (PBGetVolumeInfoSync(&pb) != noErr)
            return ucstring();
        if (info.flags & kFSVolFlagDefaultVolumeMask)
            return fromHFSName(name);
    }
}

}  // namespace

namespace moxpath {

// Climbs from the System folder through its parents until it meets the volume's root directory,
// whose catalog name is the volume's name. Any failure on the way, or an empty name, falls back to
// the volume flags.
ucstring findRootVolumeName()
{
    FSRef current;
    if (FSFindFolder(kOnAppropriateDisk, kSystemFolderType, kCreateFolder, &current) == noErr) {
        // A folder chain is never this deep; the bound keeps a looping file
        // system from holding the caller (and the lock) for ever.
        for (int step = 0; step < 4096; ++step) {
            FSCatalogInfo info{};
            HFSUniStr255 name{};
            FSRef parent;
            FSRefParam pb{};
            pb.ref = &current;
            pb.whichInfo = kFSCatInfoParentDirID;
            pb.catInfo = &info;
            pb.outName = &name;
            pb.parentRef = &parent;
            if (PBGetCatalogInfoSync(&pb) != noErr)
                break;
            // Only a volume's root directory has fsRtParID as its parent. For a System folder
            // directly under the root, step 0 moves to the root and step 1 finds the name.
            if (info.parentDirID == fsRtParID) {
                ucstring found = fromHFSName(name);
                if (!found.empty())
                    return found;
                break;
            }
            // The parent is received in a separate variable and copied only now, so the call never
            // writes into the reference it is reading.
            current = parent;
        }
    }
    return defaultVolumeByFlag();
}

// Builds entries of the form "name=mount path", without a trailing slash, such as
// "Data=/Volumes/Data". The start-up volume is put first with an empty path; parseFSRef relies on
// that position. The result counts only the volumes met in the walk, so it is one less than the
// length of the list.
short buildVolumeNames(ucstringlist* outNames)
{
    ucstringlist names;
    names.push_back(MoxFileRef::rootVolumeName() + u8text("="));
    short count = 0;
    for (ItemCount index = 1;; ++index) {
        FSVolumeInfoParam pb{};
        HFSUniStr255 name{};
        FSRef root;
        pb.ioVRefNum = kFSInvalidVolumeRefNum;
        pb.volumeIndex = index;
        pb.whichInfo = kFSVolInfoNone;
        pb.volumeName = &name;
        pb.ref = &root;
        OSErr error = PBGetVolumeInfoSync(&pb);
        // nsvErr means that the index is past the last volume and ends the walk; other errors only
        // skip the volume at that index.
        if (error == nsvErr)
            break;
        if (error != noErr) {
            if (index >= 0x7FFF)
                break;  // a volume table that never ends
            continue;
        }
        ucstring mountPath;
        // Without its trailing slash, "/" becomes empty, and items can be appended with a single
        // separator.
        if (posixPathOfRef(&root, &mountPath) && !mountPath.empty() && mountPath.back() == '/')
            mountPath.pop_back();
        names.push_back(fromHFSName(name) + u8text("=") + mountPath);
        ++count;
    }
    // A caller that only needs the count may pass null.
    if (outNames)
        *outNames = std::move(names);
    return count;
}

// Turns the stored items into one path by replacing the leading "Volumes" and volume name with a
// prefix, then appending the rest. For the items Volumes, Data, a, the POSIX prefix is Data's
// mount path, while the other styles handled here start with "/Data". The start-up volume has an
// empty mount path, so its items begin right at the root.
ucstring renderNativePath(const MoxFileRef& ref, MoxFileRefPathStyle style, bool includeLastItem)
{
    if (style == MoxFileRefPathStyleWindows) {
        if (debugModeOn())
            logLine(__FILE__, __LINE__, "MoxFileRef::pathAsString: Cannot return Windows style paths on Mac.");
        return ucstring();
    }
    ucstringlist volumes;
    bool haveVolumes = MoxFileRef::volumeNames(&volumes) != 0 && !volumes.empty();

    ucstringlist items = ref.pathList();
    ucstring result;
    std::size_t next = 0;
    if (!items.empty() && isNetworkItem(items.front())) {
        next = 1;  // "/" + server, then the further items
    } else {
        if (!items.empty() && isHomeItem(items.front())) {
            // The home marker is expanded before the volume lookup, because the home folder's own
            // list begins with "Volumes" and a volume name, which the lookup then replaces.
            ucstringlist home;
            ref.getUserPath(&home);
            items = expandHomeItems(home, items);
        }
        if (haveVolumes && !items.empty()) {
            if (isVolumesItem(items.front()))
                next = 1;
            if (next < items.size()) {
                const ucstring& volume = items[next];
                auto entry = findVolumeByName(volumes, volume);
                if (style == MoxFileRefPathStylePOSIX) {
                    // A volume no longer in the list renders where macOS would
                    // mount it, so the path stays absolute.
                    result = entry != volumes.end() ? volumeEntryValue(*entry) : u8text("/Volumes/") + volume;
                } else {
                    result = u8text("/") + volume;
                }
                ++next;
            }
        }
    }
    appendItems(&result, items, next, includeLastItem, '/');
    // The start-up volume alone gives an empty prefix and no further items in POSIX style; its
    // path is the root itself.
    if (result.empty())
        result.push_back('/');
    if (style == MoxFileRefPathStyleFileMaker && !ref.protocol().empty())
        result = ref.protocol() + u8text(":") + result;
    // The items are joined while still escaped; the style's decoding runs last, over the whole
    // text.
    MoxFileRef::decodeSlashes(&result, style);
    return result;
}

}  // namespace moxpath

void MoxFileRef::getUserPath(ucstringlist* outList) const
{
    if (!outList)
        return;
    outList->clear();
    FSRef home;
    // The home folder is only looked up, never created. If it is not found, the caller gets an
    // empty list.
    if (FSFindFolder(kUserDomain, kCurrentUserFolderType, kDontCreateFolder, &home) != noErr)
        return;
    parseFSRef(&home, outList);
}

// Converts a native reference to the stored form: "Volumes", the volume's name, then the folders
// down to the item. The output is cleared first, so a failure leaves it empty, and the finished
// list is moved in only at the end.
void MoxFileRef::parseFSRef(const FSRef* inRef, ucstringlist* outList) const
{
    if (!outList)
        return;
    std::unique_ptr<FunctionDebug> scope;
    if (moxpath::debugModeOn())
        scope = functionDebugScope(__FILE__, __LINE__, "MoxFileRef::parseFSRef");
    outList->clear();
    ucstring path;
    if (inRef == nullptr || !posixPathOfRef(inRef, &path)) {
        if (scope)
            scope->output(__LINE__, std::string("Could not create URL from FSRef."));
        return;
    }
    if (scope)
        scope->output(__LINE__, u8text("Passed in path is \"") + path + u8text("\""));

    path = moxpath::posixItem(path);

    ucstringlist volumes;
    if (!volumeNames(&volumes)) {
        if (scope)
            scope->output(__LINE__, std::string("Could not get Volume Names."));
        return;
    }
    // Removing the outer slashes turns the root path "/" into empty text, which the branch below
    // answers with the start-up volume.
    if (!path.empty() && path.front() == '/')
        path.erase(0, 1);
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    ucstringlist items;
    if (path.empty()) {
        items.push_back(u8text("Volumes"));
        if (!volumes.empty())
            items.push_back(moxpath::volumeEntryItem(volumes.front()));
        *outList = std::move(items);
        return;
    }
    ucstringlist pieces;
    stringlistSplitString(&pieces, path, '/', StringListTrimLineTypeNone, false);
    for (ucstring& piece : pieces)
        if (!piece.empty())
            items.push_back(std::move(piece));
    // A mount folder's name can differ from the volume's name, so it is exchanged for the latter.
    // With the entry "Backup=/Volumes/Backup 1", the items Volumes, Backup 1 become Volumes,
    // Backup. A folder that matches no entry keeps its name.
    if (!items.empty() && moxpath::isVolumesItem(items.front())) {
        if (items.size() >= 2) {
            ucstring wanted = stringUpperCase(items[1]);
            for (const ucstring& entry : volumes) {
                ucstring value = moxpath::volumeEntryValue(entry);
                // An empty mount path belongs to the start-up volume, which is not reached through
                // a folder in /Volumes.
                if (value.empty())
                    continue;
                // Both sides have passed through posixItem and upper-casing, so differences in
                // escaping or case do not prevent a match.
                if (stringUpperCase(moxpath::posixItem(moxpath::lastPathComponent(value))) == wanted) {
                    items[1] = moxpath::volumeEntryItem(entry);
                    break;
                }
            }
        }
    } else {
        // Both inserts go to the front, so the volume must come before "Volumes": "/Users/x" on a
        // start-up volume named Disk gives Volumes, Disk, Users, x.
        if (!volumes.empty())
            items.insert(items.begin(), moxpath::volumeEntryItem(volumes.front()));
        items.insert(items.begin(), u8text("Volumes"));
    }
    *outList = std::move(items);
}

bool MoxFileRef::set(const FSRef& inRef)
{
    mErrorString.clear();
    // parseFSRef clears the list before filling it, so no item of the earlier path survives.
    parseFSRef(&inRef, &mPathList);
    mDefined = true;
    return true;
}
