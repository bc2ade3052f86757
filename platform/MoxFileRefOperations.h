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
            _scope->output(line, !error.empty() ? error : U(ok ? "Success" : "Failure"));
    }

private:
    std::unique_ptr<FunctionDebug> _scope;
};

}  // namespace moxpath
