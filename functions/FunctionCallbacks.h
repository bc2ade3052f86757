// The callbacks of the calculation functions of this folder, as the catalogue
// hands them to the host. Each answers 0 on every path and writes its answer
// (or an "ERROR: " text) into outResult.
#pragma once

#include "fmx/fmx.h"

// Gives the plug-in's calculation functions one shared callback signature, so that a single table
// of callbacks can hold them. The macro pastes the given name in front of FunctionCallback:
// AddField declares AddFieldFunctionCallback, which the function's own source file defines. Those
// definitions spell out the parameter list by hand, so a change to it here has to be made in them
// too; otherwise the declaration and the definition are two different overloads.
#define MOX_FUNCTION_CALLBACK(Name)                                                        \
    fmx::errcode Name##FunctionCallback(short functionID, const fmx::ExprEnv& environment, \
                                        const fmx::DataVect& inParams, fmx::Data& outResult)

// A name listed here without a matching definition still compiles, and shows up at link time once
// something refers to it.
MOX_FUNCTION_CALLBACK(AddField);
MOX_FUNCTION_CALLBACK(AddRecord);
MOX_FUNCTION_CALLBACK(AddTable);
MOX_FUNCTION_CALLBACK(EscapeQuotes);
MOX_FUNCTION_CALLBACK(ExecuteSQL);
MOX_FUNCTION_CALLBACK(ExecuteSQLEx);
MOX_FUNCTION_CALLBACK(FieldExists);
MOX_FUNCTION_CALLBACK(FindRecords);
MOX_FUNCTION_CALLBACK(GetAsSQLDate);
MOX_FUNCTION_CALLBACK(GetAsSQLTime);
MOX_FUNCTION_CALLBACK(GetAsSQLTimestamp);
MOX_FUNCTION_CALLBACK(GetBaseTableNames);
MOX_FUNCTION_CALLBACK(GetFieldIDs);
MOX_FUNCTION_CALLBACK(GetFieldNames);
MOX_FUNCTION_CALLBACK(GetFieldTypes);
MOX_FUNCTION_CALLBACK(GetFieldValueByFind);
MOX_FUNCTION_CALLBACK(GetFieldValueByID);
MOX_FUNCTION_CALLBACK(GetFMErrorText);
MOX_FUNCTION_CALLBACK(GetLayoutFieldNames);
MOX_FUNCTION_CALLBACK(GetLayoutIDs);
MOX_FUNCTION_CALLBACK(GetLayoutNames);
MOX_FUNCTION_CALLBACK(GetRecordData);
MOX_FUNCTION_CALLBACK(GetRecordDataColumnCount);
MOX_FUNCTION_CALLBACK(GetRecordDataRowCount);
MOX_FUNCTION_CALLBACK(GetTOIDs);
MOX_FUNCTION_CALLBACK(GetTONames);
MOX_FUNCTION_CALLBACK(LayoutExists);
MOX_FUNCTION_CALLBACK(RemoveField);
MOX_FUNCTION_CALLBACK(RemoveRecordByFind);
MOX_FUNCTION_CALLBACK(RemoveRecordByID);
MOX_FUNCTION_CALLBACK(RemoveTable);
MOX_FUNCTION_CALLBACK(SetFieldValueByFind);
MOX_FUNCTION_CALLBACK(SetFieldValueByID);
MOX_FUNCTION_CALLBACK(TOExists);
MOX_FUNCTION_CALLBACK(UpdateRecordByFind);
MOX_FUNCTION_CALLBACK(UpdateRecordByID);

#undef MOX_FUNCTION_CALLBACK
