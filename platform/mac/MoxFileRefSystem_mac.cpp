// The macOS form of the system folders (the Folder Manager) and of the folder
// listing (catalog iteration in bulk).

#include "MoxFileRef.h"

#include "MoxDebug.h"
#include "MoxFileRefInternal.h"
#include "MoxFileRefOperations.h"

#include "standin/apple/CarbonCatalog.h"
#include "standin/apple/CarbonVolumes.h"

#include "text/StringUtils.h"
#include "text/ucstring.h"

#include <memory>
#include <new>
#include <string>

namespace {

// Holds the first two arguments of FSFindFolder for one system folder, so that a folder kind can
// be turned into a call by table lookup alone.
struct SystemFolderPlace {
    SInt16 domain;
    FolderType type;
};

// Indexed by MoxFileRefSystemFolder.
const SystemFolderPlace kSystemFolders[] = {
    {kOnAppropriateDisk, kSystemFolderType},
    {kUserDomain, kDesktopFolderType},
    {kOnAppropriateDisk, kSystemDesktopFolderType},
    {kOnAppropriateDisk, kTrashFolderType},
    {kSystemDomain, kStartupFolderType},
    {kUserDomain, kPreferencesFolderType},
    {kUserDomain, kApplicationSupportFolderType},
    {kUserDomain, kTemporaryFolderType},
    {kOnAppropriateDisk, kApplicationsFolderType},
    {kUserDomain, kDocumentsFolderType},
    {kOnAppropriateDisk, kChewableItemsFolderType},
};

// At most this many names are asked of the catalog per call.
constexpr ItemCount kNamesPerCall = 32;
// Room for the names of 16,384 calls' worth of 512-byte names; only the
// first kNamesPerCall entries are used by a call.
constexpr std::size_t kNameBufferBytes = 8388608;

// A catalog name as an escaped path item. Catalog names come in display form,
// where "/" stands for the ":" that POSIX shows; both become %2F, so that no
// bare "/" ever reaches an item.
ucstring itemOfCatalogName(const HFSUniStr255& name)
{
    // Each escape lengthens the name by two characters, so the 8 spare places hold four escapes
    // before the string must grow.
    ucstring item;
    item.reserve(name.length + 8);
    for (UInt16 i = 0; i < name.length; ++i) {
        const unichar c = name.unicode[i];
        // The percent sign is escaped as well because it starts every escape: a file really named
        // "a%2Fb" becomes "a%252Fb" and stays distinct from "a/b", which becomes "a%2Fb".
        if (c == '%')
            item += u8text("%25");
        else if (c == '\\')
            item += u8text("%5C");
        else if (c == ':' || c == '/')
            item += u8text("%2F");
        else
            item.push_back(c);
    }
    return item;
}

}  // namespace

// Points this object at a folder that the Folder Manager finds, by handing the native reference to
// set(). On failure set() is not reached, so the path held before stays, and the reason is left in
// mErrorString.
bool MoxFileRef::setToSystemFolder(MoxFileRefSystemFolder inFolder)
{
    mErrorString.clear();
    // Starting with an error sends a kind outside the table down the same failure path as a folder
    // that is not found.
    OSErr error = fnfErr;
    FSRef found;
    const int kind = static_cast<int>(inFolder);
    // The kind is used directly as an index, so the table's rows must keep the order of the
    // enumeration, and this upper bound must move when a row is added at the end.
    if (kind >= 0 && kind <= MoxFileRefSystemFolderCleanupAtStartup) {
        const SystemFolderPlace& place = kSystemFolders[kind];
        // kCreateFolder lets the Folder Manager make a folder that is missing, so this query can
        // change the disk.
        error = FSFindFolder(place.domain, place.type, kCreateFolder, &found);
    }
    if (error == noErr) {
        set(found);
        if (moxpath::debugModeOn())
            logLine(__FILE__, __LINE__,
                    u8text("MoxFileRef::setToSystemFolder: ") + pathAsString(MoxFileRefPathStyleCanonical, true));
        return true;
    }
    mErrorString = u8text("Error getting System Folder: ") + ucstringFromMacError(error);
    if (moxpath::debugModeOn())
        logLine(__FILE__, __LINE__, u8text("MoxFileRef::setToSystemFolder: ") + mErrorString);
    return false;
}

