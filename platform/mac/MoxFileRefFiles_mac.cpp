// The file-system operations of MoxFileRef in the macOS form: existence tests,
// creating (with missing ancestors), deleting and dating files and folders,
// over native POSIX paths and the Carbon File Manager.

#include "MoxFileRef.h"

#include "MoxDebug.h"
#include "MoxFileRefInternal.h"
#include "MoxFileRefOperations.h"
#include "MoxOSVersion_mac.h"

#include "standin/apple/CarbonFiles.h"

#include "text/MoxDateTime.h"

#include <memory>
#include <string>

namespace {

using Kind = moxpath::ItemKind;
using moxpath::OperationLog;
using moxpath::yesNo;

// Resolves a native path, following a link at its end as every lookup does;
// deleting names the link itself (kFSPathMakeRefDoNotFollowLeafSymlink), so
// that a link is removed and never the item it points to. A path that is not
// absolute, or that holds a NUL (which would cut the C text short and name
// another item), is never resolved.
OSStatus resolvePath(const ucstring& posixPath, FSRef* outRef, Kind* outKind,
                     OptionBits options = kFSPathMakeRefDefaultOptions)
{
    *outKind = Kind::missing;
    const std::string utf8 = ucstringToUTF8String(posixPath);
    if (utf8.empty())
        return fnfErr;
    if (utf8[0] != '/' || utf8.find('\0') != std::string::npos)
        return paramErr;
    Boolean isDir = 0;
    const OSStatus err =
        FSPathMakeRefWithOptions(reinterpret_cast<const UInt8*>(utf8.c_str()), options, outRef, &isDir);
    if (err == noErr)
        *outKind = isDir ? Kind::folder : Kind::file;
    return err;
}

ucstring macErrorPart(long code)
{
    return u8text("; MacError: ") + MoxFileRef::ucstringFromMacError(static_cast<int>(code));
}

// What an operation works on: the referenced item as isValid classifies it,
// and, with a child name, the item of that name inside it.
struct Target {
    bool valid = false;
    Kind item = Kind::missing;
    ucstring path;      // the reference's POSIX path, last item included
    ucstring lastItem;  // canonical form, for the texts
    bool hasChild = false;
    ucstring child;  // POSIX form ("/" of the name shown as ":")
    ucstring childPath;
    Kind childItem = Kind::missing;
    OSStatus childError = noErr;
    FSRef childRef;
    // The item the operation acts on: the child when one is named, else the
    // referenced item itself.
    Kind subject() const { return hasChild ? childItem : item; }
    const ucstring& subjectName() const { return hasChild ? child : lastItem; }
};

// Shared start of the operations: classify the item, escape the child and,
// inside an existing folder, resolve it.
void classify(const MoxFileRef& ref, const ucstring* childName, Target* t, const OperationLog* log)
{
    // A child that resolves proves its folder: one look-up of the path
    // instead of two (each follows every level's links). Not while logging,
    // which shows the folder's own check first.
    if (childName && !childName->empty() && ref.defined() && !moxpath::debugModeOn()) {
        const ucstring path = ref.pathAsString(MoxFileRefPathStylePOSIX, true);
        ucstring child = *childName;
        MoxFileRef::encodeSlashes(&child);
        MoxFileRef::decodeSlashes(&child, MoxFileRefPathStylePOSIX);
        ucstring childPath = path;
        MoxFileRef::addEndingPathDelimiter(&childPath, MoxFileRefPathStylePOSIX);
        childPath += child;
        FSRef childRef;
        Kind childItem = Kind::missing;
        if (!path.empty() && path[0] == '/' && resolvePath(childPath, &childRef, &childItem) == noErr) {
            t->valid = true;
            t->item = Kind::folder;
            t->path = path;
            t->lastItem = ref.getLastItem(MoxFileRefPathStyleCanonical);
            t->hasChild = true;
            t->child = child;
            t->childPath = childPath;
            t->childItem = childItem;
            t->childError = noErr;
            t->childRef = childRef;
            return;
        }
    }
    bool isDir = false, isFile = false;
    t->valid = ref.isValid(&isDir, &isFile, false);
    t->item = isDir ? Kind::folder : isFile ? Kind::file : Kind::missing;
    t->path = ref.pathAsString(MoxFileRefPathStylePOSIX, true);
    t->lastItem = ref.getLastItem(MoxFileRefPathStyleCanonical);
    t->hasChild = childName && !childName->empty();
    if (!t->hasChild)
        return;
    t->child = *childName;
    MoxFileRef::encodeSlashes(&t->child);
    MoxFileRef::decodeSlashes(&t->child, MoxFileRefPathStylePOSIX);
    if (!t->valid || t->item != Kind::folder)
        return;
    t->childPath = t->path;
    MoxFileRef::addEndingPathDelimiter(&t->childPath, MoxFileRefPathStylePOSIX);
    t->childPath += t->child;
    if (log)
        log->write(__LINE__, u8text("Checking ") + t->childPath);
    t->childError = resolvePath(t->childPath, &t->childRef, &t->childItem);
}

// The texts every operation gives when a child is asked of something that
// is not a folder; true when one was set.
bool childOfNonFolder(const Target& t, ucstring* error)
{
    return moxpath::childOfNonFolder(t.hasChild, t.item, t.lastItem, error);
}

// Splits a POSIX path at its last "/" into the folder and the name.
void splitParent(const ucstring& path, ucstring* parent, ucstring* name)
{
    const std::size_t slash = path.rfind('/');
    if (slash == ucstring::npos) {
        parent->clear();
        *name = path;
        return;
    }
    *parent = slash == 0 ? u8text("/") : path.substr(0, slash);
    *name = path.substr(slash + 1);
}

// Creates a file or folder of the POSIX name inside the folder at parentPath.
bool createItem(bool folder, const ucstring& parentPath, const ucstring& name, ucstring* error)
{
    const ucstring failure = moxpath::couldNotCreateText(folder ? Kind::folder : Kind::file, name);
    FSRef parent;
    Kind parentKind;
    if (resolvePath(parentPath, &parent, &parentKind) != noErr || parentKind != Kind::folder) {
        *error = u8text("Could not make Parent Folder FSRef");
        return false;
    }
    // The platform's name buffer holds 255 units; a longer name is refused
    // rather than cut, so that no other item is created in its place.
    if (name.size() > 255) {
        *error = failure + u8text("; the name is longer than 255 characters.");
        return false;
    }
    ucstring display = name;
    for (unichar& c : display)
        if (c == ':')
            c = '/';
    FSRefParam pb{};
    pb.ref = &parent;
    pb.nameLength = display.size();
    pb.name = reinterpret_cast<const UniChar*>(display.data());
    const OSErr err = folder ? PBCreateDirectoryUnicodeSync(&pb) : PBCreateFileUnicodeSync(&pb);
    if (err != noErr) {
        *error = failure + macErrorPart(err);
        return false;
    }
    return true;
}

bool createItemItself(bool folder, const Target& t, ucstring* error)
{
    ucstring parent, name;
    splitParent(t.path, &parent, &name);
    return createItem(folder, parent, name, error);
}

bool readModificationDate(const FSRef& ref, MoxDateTime* date, OSErr* err)
{
    FSCatalogInfo info{};
    FSRefParam pb{};
    pb.ref = &ref;
    pb.whichInfo = kFSCatInfoContentMod;
    pb.catInfo = &info;
    *err = PBGetCatalogInfoSync(&pb);
    if (*err != noErr)
        return false;
    setDateTime(*date, info.contentModDate);
    return true;
}

}  // namespace

