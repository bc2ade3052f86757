// The Windows form of the system folders (the runtime's special folders, the
// shell's folder paths and the temporary path) and of the folder listing
// (the runtime's directory entries).

#include <windows.h>
#include <shlobj.h>

#include "MoxFileRef.h"

#include "MoxDebug.h"
#include "MoxFileRefInternal.h"
#include "MoxFileRefOperations.h"

#include "standin/clr/DirectoryListing.h"
#include "standin/clr/Environment.h"

#include "text/StringUtils.h"
#include "text/win/ucstring_win.h"

#include <exception>
#include <memory>
#include <string>

namespace {

using clr::Environment;
using Folder = Environment::SpecialFolder;

// The fallback matters beyond the wording: setToSystemFolder takes an empty reason to mean that
// nothing failed, so an exception without a message must still yield some text.
ucstring exceptionMessage(const std::exception& e)
{
    ucstring message = ucstringFromUTF8CStr(e.what());
    return message.empty() ? u8text("Unknown Exception.") : message;
}

// The shell's path of a CSIDL folder; false when the shell has none.
bool shellFolderPath(int csidl, ucstring* outPath)
{
    // SHGetFolderPathW takes no buffer length and expects room for MAX_PATH characters, so the
    // array must not be made smaller.
    wchar_t path[MAX_PATH] = {0};
    // The null token means the current user, and SHGFP_TYPE_CURRENT asks for where the folder is
    // now, not its default place. Any answer but S_OK counts as failure and leaves outPath
    // untouched.
    if (SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK)
        return false;
    *outPath = ucstringFromSystemString(clr::String(std::wstring(path)));
    return true;
}

// The folder's path, or the reason it could not be had. A kind the table
// does not know gives neither.
void systemFolderPath(int kind, ucstring* outPath, ucstring* outReason)
{
    // The runtime calls report failure by throwing, which the handlers below turn into a reason,
    // while shellFolderPath returns false and needs its reason set in the case itself.
    try {
        switch (kind) {
        case MoxFileRefSystemFolderSystem:
            *outPath = ucstringFromSystemString(Environment::GetFolderPath(Folder::System));
            break;
        case MoxFileRefSystemFolderDesktop:
            *outPath = ucstringFromSystemString(Environment::GetFolderPath(Folder::DesktopDirectory));
            break;
        case MoxFileRefSystemFolderSharedDesktop:
            if (!shellFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY, outPath))
                *outReason = u8text("SHGetFolderPath didn't succeed.");
            break;
        case MoxFileRefSystemFolderTrash:
            if (!shellFolderPath(CSIDL_BITBUCKET, outPath))
                *outReason = u8text("SHGetFolderPath didn't succeed.");
            break;
        case MoxFileRefSystemFolderStartupItems:
            *outPath = ucstringFromSystemString(Environment::GetFolderPath(Folder::Startup));
            break;
        case MoxFileRefSystemFolderPreferences:
        // Both kinds lead to the same per-user folder, so files stored under either one share a
        // place and must not rely on the kind to keep their names apart.
        case MoxFileRefSystemFolderApplicationSupport:
            *outPath = ucstringFromSystemString(Environment::GetFolderPath(Folder::LocalApplicationData));
            break;
        case MoxFileRefSystemFolderTemporary:
        // Items meant for cleanup at startup go to the ordinary temporary folder; nothing here
        // arranges for their removal.
        case MoxFileRefSystemFolderCleanupAtStartup:
            *outPath = ucstringFromSystemString(clr::Path::GetTempPath());
            break;
        case MoxFileRefSystemFolderApplications:
            *outPath = ucstringFromSystemString(Environment::GetFolderPath(Folder::ProgramFiles));
            break;
        case MoxFileRefSystemFolderDocuments:
            *outPath = ucstringFromSystemString(Environment::GetFolderPath(Folder::Personal));
            break;
        // Leaves path and reason both empty, so setToSystemFolder goes on to parse an empty path
        // and that parse decides the outcome.
        default: break;
        }
    } catch (const std::exception& e) {
        *outReason = exceptionMessage(e);
    } catch (...) {
        *outReason = u8text("Unknown Exception.");
    }
}

}  // namespace

