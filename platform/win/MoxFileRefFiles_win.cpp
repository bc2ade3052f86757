// The file-system operations of MoxFileRef in the Windows form: the same
// operations as the macOS form over Windows paths and the runtime's File and
// Directory classes. A runtime failure becomes "; WinError: " and its message.

#include <windows.h>
#include <winnetwk.h>

#include "MoxFileRef.h"

#include "MoxDebug.h"
#include "MoxFileRefInternal.h"
#include "MoxFileRefOperations.h"
#include "MoxOSVersion_win.h"

#include "standin/clr/FileSystem.h"

#include "text/MoxDateTime.h"
#include "text/win/ucstring_win.h"

#include <exception>
#include <memory>
#include <string>

namespace {

using Kind = moxpath::ItemKind;
using moxpath::OperationLog;
using moxpath::yesNo;

// Turns a caught exception into text for an error string. The what() bytes are read as UTF-8, and
// an empty message is replaced so that the text after "; WinError: " is not left blank.
ucstring exceptionMessage(const std::exception& e)
{
    ucstring message = ucstringFromUTF8CStr(e.what());
    return message.empty() ? u8text("Unknown Exception.") : message;
}

// The runtime's string of a path; false when it cannot be made.
bool systemString(const ucstring& path, clr::String* out)
{
    // A failed conversion is reported through the return value, so no exception escapes here and
    // each caller can choose its own error text.
    try {
        *out = ucstringCreateSystemString(path);
        return true;
    } catch (...) {
        return false;
    }
}

// A file wins over a folder of the same name, as the runtime's tests are asked.
Kind kindOf(const clr::String& path)
{
    // With this order a path for which both tests would answer yes is classed as a file; the
    // folder test runs only after the file test has said no.
    if (clr::File::Exists(path))
        return Kind::file;
    if (clr::Directory::Exists(path))
        return Kind::folder;
    // Neither test throws a reason back, so an item the runtime does not report as existing counts
    // as missing here.
    return Kind::missing;
}

// What an operation works on: the referenced item as isValid classifies it,
// and, with a child name, the item of that name inside it.
struct Target {
    // The answer of isValid, which is also true for a missing item whose parent folder exists. So
    // valid together with Kind::missing is a normal state, and the one createFile needs for a new
    // file.
    bool valid = false;
    Kind item = Kind::missing;
    ucstring path;      // Windows path, last item included
    ucstring lastItem;  // canonical form, for the texts
    // False for a null child name and for an empty one alike; an empty name therefore means the
    // referenced item itself.
    bool hasChild = false;
    ucstring child;      // as the caller gave it, for the texts
    ucstring childPath;  // the child decoded for Windows ("/" and "\" become "-")
    // Stays missing unless the referenced item is a valid folder, because classify looks at the
    // child in that case alone.
    Kind childItem = Kind::missing;
    bool converted = true;  // false: a path could not become a runtime string
    // The item the operation acts on: the child when one is named, else the
    // referenced item itself.
    Kind subject() const { return hasChild ? childItem : item; }
    // Returns a reference into this Target, as subjectPath does, so the Target must outlive
    // whatever holds the result.
    const ucstring& subjectName() const { return hasChild ? child : lastItem; }
    const ucstring& subjectPath() const { return hasChild ? childPath : path; }
};

// Fills a fresh Target for one operation: first the referenced item, then the child if one is
// named. It sets no error text itself; earlyFailure, or createDir's own tests, read the fields
// afterwards. A null log just skips the log line.
void classify(const MoxFileRef& ref, const ucstring* childName, Target* t, const OperationLog* log)
{
    bool isDir = false, isFile = false;
    // The false asks for the network check too, so classifying an item on a share that is not
    // connected may try to connect it first.
    t->valid = ref.isValid(&isDir, &isFile, false);
    // Both flags false gives missing, even where isValid returned true on the strength of the
    // parent folder.
    t->item = isFile ? Kind::file : isDir ? Kind::folder : Kind::missing;
    t->path = ref.pathAsString(MoxFileRefPathStyleWindows, true);
    t->lastItem = ref.getLastItem(MoxFileRefPathStyleCanonical);
    t->hasChild = childName && !childName->empty();
    if (!t->hasChild)
        return;
    t->child = *childName;
    ucstring decoded = *childName;
    // The two steps belong together and in this order: slashes inside the name are first encoded,
    // then decoded in the Windows style, so they cannot act as separators once the name is
    // appended. A child "a/b" thus stays one item, "a-b", and does not reach into a subfolder.
    MoxFileRef::encodeSlashes(&decoded);
    MoxFileRef::decodeSlashes(&decoded, MoxFileRefPathStyleWindows);
    t->childPath = t->path;
    MoxFileRef::addEndingPathDelimiter(&t->childPath, MoxFileRefPathStyleWindows);
    t->childPath += decoded;
    // Below a file, a missing item or an invalid path there is nothing to look up. childPath is
    // complete by now, which createDir relies on when it creates a child beneath a folder that
    // does not exist yet.
    if (!t->valid || t->item != Kind::folder)
        return;
    if (log)
        log->write(__LINE__, u8text("Checking ") + t->childPath);
    clr::String sys;
    if (!systemString(t->childPath, &sys)) {
        // Recorded apart from childItem, which is still missing here; otherwise a name that cannot
        // be converted would look like one that merely does not exist.
        t->converted = false;
        return;
    }
    t->childItem = kindOf(sys);
}

// Passes the classified fields to the shared test, which gets the referenced item's name, not the
// child's, for its text.
bool childOfNonFolder(const Target& t, ucstring* error)
{
    return moxpath::childOfNonFolder(t.hasChild, t.item, t.lastItem, error);
}

// Every operation's early exits: an invalid path, a child of something that
// is not a folder, a path the runtime cannot take. True when one was set.
bool earlyFailure(const Target& t, ucstring* error)
{
    // The order decides which text the caller sees. An invalid path comes first, since the kinds
    // below mean little without a valid one, and the conversion comes last, since it is tried only
    // for a child of a real folder.
    if (!t.valid) {
        // The texts of the macOS form, so that no failure comes without one.
        *error = moxpath::pathInvalidText();
        return true;
    }
    if (childOfNonFolder(t, error))
        return true;
    // This covers the child path only. A referenced path that cannot be converted makes isValid
    // return false and so has already ended above.
    if (!t.converted) {
        *error = u8text("Could not convert to System::String");
        return true;
    }
    return false;
}

// Runs one runtime call; a throw becomes failure + name + "; WinError: " + message.
template <typename Call>
bool runtimeCall(const ucstring& failure, ucstring* error, Call call)
{
    // Success is a call that returns true without throwing, and then the error string is left as
    // it was. A call that returns false is reported like an unknown exception, so a false result
    // here leaves a text behind. No exception gets past this function.
    try {
        if (call())
            return true;
        *error = failure + u8text("; WinError: ") + u8text("Unknown Exception.");
    } catch (const std::exception& e) {
        *error = failure + u8text("; WinError: ") + exceptionMessage(e);
    } catch (...) {
        *error = failure + u8text("; WinError: ") + u8text("Unknown Exception.");
    }
    return false;
}

}  // namespace

