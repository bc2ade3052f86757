// Finds on one table occurrence: the find-criteria language and sort fields
// turned into one SELECT, and that SELECT run into lines.
//
// A criterion is one variable: its name is the field, optionally behind one
// of the prefixes ::CONTAINS::, ::CONTAINS-VALUE::, ::BEGINS-WITH:: or
// ::ENDS-WITH:: (ASCII case aside), or the name rowid; its value the text,
// number, date or list (any item matching) to compare with. The field's type
// decides how the value is written. A sort field is one variable: the field
// and ASC or DESC (anything else ascends); an empty or nameless one is left
// out.
//
// Names are trimmed where they name a table; messages quote them as given.
// Errors of the host interface itself (std::bad_alloc, std::exception) pass
// to the caller.
#pragma once

#include "fmx/fmx.h"
#include "text/MoxVariableArray.h"
#include "text/ucstring.h"

// Writes the SELECT into *outResult (emptied on every failure after the
// table check). fields (null, empty or naming none: all) are the columns to
// return, rowid first when includeRowID; prequeriedFieldTypes
// (FieldName=Type items, null: looked up) is only read; a non-empty
// *inWhereClause replaces the criteria.
// Criteria that give no term select every record.
[[nodiscard]] ucstring sqlBuildSelectStatment(const fmx::ExprEnv& fmEnv, const ucstring& inFileName,
                                              const ucstring& inTableName, const MoxVariableArray& findCriteria,
                                              ucstring* outResult, const ucstringlist* fields,
                                              const ucstringlist* prequeriedFieldTypes,
                                              const MoxVariableArray* sortFields, bool skipTableCheck,
                                              bool skipFieldChecks, bool includeRowID, bool caseSensitive,
                                              const ucstring* inWhereClause = nullptr);

// The matching records, one line per row (cells joined by fieldSeparator,
// rows by recordSeparator, then split at line ends). A find that matches
// nothing leaves *outResult empty and is no error.
[[nodiscard]] ucstring sqlFindRecords(const fmx::ExprEnv& fmEnv, const ucstring& inFileName,
                                      const ucstring& inTableName, const MoxVariableArray& findCriteria,
                                      ucstringlist* outResult, const ucstringlist* fields,
                                      const ucstringlist* prequeriedFieldTypes, const MoxVariableArray* sortFields,
                                      unichar fieldSeparator, unichar recordSeparator, bool skipTableCheck,
                                      bool skipFieldChecks, bool caseSensitive, const ucstring* whereClause = nullptr);

// True when at least one criterion has a name, so that the find has a term.
bool sqlCriteriaHaveTerm(const MoxVariableArray& findCriteria);

// For a find that changes what it finds: a contains, begins-with or
// ends-with criterion whose value (or any item of whose list) is empty would
// match every record with a value in the field. The refusal naming the first
// such criterion, or empty.
[[nodiscard]] ucstring sqlCheckChangingFindValues(const MoxVariableArray& findCriteria);