// Points this reference at a system folder in three steps: get the path, parse it into a separate
// reference, then copy the parts over. On failure the error string changes but the path held
// before does not.
bool MoxFileRef::setToSystemFolder(MoxFileRefSystemFolder inFolder)
{
    mErrorString.clear();
    ucstring path, reason;
    systemFolderPath(static_cast<int>(inFolder), &path, &reason);
    if (!reason.empty()) {
        mErrorString = u8text("Error getting System Folder; WinError: ") + reason;
        if (moxpath::debugModeOn())
            logLine(__FILE__, __LINE__, u8text("MoxFileRef::setToSystemFolder: ") + mErrorString);
        return false;
    }
    // Parsed into a copy, so that a failed parse leaves this reference as it was.
    MoxFileRef found;
    const bool parsed = found.parsePath(path);
    if (!parsed) {
        // The message is in the temporary reference, which is gone after the return, so it is
        // copied into this one.
        mErrorString = found.errorString();
        if (moxpath::debugModeOn())
            logLine(__FILE__, __LINE__, u8text("MoxFileRef::setToSystemFolder: ") + mErrorString);
        return false;
    }
    // Reached only after a successful parse, so the three members change together and describe one
    // path.
    mDefined = true;
    mPathList = found.pathList();
    mProtocol = found.protocol();
    if (moxpath::debugModeOn())
        logLine(__FILE__, __LINE__,
                u8text("MoxFileRef::setToSystemFolder: ") + pathAsString(MoxFileRefPathStyleCanonical, true));
    return true;
}

// Lists the names, not the full paths, of the entries directly inside the referenced folder.
// Earlier content of outList is discarded. The list is complete only when the result is true; an
// empty folder gives true with an empty list.
bool MoxFileRefEx::listItems(ucstringlist* outList, MoxFileRefPathStyle inStyle)
{
    std::unique_ptr<FunctionDebug> scope =
        functionDebugScope(__FILE__, __LINE__, "MoxFileRefEx::listItems (ucstringlist result)");
    mErrorString.clear();
    if (outList == nullptr) {
        mErrorString = u8text("Ouput Item Name List is NULL.");
        if (scope)
            scope->output(__LINE__, mErrorString);
        return false;
    }
    outList->clear();

    bool result = false;
    bool isDir = false, isFile = false;
    // isValid is also true when just the parent folder exists, hence the separate test for a
    // missing folder further down. The false lets it try to connect a network share first.
    if (!isValid(&isDir, &isFile, false)) {
        mErrorString = u8text("Path is Invalid: ") + pathAsString(MoxFileRefPathStyleCanonical, true);
    } else if (isFile) {
        mErrorString = u8text("Folder is not a Folder (it's a File): ") + getLastItem(MoxFileRefPathStyleCanonical);
    } else if (!isDir) {
        mErrorString = moxpath::doesNotExistText(moxpath::ItemKind::folder, getLastItem(MoxFileRefPathStyleCanonical));
    } else {
        const ucstring path = pathAsString(MoxFileRefPathStyleWindows, true);
        if (scope)
            scope->output(__LINE__, u8text("Examining Path: ") + path);
        clr::String systemPath;
        bool converted = false;
        try {
            systemPath = ucstringCreateSystemString(path);
            converted = true;
        } catch (...) {
            mErrorString = u8text("Could not convert to System::String");
        }
        if (converted) {
            try {
                // The entries are all fetched before the loop starts, so a folder that cannot be
                // read throws while outList is still empty.
                const std::vector<clr::FileSystemInfo> entries =
                    clr::GetFileSystemInfos(clr::DirectoryInfo(systemPath));
                for (const clr::FileSystemInfo& entry : entries) {
                    ucstring item = ucstringFromSystemString(entry.Name);
                    // A percent sign in a real file name is escaped before the name is handed on,
                    // so that it is not taken for the start of an escape. "50%.txt" becomes
                    // "50%25.txt", and a file actually called "a%2Fb" becomes "a%252Fb".
                    stringReplaceAllInPlace(&item, u8text("%"), u8text("%25"), false);
                    if (scope)
                        scope->output(__LINE__, item);
                    decodeSlashes(&item, inStyle);
                    outList->push_back(item);
                }
                // Set after the last entry is stored, so a throw midway gives false even though
                // outList may already hold some names.
                result = true;
            } catch (const std::exception& e) {
                mErrorString = u8text("Could not get Directory Info; WinError: ") + exceptionMessage(e);
            } catch (...) {
                mErrorString = u8text("Could not get Directory Info; WinError: ") + u8text("Unknown Exception.");
            }
        }
    }

    if (scope) {
        // The error string was cleared at the start and each failure sets it, so an empty one here
        // means success and the count is logged.
        if (mErrorString.empty())
            scope->output(__LINE__,
                          u8text("Found ") + ucstringFromString(std::to_string(outList->size())) + u8text(" Files."));
        else
            scope->output(__LINE__, mErrorString);
    }
    return result;
}