// Fills the list with the names directly inside this folder, not those in its subfolders. An empty
// folder gives true and an empty list. If the iteration fails midway the result is false, but the
// names of the earlier batches stay in the list.
bool MoxFileRefEx::listItems(ucstringlist* outList, MoxFileRefPathStyle inStyle)
{
    std::unique_ptr<FunctionDebug> scope =
        functionDebugScope(__FILE__, __LINE__, "MoxFileRefEx::listItems (ucstringlist result)");
    mErrorString.clear();
    if (outList == nullptr) {
        mErrorString = u8text("Output Item Name List is NULL.");
        if (scope)
            scope->output(__LINE__, mErrorString);
        return false;
    }
    outList->clear();

    bool result = false;
    bool isDir = false, isFile = false;
    if (!isValid(&isDir, &isFile, false)) {
        mErrorString = u8text("Path is Invalid: ") + pathAsString(MoxFileRefPathStyleCanonical, true);
    } else if (isFile) {
        mErrorString = u8text("Folder is not a Folder (it's a File): ") + getLastItem(MoxFileRefPathStyleCanonical);
    } else if (!isDir) {
        mErrorString = moxpath::doesNotExistText(moxpath::ItemKind::folder, getLastItem(MoxFileRefPathStyleCanonical));
    } else {
        const ucstring path = pathAsString(MoxFileRefPathStylePOSIX, true);
        if (scope)
            scope->output(__LINE__, u8text("Examining Path: ") + path);
        // FSPathMakeRef wants UTF-8 bytes, and the named string keeps them alive for the duration
        // of the call.
        const std::string utf8 = ucstringToUTF8String(path);
        FSRef folder;
        Boolean folderIsDir = false;
        OSStatus status = FSPathMakeRef(reinterpret_cast<const UInt8*>(utf8.c_str()), &folder, &folderIsDir);
        FSIterator iterator = nullptr;
        // The item can change between the check above and this call, so being a folder is tested
        // again on the reference itself.
        if (status != noErr || !folderIsDir) {
            mErrorString = u8text("Could not make Folder Ref; MacError: ") + ucstringFromMacError(status);
        } else if ((status = FSOpenIterator(&folder, kFSIterateFlat, &iterator)) != noErr) {
            mErrorString = u8text("Could not create File System Iterator; MacError: ") + ucstringFromMacError(status);
        } else {
            // The nothrow form gives null instead of throwing, so a failed allocation still
            // reaches FSCloseIterator below. A HFSUniStr255 takes 512 bytes, so a batch of 32
            // names fills at most 16,384 bytes of the block.
            HFSUniStr255* names = static_cast<HFSUniStr255*>(::operator new(kNameBufferBytes, std::nothrow));
            if (names == nullptr) {
                mErrorString = u8text("Could not allocate memory for Item Name array.");
            } else {
                result = true;
                OSErr answer = noErr;
                do {
                    ItemCount count = 0;
                    // Only names are requested; the null arguments stand for the other kinds of
                    // result. The iterator remembers its place between calls.
                    answer = FSGetCatalogInfoBulk(iterator, kNamesPerCall, &count, nullptr, kFSCatInfoNone, nullptr,
                                                  nullptr, nullptr, names);
                    // errFSNoMoreItems is the normal end and can come together with a last, partly
                    // filled batch, so its names must be taken before the loop stops. With 40
                    // items, the first call can give 32 names and the second 8 along with that
                    // code.
                    if (answer != noErr && answer != errFSNoMoreItems) {
                        mErrorString =
                            u8text("There was an error iterating the files; MacError: ") + ucstringFromMacError(answer);
                        result = false;
                        break;
                    }
                    for (ItemCount i = 0; i < count; ++i) {
                        ucstring item = itemOfCatalogName(names[i]);
                        // The item is fully escaped at this point; the requested style decides how
                        // its slashes are finally shown.
                        decodeSlashes(&item, inStyle);
                        outList->push_back(item);
                    }
                } while (answer == noErr);
                ::operator delete(names);
            }
            FSCloseIterator(iterator);
        }
    }

    // An empty mErrorString stands for success here, so each new failure branch above must set a
    // text.
    if (scope) {
        if (mErrorString.empty())
            scope->output(__LINE__,
                          u8text("Found ") + ucstringFromString(std::to_string(outList->size())) + u8text(" Files."));
        else
            scope->output(__LINE__, mErrorString);
    }
    return result;
}
