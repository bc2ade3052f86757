// The deferred SQL queue: schema-changing statements held in the plug-in
// store until the host's next safe idle message runs them, one per message.
#pragma once

#include "fmx/fmx.h"
#include "text/MoxVariableArray.h"
#include "text/ucstring.h"

// The queue is the store variable "SQLQueue", reached under the store lock.
// Items are arrays named by their id ("SQL-YYYY_MM_DD-hh_mm_ss-nnnnnn") with the
// children "sql", "fileName" (both exactly as given), "parameters", "complete"
// (0 pending, 1 done) and "createTimestamp"; a run adds "resultCode", "result"
// and "completeTimestamp". Items are never removed.

// Appends one pending item; ioQueueItemID, when given and not empty, is its
// id, and receives the id used. Answers why the item could not be added (lock,
// store, refused id).
[[nodiscard]] ucstring sqlAddToQueue(const ucstring& sql, const ucstring& fileName, const MoxVariableArray& parameters,
                                     ucstring* ioQueueItemID);
// True when the newest item is pending (or being run right now).
bool sqlQueueNeedsProcessing();
// Runs the oldest pending item behind the newest done one in fmEnv; true when
// one was run (whether it succeeded or not). The store lock is not held while
// the host runs the statement: the item is marked in progress, run, and its
// result recorded under the lock again. Runs never overlap: a call while
// another is running answers false at once.
bool sqlProcessQueue(const fmx::ExprEnv& fmEnv);