// True when the path names a file or folder, and also when only its parent folder exists. Callers
// must look at the two flags to tell these apart: true with both flags false means a missing item
// in an existing folder. Either pointer may be null.
bool MoxFileRef::isValid(bool* outIsDir, bool* outIsFile, bool skipNetCheck) const
{
    bool isDir = false, isFile = false, result = false;
    const ucstring path = defined() ? pathAsString(MoxFileRefPathStyleWindows, true) : ucstring();
    clr::String sys;
    // An undefined reference gives an empty path; that, like a path that cannot be converted,
    // skips all tests and ends as false with both flags false.
    if (!path.empty() && systemString(path, &sys)) {
        if (moxpath::debugModeOn())
            logLine(__FILE__, __LINE__, u8text("MoxFileRef::isValid: Checking Full Path: ") + path);
        isFile = clr::File::Exists(sys);
        isDir = clr::Directory::Exists(sys);
        result = isFile || isDir;
        // The network attempt is made for a path that begins with two backslashes, was found
        // neither as file nor as folder, and has at least three list entries, since entries 1 and
        // 2 are read below as server and share.
        if (!result && !skipNetCheck && path.rfind(L"\\\\", 0) == 0 && pathList().size() >= 3) {
            // A share that is not connected yet is connected once, then asked again.
            ucstring server = pathList()[1], share = pathList()[2];
            decodeSlashes(&server, MoxFileRefPathStyleWindows);
            decodeSlashes(&share, MoxFileRefPathStyleWindows);
            // Built from the share root alone, so for "\\srv\docs\a\b.txt" the connection asked
            // for is "\\srv\docs". The string must stay alive until the call below returns,
            // because the resource holds a bare pointer into it.
            ucstring remote = L"\\\\" + server + L"\\" + share;
            NETRESOURCEW resource{};
            resource.dwType = RESOURCETYPE_DISK;
            resource.lpRemoteName = remote.data();
            // No local name is set, so no drive letter is assigned, and no user or password is
            // passed. CONNECT_INTERACTIVE lets Windows ask the user for them, so this call can
            // block on a dialog.
            const DWORD rc = WNetUseConnectionW(GetActiveWindow(), &resource, nullptr, nullptr, CONNECT_INTERACTIVE,
                                                nullptr, nullptr, nullptr);
            if (rc == NO_ERROR) {
                // Asked again with skipNetCheck true, which limits the recursion to one level. On
                // true the inner call has already filled the caller's flags; on false the parent
                // test below still runs and the flags are written again at the end.
                if (isValid(outIsDir, outIsFile, true))
                    return true;
            } else if (moxpath::debugModeOn()) {
                logLine(__FILE__, __LINE__,
                        u8text("MoxFileRef::isValid: WMNetUseConnection returned an error: ") + std::to_wstring(rc));
            }
        }
        // The item itself is absent, so its parent decides. For "C:\a\b.txt" the last backslash is
        // at index 4 and the parent is "C:\a"; if that is a folder the result is true while isDir
        // and isFile stay false.
        if (!result) {
            const std::size_t slash = path.rfind(L'\\');
            if (slash == ucstring::npos) {
                if (moxpath::debugModeOn())
                    logLine(__FILE__, __LINE__, "MoxFileRef::isValid: Could not find a Back Slash.");
            } else if (slash > 0) {
                const ucstring parent = path.substr(0, slash);
                clr::String parentSys;
                if (systemString(parent, &parentSys)) {
                    result = clr::Directory::Exists(parentSys);
                    // Affects the log only: the result remains false when the parent turns out to
                    // be a file.
                    if (!result && clr::File::Exists(parentSys) && moxpath::debugModeOn()) {
                        const std::size_t cut = parent.rfind(L'\\');
                        logLine(__FILE__, __LINE__,
                                u8text("MoxFileRef::isValid: Parent Folder is not a Folder (it's a File): ") +
                                    (cut == ucstring::npos ? parent : parent.substr(cut + 1)));
                    }
                }
            }
        }
        if (moxpath::debugModeOn())
            logLine(__FILE__, __LINE__,
                    u8text("MoxFileRef::isValid: Parent: ") + u8text(yesNo(result)) + u8text("; IsDir: ") +
                        u8text(yesNo(isDir)) + u8text("; IsFile: ") + u8text(yesNo(isFile)));
    }
    if (outIsDir)
        *outIsDir = isDir;
    if (outIsFile)
        *outIsFile = isFile;
    return result;
}

