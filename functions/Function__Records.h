// What the record functions share beyond Function__Common: the field value
// as the host gave it, and the container roads of the field-value readers
// and setters (a container travels as the host's own value, never as text).
#pragma once

#include <cstdint>

#include "Function__Common.h"
#include "text/MoxVariable.h"
#include "text/MoxVariableArray.h"
#include "text/ucstring.h"

// The argument at `index` as a field value named fieldName, exactly as the
// host gave it: a date, time or timestamp whose parts are all in range stays
// typed (its SQL form follows), a number is its exact decimal text, anything
// else (an out-of-range date or time too) its text, no quotes stripped. A
// missing argument is the empty text.
MoxVariable hostFieldValue(const PluginFunctionCall& call, std::uint64_t index, const ucstring& fieldName);

// The argument at `index` is container data on a host that can store one.
bool hostValueIsContainer(const PluginFunctionCall& call, std::uint64_t index);

// Whether the field's display type is a container's (plain, global or a
// calculation's result). Error text of the type lookup, empty on success.
[[nodiscard]] ucstring fieldIsContainer(const PluginFunctionCall& call, const ucstring& fileName,
                                        const ucstring& toName, const ucstring& fieldName, bool skipTableCheck,
                                        bool skipFieldCheck, bool* outIsContainer);

// The one field of the first record the criteria select, as the host's own
// container value in outResult (nothing written when no record or cell is
// there). Sets the call's error with "Could not build SQL statement: " or the
// statement's error.
void answerContainerField(PluginFunctionCall& call, const ucstring& fileName, const ucstring& toName,
                          const ucstring& fieldName, const MoxVariableArray& criteria, bool skipTableCheck,
                          bool skipFieldCheck, bool caseSensitive);

// The field of every record the criteria select: on a host from 11 on a
// container field answers the first record's container itself, any other
// field one text line per record. Sets the call's error on failure.
void answerFieldValue(PluginFunctionCall& call, const ucstring& fileName, const ucstring& toName,
                      const ucstring& fieldName, const MoxVariableArray& criteria, bool skipTableCheck,
                      bool skipFieldCheck, bool caseSensitive);

// The FindCriteria of a function that changes what it finds, at `index`:
// false with the call's error set when they are missing, do not parse, name
// no field, or give a contains, begins-with or ends-with criterion an empty
// value (such criteria would act on every record or an arbitrary one).
bool readChangeCriteria(PluginFunctionCall& call, std::uint64_t index, MoxVariableArray* outCriteria);

// update "<TO>" set "<F>"=? where rowid=<ID>, the argument at valueIndex bound
// to the marker. Error text of the statement, empty on success.
[[nodiscard]] ucstring updateContainerField(PluginFunctionCall& call, const ucstring& fileName, const ucstring& toName,
                                            const ucstring& fieldName, std::uint32_t recID, std::uint64_t valueIndex);

inline constexpr char kFieldUpdatedText[] = "Field updated.";
inline constexpr char kNotAContainerFieldText[] = "Cannot set a non-container field with a container.";
