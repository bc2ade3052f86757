// Statements run into a host row set: the host's own rows and typed cells
// (containers included), kept for later reading. A session keeps one
// RowVectWrapper for ExecuteSQLEx and FindRecords, which GetRecordData and
// its counts read; the container functions use one of their own per call.
#pragma once

#include "fmx/fmx.h"
#include "text/ucstring.h"

// Owns one host row set, made empty with the wrapper and deleted with it.
// Host failures while making it arrive as std::bad_alloc or std::exception.
class RowVectWrapper {
public:
    RowVectWrapper();
    RowVectWrapper(const RowVectWrapper&) = delete;
    RowVectWrapper& operator=(const RowVectWrapper&) = delete;
    virtual ~RowVectWrapper();

    // Empties the row set. A host row set cannot be emptied in place, so a
    // non-empty one is replaced by a new, empty one: hold no reference to
    // the row set or its rows across a call of this or of sqlExecuteSQL.
    void clear();

    fmx::RowVectAutoPtr rowVect;
};

// Runs sql at once (never deferred) on the file inFileName (trimmed; empty:
// the file of the calculation being served) of fmEnv, with parameters for its
// "?" markers, into outResult's row set. Answers the error text, empty on
// success. Every run starts from an empty row set and leaves it empty when
// the statement fails, so old rows are never read as the new result nor an
// old cell as the error text; a refused call (empty sql ...) empties it too.
// Host interface failures (std::bad_alloc,
// std::exception) pass to the caller.
[[nodiscard]] ucstring sqlExecuteSQL(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& sql,
                                     const fmx::DataVect& parameters, RowVectWrapper* outResult);