namespace {

// Shared body of fileExists and dirExists. Unlike isValid it demands that the item itself exists
// and is of the wanted kind; a missing item and one of the other kind both give false, each with
// its own error text.
bool existsAs(MoxFileRef& ref, const ucstring* childName, Kind wanted, const char* logName)
{
    // A free function cannot reach the member directly, so the reference's own error string is
    // borrowed and written in place.
    ucstring& error = ref.mutableErrorString();
    error.clear();
    const bool logging = moxpath::debugModeOn();
    Target t;
    // No log is passed, because the "Checking" line is written below under the caller's own name,
    // and under the same conditions in which classify looks at the child.
    classify(ref, childName, &t, nullptr);
    if (logging && t.hasChild && t.valid && t.item == Kind::folder)
        logLine(__FILE__, __LINE__, u8text(logName) + u8text("Checking ") + t.childPath);
    bool ok = false;
    // Nothing is left to do in this branch: the error text is set and ok is still false.
    if (earlyFailure(t, &error)) {
    } else {
        const Kind kind = t.subject();
        const ucstring& name = t.subjectName();
        if (kind == wanted)
            ok = true;
        else
            error =
                kind == Kind::missing ? moxpath::doesNotExistText(wanted, name) : moxpath::wrongKindText(wanted, name);
    }
    if (logging)
        logLine(__FILE__, __LINE__, u8text(logName) + (error.empty() ? u8text(yesNo(ok)) : error));
    return ok;
}

}  // namespace

