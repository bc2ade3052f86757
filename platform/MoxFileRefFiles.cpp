// The file-system operations of MoxFileRef that read the same in both forms.

#include "MoxFileRef.h"

#include "MoxFileRefInternal.h"
#include "MoxFileRefOperations.h"

namespace moxpath {

// Only year, month and day are set, to 1 January 1970; the remaining components keep whatever
// MoxDateTimeComponents starts with.
MoxDateTime defaultModificationDate()
{
    MoxDateTime date;
    MoxDateTimeComponents epoch;
    epoch.year = 1970;
    epoch.month = 1;
    epoch.day = 1;
    date.encodeDateTime(epoch);
    return date;
}

const char* yesNo(bool value)
{
    return value ? "Yes" : "No";
}

// True means the caller must stop: *error then holds the reason, worded by whether the parent is
// missing or is a file. On false *error is left untouched. lastItem names the parent, not the
// child.
bool childOfNonFolder(bool hasChild, ItemKind item, const ucstring& lastItem, ucstring* error)
{
    // Without a child name the item itself is meant, so its kind is not judged here.
    if (!hasChild || item == ItemKind::folder)
        return false;
    *error = item == ItemKind::missing ? u8text("Parent Folder does not exist: ") + lastItem
                                       : parentNotAFolderText(lastItem);
    return true;
}

ucstring pathInvalidText()
{
    return u8text("Path is invalid.");
}

ucstring doesNotExistText(ItemKind kind, const ucstring& name)
{
    return u8text(kind == ItemKind::folder ? "Folder does not exist: " : "File does not exist: ") + name;
}

ucstring fileOrDirectoryDoesNotExistText(const ucstring& name)
{
    return u8text("File or Directory does not exist: ") + name;
}

// kind is the kind that was wanted; the text names the opposite one as found.
ucstring wrongKindText(ItemKind kind, const ucstring& name)
{
    return u8text(kind == ItemKind::folder ? "Folder is not a Folder (it's a File): "
                                           : "File is not a File (it's a Folder): ") +
           name;
}

ucstring alreadyExistsText(ItemKind kind, const ucstring& name)
{
    return u8text(kind == ItemKind::folder ? "Folder already exists: " : "File already exists: ") + name;
}

// Here kind is the one found in the way, not the one wanted as in wrongKindText.
ucstring otherKindExistsText(ItemKind kind, const ucstring& name)
{
    return u8text(kind == ItemKind::folder ? "A Folder with that name already exists: "
                                           : "A File with that name already exists: ") +
           name;
}

ucstring couldNotCreateText(ItemKind kind, const ucstring& name)
{
    return u8text(kind == ItemKind::folder ? "Could not create Folder: " : "Could not create File: ") + name;
}

ucstring couldNotDeleteText(const ucstring& name)
{
    return u8text("Could not delete File: ") + name;
}

ucstring parentNotAFolderText(const ucstring& name)
{
    return u8text("Parent Folder is not a Folder (it's a File): ") + name;
}

}  // namespace moxpath

bool MoxFileRef::selectFileName(const ucstring& inFileName)
{
    // The escaped copy serves the log and the item list, while fileExists gets the name as given.
    // For example "a/b" is looked up unchanged but stored as "a%2Fb", so its slash cannot pass for
    // a delimiter.
    ucstring escaped = inFileName;
    encodeSlashes(&escaped);
    if (moxpath::debugModeOn())
        logLine(__FILE__, __LINE__, u8text("MoxFileRef::selectFileName: Selecting: ") + escaped);
    // An empty name tests the folder itself as a file, which fails.
    const bool found = dirExists(nullptr) && fileExists(&inFileName);
    if (found)
        mPathList.push_back(escaped);
    if (moxpath::debugModeOn())
        logLine(__FILE__, __LINE__,
                u8text("MoxFileRef::selectFileName: ") + u8text(found ? "FileName Existed" : "FileName did not Exist"));
    // On failure nothing was appended, but the reference turns undefined, so getLastItem returns
    // empty and removeLastItem does nothing until it is defined again.
    setDefined(found);
    return found;
}
