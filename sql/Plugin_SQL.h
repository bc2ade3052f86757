// SQL through the host: statement parameters between host values and
// variables, the schema-change test, execution into variable arrays, text and
// lines, and the deferred queue that holds schema-changing statements until
// the host's next safe idle message.
//
// Every function answers an error text, empty on success, unless it says
// otherwise. Errors of the host interface itself (std::bad_alloc,
// std::exception) pass to the caller.
#pragma once

#include "SQLQueue.h"
#include "fmx/fmx.h"
#include "text/MoxVariableArray.h"
#include "text/ucstring.h"

// ---- Host values and variables

// Empties *outArray and appends one variable per host value, in order, as
// PluginParameter::extract converts it (unnamed; whole numbers exact), except
// that a container is kept as its binary data (file name and streams), so
// that a queued statement gets the same container when it runs. A null
// outArray does nothing.
void sqlDataVectToMoxVariableArray(const fmx::DataVect& inDataVect, MoxVariableArray* outArray);
// Sets outData from the variable by its type; integers reach the host whole
// (all 64 bits), a container kept by sqlDataVectToMoxVariableArray as the
// same binary data. "Invalid Variable Type." for none, pointer and unknown types,
// which leave outData untouched.
[[nodiscard]] ucstring sqlMoxVariableToData(const MoxVariable& inVariable, fmx::Data& outData);
// Appends one host value per variable behind what outDataVect holds; a
// variable that cannot be converted keeps its place as a value without type,
// so the "?" markers keep their positions.
void sqlMoxVariableArrayToDataVect(const MoxVariableArray& inArray, fmx::DataVect& outDataVect);

// ---- Schema-change test

// True when the statement creates, drops or alters a table or an index, by a
// fixed-window match on its text (CREATE/DROP/ALTER before a TABLE or INDEX
// that starts within the first 21 units). Never fails, keeps no state.
bool sqlQueryIsSchemaChangeSQL(const ucstring& sql);

// ---- Execution
//
// All forms run `sql` (as given, not trimmed) on the file inFileName (trimmed;
// empty: the current file of fmEnv), with `parameters` for its "?" markers.
// The statement is queued instead of run when forceQueue is set, or when
// safeToExecute is not set, the host is 8.5 or later and the statement changes
// the schema; a queued statement remembers the file it was queued from. The
// path to the host follows its interface version: below 52 nothing runs (host
// error 1225), 52 and 53 through row sets, 54 on (text forms) through the
// host's own text result. *errorCode, when given, receives the host's number.

// Into variables: one array "#r" per row holding cells "#c"; when queued, the
// one unnamed string "SQL Queued.".
[[nodiscard]] ucstring sqlExecuteSQL(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& sql,
                                     const fmx::DataVect& parameters, MoxVariableArray* outResult, bool safeToExecute,
                                     bool forceQueue, short* errorCode = nullptr, ucstring* ioQueueItemID = nullptr);
// Into one text: cells joined by fieldSeparator, rows by recordSeparator,
// nothing after the last row; "SQL Queued." when queued.
[[nodiscard]] ucstring sqlExecuteSQL(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& sql,
                                     const fmx::DataVect& parameters, ucstring* outResult, unichar fieldSeparator,
                                     unichar recordSeparator, bool safeToExecute, bool forceQueue,
                                     short* errorCode = nullptr, ucstring* ioQueueItemID = nullptr);
// The text form's result split at CR, LF or CR LF, items untrimmed; empty on
// an error or an empty result.
[[nodiscard]] ucstring sqlExecuteSQL(const fmx::ExprEnv& fmEnv, const ucstring& fileName, const ucstring& sql,
                                     const fmx::DataVect& parameters, ucstringlist* outResult, unichar fieldSeparator,
                                     unichar recordSeparator, bool safeToExecute, bool forceQueue,
                                     short* errorCode = nullptr, ucstring* ioQueueItemID = nullptr);

// A calculation's answer split into lines, each trimmed; an empty answer gives
// one empty item, an error an empty list.
[[nodiscard]] ucstring envEvaluate(const fmx::ExprEnv& fmEnv, const ucstring& calc, ucstringlist* outResult,
                                   bool skipDebug, short* errorCode = nullptr);