bool MoxFileRef::fileExists(const ucstring* addFileName)
{
    return existsAs(*this, addFileName, Kind::file, "MoxFileRef::fileExists: ");
}

bool MoxFileRef::dirExists(const ucstring* addDirName)
{
    return existsAs(*this, addDirName, Kind::folder, "MoxFileRef::dirExists: ");
}

// Creates an empty file and does not create missing folders: the folder it goes into must exist,
// or earlyFailure ends the operation.
bool MoxFileRef::createFile(const ucstring* addFileName, bool ignoreAlreadyExists)
{
    OperationLog log(__FILE__, __LINE__, "MoxFileRef::createFile");
    mErrorString.clear();
    Target t;
    classify(*this, addFileName, &t, &log);
    bool ok = false;
    if (!earlyFailure(t, &mErrorString)) {
        const Kind kind = t.subject();
        const ucstring& name = t.subjectName();
        const ucstring& path = t.subjectPath();
        clr::String sys;
        if (kind == Kind::file) {
            log.write(__LINE__, u8text("File Already Exists"));
            // With the flag set, an existing file counts as success, its content is untouched and
            // the error string stays empty.
            ok = ignoreAlreadyExists;
            if (!ok)
                mErrorString = moxpath::alreadyExistsText(Kind::file, name);
        } else if (kind == Kind::folder) {
            // The flag does not help here: a folder under that name is a failure either way.
            mErrorString = moxpath::otherKindExistsText(Kind::folder, name);
        } else if (!systemString(path, &sys)) {
            mErrorString = u8text("Could not convert to System::String");
        } else {
            // CreateNew: an item that appeared since the test is never emptied.
            ok = runtimeCall(moxpath::couldNotCreateText(Kind::file, name), &mErrorString, [&] {
                // Closed at once, so that the new file is not kept open after this returns. If
                // another program creates the item first, CreateNew throws and runtimeCall turns
                // that into the error text.
                clr::File::Open(sys, clr::FileMode::CreateNew).Close();
                return true;
            });
        }
    }
    log.finish(__LINE__, mErrorString, ok);
    return ok;
}

// Does not use earlyFailure, since that would reject a path whose parent folder is missing, and
// creating such parents is part of the job here. An existing folder is a failure, with no flag to
// ignore it.
bool MoxFileRef::createDir(const ucstring* addDirName)
{
    OperationLog log(__FILE__, __LINE__, "MoxFileRef::createDir");
    mErrorString.clear();
    Target t;
    classify(*this, addDirName, &t, &log);
    bool ok = false;
    // Only the two flags count here: a missing item is created with every
    // missing folder above it, on any root.
    if (!defined() || t.path.empty()) {
        mErrorString = moxpath::pathInvalidText();
    } else if (t.hasChild && t.item == Kind::file) {
        mErrorString = moxpath::parentNotAFolderText(t.lastItem);
    } else if (!t.converted) {
        mErrorString = u8text("Could not convert to System::String");
    } else {
        const bool inFolder = t.hasChild && t.item == Kind::folder;
        // The child's kind was looked up only inside an existing folder; below a missing item the
        // child must be missing too. For a missing "C:\a\b" with child "c", kind is missing and
        // the path is "C:\a\b\c", so one call creates both b and c.
        const Kind kind = inFolder ? t.childItem : t.hasChild ? Kind::missing : t.item;
        const ucstring& name = t.subjectName();
        const ucstring& path = t.subjectPath();
        clr::String sys;
        if (kind == Kind::file) {
            mErrorString = moxpath::otherKindExistsText(Kind::file, name);
        } else if (kind == Kind::folder) {
            mErrorString = moxpath::alreadyExistsText(Kind::folder, name);
        } else if (!systemString(path, &sys)) {
            mErrorString = u8text("Could not convert to System::String");
        } else {
            ok = runtimeCall(moxpath::couldNotCreateText(Kind::folder, name), &mErrorString, [&] {
                clr::Directory::CreateDirectory(sys);
                // Asked again after the call, so success means the folder is really there; a false
                // answer becomes the "Unknown Exception." text.
                return clr::Directory::Exists(sys);
            });
        }
    }
    log.finish(__LINE__, mErrorString, ok);
    return ok;
}