bool MoxFileRef::isValid(bool* outIsDir, bool* outIsFile, bool /*skipNetCheck*/) const
{
    bool isDir = false, isFile = false, result = false;
    const ucstring path = defined() ? pathAsString(MoxFileRefPathStylePOSIX, true) : ucstring();
    if (!path.empty()) {
        if (moxpath::debugModeOn())
            logLine(__FILE__, __LINE__, u8text("MoxFileRef::isValid: Checking Full Path: ") + path);
        FSRef ref;
        Kind kind;
        if (resolvePath(path, &ref, &kind) == noErr) {
            result = true;
            isDir = kind == Kind::folder;
            isFile = !isDir;
        } else {
            const std::size_t slash = path.rfind('/');
            if (slash == 0) {
                result = true;
            } else if (slash != ucstring::npos) {
                Kind parentKind;
                result = resolvePath(path.substr(0, slash), &ref, &parentKind) == noErr && parentKind == Kind::folder;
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

// fileExists and dirExists differ only in which kind they want and in the
// words of their texts.
bool existsAs(MoxFileRef& ref, const ucstring* childName, Kind wanted, const char* logName)
{
    ucstring& error = ref.mutableErrorString();
    error.clear();
    const bool logging = moxpath::debugModeOn();
    Target t;
    classify(ref, childName, &t, nullptr);
    if (logging && !t.childPath.empty())
        logLine(__FILE__, __LINE__, u8text(logName) + u8text("Checking ") + t.childPath);
    bool ok = false;
    if (!t.valid) {
        error = moxpath::pathInvalidText();
    } else if (childOfNonFolder(t, &error)) {
    } else if (!t.hasChild) {
        if (t.item == wanted)
            ok = true;
        else
            error = t.item == Kind::missing ? moxpath::doesNotExistText(wanted, t.lastItem)
                                            : moxpath::wrongKindText(wanted, t.lastItem);
    } else if (t.childItem == wanted) {
        ok = true;
    } else if (t.childItem == Kind::missing) {
        error = moxpath::doesNotExistText(wanted, t.child) + macErrorPart(t.childError);
    } else {
        error = moxpath::wrongKindText(wanted, t.child);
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

bool MoxFileRef::createFile(const ucstring* addFileName, bool ignoreAlreadyExists)
{
    OperationLog log(__FILE__, __LINE__, "MoxFileRef::createFile");
    mErrorString.clear();
    Target t;
    classify(*this, addFileName, &t, &log);
    bool ok = false;
    if (!t.valid) {
        mErrorString = moxpath::pathInvalidText();
    } else if (childOfNonFolder(t, &mErrorString)) {
    } else {
        const Kind kind = t.subject();
        const ucstring& name = t.subjectName();
        if (kind == Kind::file) {
            ok = ignoreAlreadyExists;
            if (!ok)
                mErrorString = moxpath::alreadyExistsText(Kind::file, name);
        } else if (kind == Kind::folder) {
            mErrorString = moxpath::otherKindExistsText(Kind::folder, name);
        } else {
            ok = t.hasChild ? createItem(false, t.path, t.child, &mErrorString)
                            : createItemItself(false, t, &mErrorString);
        }
    }
    log.finish(__LINE__, mErrorString, ok);
    return ok;
}

bool MoxFileRef::createDir(const ucstring* addDirName)
{
    OperationLog log(__FILE__, __LINE__, "MoxFileRef::createDir");
    mErrorString.clear();
    Target t;
    classify(*this, addDirName, &t, &log);
    bool ok = false;
    const ucstringlist& items = pathList();
    const bool volumeRoot = items.size() == 2 && moxpath::isVolumesItem(items.front());
    if (volumeRoot && !t.hasChild && t.item == Kind::missing) {
        // A volume's root is its mount point: a folder made in its place
        // would stand in for the volume and take its name.
        mErrorString = u8text("Volume is not mounted: ") + items.back();
    } else if (!t.valid) {
        // The missing chain is made from the outermost folder inwards: each
        // step is one item shorter and stops at the root prefix. Only paths
        // under the home folder or a volume qualify.
        const bool qualifies = defined() && !items.empty() &&
                               ((moxpath::isHomeItem(items.front()) && items.size() >= 2) ||
                                (moxpath::isVolumesItem(items.front()) && items.size() >= 3));
        if (!qualifies) {
            mErrorString = moxpath::pathInvalidText();
        } else {
            MoxFileRef parent(*this);
            parent.removeLastItem();
            if (!parent.createDir(nullptr)) {
                mErrorString = parent.errorString();
            } else {
                // With a child, the child is made too once its folder exists,
                // so that true always means the asked-for folder is there.
                ok = createDir(nullptr);
                if (ok && t.hasChild)
                    ok = createDir(addDirName);
            }
        }
    } else if (childOfNonFolder(t, &mErrorString)) {
    } else {
        const Kind kind = t.subject();
        const ucstring& name = t.subjectName();
        if (kind == Kind::file)
            mErrorString = moxpath::otherKindExistsText(Kind::file, name);
        else if (kind == Kind::folder)
            mErrorString = moxpath::alreadyExistsText(Kind::folder, name);
        else
            ok = t.hasChild ? createItem(true, t.path, t.child, &mErrorString)
                            : createItemItself(true, t, &mErrorString);
    }
    log.finish(__LINE__, mErrorString, ok);
    return ok;
}

bool MoxFileRef::removeFile(const ucstring* addFileName)
{
    OperationLog log(__FILE__, __LINE__, "MoxFileRef::removeFile");
    mErrorString.clear();
    Target t;
    classify(*this, addFileName, &t, &log);
    bool ok = false;
    if (!t.valid) {
        mErrorString = moxpath::pathInvalidText();
    } else if (childOfNonFolder(t, &mErrorString)) {
    } else {
        const Kind kind = t.subject();
        const ucstring& name = t.subjectName();
        if (kind == Kind::missing) {
            mErrorString = moxpath::doesNotExistText(Kind::file, name);
        } else if (kind == Kind::folder) {
            mErrorString = moxpath::wrongKindText(Kind::file, name);
        } else {
            FSRef itemRef;
            Kind again = Kind::file;
            const ucstring& itemPath = t.hasChild ? t.childPath : t.path;
            if (resolvePath(itemPath, &itemRef, &again, kFSPathMakeRefDoNotFollowLeafSymlink) != noErr ||
                again != Kind::file) {
                mErrorString = u8text("Could not make File Ref");
            } else {
                FSRefParam pb{};
                pb.ref = &itemRef;
                const OSErr err = PBDeleteObjectSync(&pb);
                ok = err == noErr;
                if (!ok)
                    mErrorString = moxpath::couldNotDeleteText(name) + macErrorPart(err);
            }
        }
    }
    log.finish(__LINE__, mErrorString, ok);
    return ok;
}

MoxDateTime MoxFileRef::modificationDate(const ucstring* addItem)
{
    MoxDateTime result = moxpath::defaultModificationDate();
    OperationLog log(__FILE__, __LINE__, "MoxFileRef::modificationDate");
    mErrorString.clear();
    Target t;
    classify(*this, addItem, &t, &log);
    bool ok = false;
    if (!t.valid) {
        mErrorString = moxpath::pathInvalidText();
    } else if (childOfNonFolder(t, &mErrorString)) {
    } else {
        const Kind kind = t.subject();
        const ucstring& name = t.subjectName();
        if (kind == Kind::missing) {
            mErrorString =
                t.hasChild ? u8text("Item does not exist: ") + name : moxpath::fileOrDirectoryDoesNotExistText(name);
        } else {
            FSRef itemRef;
            Kind again = kind;
            if (t.hasChild)
                itemRef = t.childRef;
            if (!t.hasChild && resolvePath(t.path, &itemRef, &again) != noErr) {
                mErrorString = u8text("Could not make File Ref");
            } else {
                MoxDateTime date = result;
                OSErr err = noErr;
                ok = readModificationDate(itemRef, &date, &err);
                if (ok)
                    result = date;
                else
                    mErrorString = u8text("Could not get Modification Date: ") + name + macErrorPart(err);
            }
        }
    }
    if (ok)
        log.write(__LINE__, ucstringFromString(result.dateTimeString(false)));
    else
        log.finish(__LINE__, mErrorString, ok);
    return result;
}

bool MoxFileRef::pathAsFSRef(FSRef* outRef, bool includeLastItem) const
{
    bool isDir = false, isFile = false;
    if (!outRef || !isValid(&isDir, &isFile, false))
        return false;
    if (includeLastItem && !isDir && !isFile)
        return false;
    const ucstring path = pathAsString(MoxFileRefPathStylePOSIX, includeLastItem);
    Kind kind;
    return !path.empty() && resolvePath(path, outRef, &kind) == noErr;
}

ucstring MoxFileRef::ucstringFromMacError(int inError)
{
    struct Meaning {
        int code;
        const char* text;
    };
    static const Meaning kMeanings[] = {
        {0, " (No Error)"},
        {-33, " (Directory Full)"},
        {-34, " (Disk Full)"},
        {-35, " (No Such Volume)"},
        {-42, " (Too Many Files Open)"},
        {-43, " (File Not Found)"},
        {-44, " (Disk is Write Protected)"},
        {-45, " (File is Locked)"},
        {-46, " (Volume is Locked)"},
        {-47, " (File/Folder is in use)"},
        {-48, " (Duplicate Filename)"},
        {-50, " (Parameter Error)"},
        {-53, " (Volume was Ejected)"},
        {-54, " (Permission Error)"},
        {-56, " (No Such Drive)"},
        {-61, " (Write Permission Error)"},
        {-120, " (Folder Not Found)"},
        {-124, " (Volume was Disconnected)"},
    };
    ucstring text = ucstringFromString(std::to_string(static_cast<long>(inError)));
    for (const Meaning& m : kMeanings) {
        if (m.code == inError) {
            text += u8text(m.text);
            break;
        }
    }
    return text;
}
