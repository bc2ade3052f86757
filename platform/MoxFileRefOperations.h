#pragma once
// What the two forms' file-system operations of MoxFileRef share: the kinds
// of item a path names, the date of an item that cannot be dated, the
// operations' debug scope and the texts every operation gives alike. Not part
// of the public interface.

#include "MoxFileRef.h"

#include "MoxDebug.h"
#include "MoxFileRefInternal.h"

#include "text/MoxDateTime.h"

#include <memory>

namespace moxpath {

enum class ItemKind { missing, file, folder };

// 1970-01-01 00:00:00.000, what modificationDate answers on every failure.
MoxDateTime defaultModificationDate();

// "Yes" or "No", as the operations' debug lines write their flags.
const char* yesNo(bool value);

// The text every operation gives when a child is asked of an item that is not
// a folder; true when it set one.
bool childOfNonFolder(bool hasChild, ItemKind item, const ucstring& lastItem, ucstring* error);

// ---- The failure texts both forms give, written once. `name` is the item as
// the texts name it (the canonical last item, or the child as the caller gave
// it); `kind` is file or folder. A form appends its own reason where it has one.
// "Path is invalid."
ucstring pathInvalidText();
// "File does not exist: " or "Folder does not exist: ", then the name.
ucstring doesNotExistText(ItemKind kind, const ucstring& name);
// "File or Directory does not exist: ", then the name.
ucstring fileOrDirectoryDoesNotExistText(const ucstring& name);
// "File is not a File (it's a Folder): " or "Folder is not a Folder (it's a
// File): " (kind is what was wanted), then the name.
ucstring wrongKindText(ItemKind kind, const ucstring& name);
// "File already exists: " or "Folder already exists: ", then the name.
ucstring alreadyExistsText(ItemKind kind, const ucstring& name);
// "A File with that name already exists: " or "A Folder with that name
// already exists: " (kind is what is in the way), then the name.
ucstring otherKindExistsText(ItemKind kind, const ucstring& name);
// "Could not create File: " or "Could not create Folder: ", then the name.
ucstring couldNotCreateText(ItemKind kind, const ucstring& name);
// "Could not delete File: ", then the name.
ucstring couldNotDeleteText(const ucstring& name);
// "Parent Folder is not a Folder (it's a File): ", then the name.
ucstring parentNotAFolderText(const ucstring& name);

// The debug scope of one operation, under the caller's source name; never
// built while debug mode is off, and absent when it cannot be made.
class OperationLog {
public:
    OperationLog(const char* file, unsigned line, const char* name) : _scope(functionDebugScope(file, line, name)) {}
    void write(unsigned line, const ucstring& message) const
    {
        if (_scope)
            _scope->output(line, message);
    }
    // The last line: the error text, else "Success" or "Failure".
    void finish(unsigned line, const ucstring& error, bool ok) const
    {
        if (_scope)
            _scope->output(line, !error.empty() ? error : u8text(ok ? "Success" : "Failure"));
    }

private:
    std::unique_ptr<FunctionDebug> _scope;
};

}  // namespace moxpath