// Deletes files only. A missing item and a folder are both failures, told apart by their texts,
// and neither reaches the runtime's delete.
bool MoxFileRef::removeFile(const ucstring* addFileName)
{
    OperationLog log(__FILE__, __LINE__, "MoxFileRef::removeFile");
    mErrorString.clear();
    Target t;
    classify(*this, addFileName, &t, &log);
    bool ok = false;
    if (!earlyFailure(t, &mErrorString)) {
        const Kind kind = t.subject();
        const ucstring& name = t.subjectName();
        const ucstring& path = t.subjectPath();
        clr::String sys;
        if (kind == Kind::missing) {
            mErrorString = moxpath::doesNotExistText(Kind::file, name);
        } else if (kind == Kind::folder) {
            mErrorString = moxpath::wrongKindText(Kind::file, name);
        } else if (!systemString(path, &sys)) {
            mErrorString = u8text("Could not convert to System::String");
        } else {
            ok = runtimeCall(moxpath::couldNotDeleteText(name), &mErrorString, [&] {
                // Success here means that the call did not throw; the path is not tested again
                // afterwards.
                clr::File::Delete(sys);
                return true;
            });
        }
    }
    log.finish(__LINE__, mErrorString, ok);
    return ok;
}

// Works for files and folders alike. The return value alone does not show a failure, because the
// default date comes back then; the caller has to look at the error string, which is empty on
// success.
MoxDateTime MoxFileRef::modificationDate(const ucstring* addItem)
{
    MoxDateTime result = moxpath::defaultModificationDate();
    OperationLog log(__FILE__, __LINE__, "MoxFileRef::modificationDate");
    mErrorString.clear();
    Target t;
    classify(*this, addItem, &t, &log);
    bool ok = false;
    if (!earlyFailure(t, &mErrorString)) {
        const Kind kind = t.subject();
        const ucstring& name = t.subjectName();
        const ucstring& path = t.subjectPath();
        clr::String sys;
        if (kind == Kind::missing) {
            // With a child named, the text leaves open which kind was expected; without one it
            // speaks of a file.
            mErrorString = t.hasChild ? moxpath::fileOrDirectoryDoesNotExistText(name)
                                      : moxpath::doesNotExistText(Kind::file, name);
        } else if (!systemString(path, &sys)) {
            mErrorString = u8text("Could not convert to System::String");
        } else {
            const bool isFile = kind == Kind::file;
            clr::DateTime written;
            ok = runtimeCall(u8text(isFile ? "Could not get File System Info for file: "
                                           : "Could not get File System Info for directory: ") +
                                 name,
                             &mErrorString, [&] {
                                 // The runtime has a separate class for each kind, so the kind
                                 // found by classify picks the one to ask.
                                 written = isFile ? clr::FileInfo(sys).LastWriteTime()
                                                  : clr::DirectoryInfo(sys).LastWriteTime();
                                 return true;
                             });
            // The result is changed only after the runtime call succeeded, so a failure leaves the
            // default date whole.
            if (ok)
                setDateTime(result, written);
        }
    }
    // On success the log gets the date itself; on failure it gets the error text through finish.
    if (ok)
        log.write(__LINE__, ucstringFromString(result.dateTimeString(false)));
    else
        log.finish(__LINE__, mErrorString, ok);
    return result;
}
