// The plug-in's one door to the host's calculation engine: a calculation
// evaluated by the host in the caller's environment, its answer as a typed
// variable or as text.
#pragma once

#include "fmx/fmx.h"
#include "text/MoxVariable.h"
#include "text/ucstring.h"

// Both forms answer an error text, empty on success, and put the host's error
// number into *errorCode when one is given. skipDebug: write nothing to the
// debug log. Errors of the host interface itself (std::bad_alloc,
// std::exception) pass to the caller; the host objects are released first.
//
// Variable form: the answer as extract of PluginParameter makes it; after an
// error outResult is cleared (name too) and without a type.
[[nodiscard]] ucstring envEvaluate(const fmx::ExprEnv& fmEnv, const ucstring& calc, MoxVariable* outResult,
                                   bool skipDebug, short* errorCode = nullptr);

// Text form: the answer's text. A whole number comes back as its exact digits
// (Get(RecordID) 1234567 as "1234567"), however long; other answers as
// variableAsString gives them. After an error the text is empty.
[[nodiscard]] ucstring envEvaluate(const fmx::ExprEnv& fmEnv, const ucstring& calc, ucstring* outResult, bool skipDebug,
                                   short* errorCode = nullptr);
