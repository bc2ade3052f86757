// The deferred SQL queue: schema-changing statements kept in the store
// variable "SQLQueue" and run one per safe idle message.
//
// The store lock guards the queue's contents only. While the host runs a
// queued statement the lock is free (a slow statement must not stall every
// calculation for the lock's whole wait); the item is marked in progress
// meanwhile, so it still counts as pending and records queued behind it keep
// waiting. Runs themselves are serialised by a mutex of their own: idle
// messages arrive on several threads, and no item may run twice or overtake
// the one before it.
#include "SQLQueue.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>

#include "MoxDebug.h"
#include "Plugin_SQL.h"
#include "PluginConfig.h"
#include "text/MoxDateTime.h"
#include "text/StrCat.h"
#include "text/StringUtils.h"

namespace {

const char kSourceFile[] = "_Common/FMPlugin/Plugin_SQL";

// A string child exactly as given: the typed adders drop outer quotes, and
// a statement such as 'x' must run as written.
MoxVariable exactString(const char* name, const ucstring& value)
{
    MoxVariable variable;
    variable.setName(u8text(name));
    variable.setStringValue(value);
    return variable;
}

ucstring generatedItemID(const MoxDateTime& moment)
{
    const MoxDateTimeComponents parts = moment.decodeDateTime();
    char id[64];
    std::snprintf(id, sizeof id, "SQL-%04u_%02u_%02u-%02u_%02u_%02u-%6.6u", unsigned(parts.year), unsigned(parts.month),
                  unsigned(parts.day), unsigned(parts.hour), unsigned(parts.minute), unsigned(parts.second),
                  unsigned(std::rand()));
    return ucstringFromUTF8CStr(id);
}

// The queue array under the held lock, or the reason it cannot be had.
ucstring queueArray(MoxVariableArray** outQueue)
{
    MoxVariableArray::iterator position;
    const ucstring error = getMutablePluginConfigVar(u8text("SQLQueue"), &position);
    if (!error.empty())
        return error;
    *outQueue = &position->mutableArrayValue();
    return ucstring();
}

bool lockFailed(const PluginConfigLockHold& hold)
{
    if (hold.held())
        return false;
    logLine(kSourceFile, __LINE__, StrCatSeed() + u8text("Could not get Plugin Config Lock: ") + hold.error());
    return true;
}

// The queue array under the lock just taken; null, with the reason logged,
// when the lock or the array cannot be had.
MoxVariableArray* heldQueue(const PluginConfigLockHold& hold)
{
    if (lockFailed(hold))
        return nullptr;
    MoxVariableArray* queue = nullptr;
    const ucstring error = queueArray(&queue);
    if (error.empty())
        return queue;
    logLine(kSourceFile, __LINE__, StrCatSeed() + u8text("Could not get SQLQueue Config Var: ") + error);
    return nullptr;
}

const ucstring& inProgressName()
{
    static const ucstring name = u8text("inProgress");
    return name;
}

bool isInProgress(const MoxVariableArray& item)
{
    MoxVariableArray::const_iterator marker;
    return item.variableWithName(inProgressName(), &marker) && marker->integerValue() != 0;
}

// The outcome of one run, waiting to be written into its item.
struct RunOutcome {
    std::size_t index = 0;  // the item's position; items are never removed
    ucstring itemID;
    short resultCode = 0;
    MoxVariableArray result;
};

// Serialises runs; also guards gUnrecorded.
std::mutex gRunMutex;
// A run whose result could not be written because the lock could not be had
// afterwards: written first by the next run, before anything else runs.
std::optional<RunOutcome> gUnrecorded;

// Writes the outcome into its item under the lock; false when the lock or the
// item cannot be had (the outcome is then kept for the next run).
bool recordOutcome(const RunOutcome& outcome)
{
    PluginConfigLockHold hold;
    MoxVariableArray* const queue = heldQueue(hold);
    if (queue == nullptr)
        return false;
    MoxVariableArray::iterator position;
    if (!queue->variableAtIndex(outcome.index, &position) || position->name() != outcome.itemID) {
        // The store was rebuilt meanwhile: the item is gone, nothing to write.
        logLine(kSourceFile, __LINE__, StrCatSeed() + u8text("sqlProcessQueue: Queue Item gone: ") + outcome.itemID);
        return true;
    }
    MoxVariableArray& item = position->mutableArrayValue();
    item.addIntegerVariable(u8text("resultCode"), static_cast<std::int64_t>(outcome.resultCode), true);
    item.addArrayVariable(u8text("result"), outcome.result, true);
    item.setIntegerVariable(u8text("complete"), std::int64_t(1));
    MoxDateTime finished;
    finished.setToCurrent();
    item.addDateVariable(u8text("completeTimestamp"), finished, true);
    item.removeVariable(inProgressName());
    return true;
}

}  // namespace

ucstring sqlAddToQueue(const ucstring& sql, const ucstring& fileName, const MoxVariableArray& parameters,
                       ucstring* ioQueueItemID)
{
    MoxDateTime moment;
    moment.setToCurrent();
    PluginConfigLockHold hold;
    if (lockFailed(hold))
        return StrCatSeed() + u8text("Could not get Plugin Config Lock: ") + hold.error();
    MoxVariableArray* queue = nullptr;
    const ucstring lookup = queueArray(&queue);
    if (!lookup.empty()) {
        const ucstring error = StrCatSeed() + u8text("Could not get SQLQueue Config Var: ") + lookup;
        logLine(kSourceFile, __LINE__, error);
        return error;
    }

    MoxVariableArray item;
    item.addVariable(exactString("sql", sql), true);
    item.addVariable(exactString("fileName", fileName), true);
    item.addArrayVariable(u8text("parameters"), parameters, true);
    item.addIntegerVariable(u8text("complete"), std::int64_t(0), true);
    item.addDateVariable(u8text("createTimestamp"), moment, true);

    const ucstring id =
        (ioQueueItemID != nullptr && !ioQueueItemID->empty()) ? *ioQueueItemID : generatedItemID(moment);
    const ucstring refused = queue->addArrayVariable(id, item);
    if (!refused.empty()) {
        const ucstring error = StrCatSeed() + u8text("Could not add to SQL Queue: ") + refused;
        logLine(kSourceFile, __LINE__, error);
        return error;
    }
    if (ioQueueItemID != nullptr)
        *ioQueueItemID = id;
    return ucstring();
}

bool sqlQueueNeedsProcessing()
{
    PluginConfigLockHold hold;
    MoxVariableArray* const queue = heldQueue(hold);
    if (queue == nullptr)
        return false;
    if (queue->empty())
        return false;
    const MoxVariable& newest = *queue->rbegin();
    if (newest.type() != MoxVariableTypeArray)
        return false;
    MoxVariableArray::const_iterator complete;
    if (!newest.arrayValue().variableWithName(u8text("complete"), &complete))
        return false;
    // An item being run still has "complete" 0: it counts as pending.
    return complete->integerValue() == 0;
}

bool sqlProcessQueue(const fmx::ExprEnv& fmEnv)
{
    std::unique_lock<std::mutex> run(gRunMutex, std::try_to_lock);
    if (!run.owns_lock()) {
        logLine(kSourceFile, __LINE__, u8text("sqlProcessQueue: another thread is running the queue"));
        return false;
    }
    if (gUnrecorded) {
        if (!recordOutcome(*gUnrecorded))
            return false;
        gUnrecorded.reset();
    }

    RunOutcome outcome;
    ucstring sql, fileName;
    MoxVariableArray parameters;
    {
        PluginConfigLockHold hold;
        MoxVariableArray* const queue = heldQueue(hold);
        if (queue == nullptr)
            return false;
        if (queue->empty())
            return false;

        // From the newest item back to the newest done one; the oldest
        // pending item seen is next.
        MoxVariableArray::iterator candidate = queue->end();
        std::size_t candidateIndex = 0;
        std::size_t index = queue->size();
        for (auto it = queue->rbegin(); it != queue->rend(); ++it) {
            --index;
            if (it->type() != MoxVariableTypeArray)
                continue;
            MoxVariableArray::const_iterator complete;
            if (!it->arrayValue().variableWithName(u8text("complete"), &complete))
                continue;
            if (complete->integerValue() != 0)
                break;
            if (isInProgress(it->arrayValue()))
                continue;
            candidate = std::prev(it.base());
            candidateIndex = index;
        }
        if (candidate == queue->end())
            return false;

        logLine(kSourceFile, __LINE__,
                StrCatSeed() + u8text("sqlProcessQueue: Processing Queue Item: ") + candidate->name());
        MoxVariableArray& item = candidate->mutableArrayValue();
        MoxVariableArray::const_iterator sqlVar, fileVar, parametersVar;
        if (!item.variableWithName(u8text("sql"), &sqlVar) || !item.variableWithName(u8text("fileName"), &fileVar) ||
            !item.variableWithName(u8text("parameters"), &parametersVar))
            return false;
        sql = sqlVar->variableAsString();
        fileName = fileVar->variableAsString();
        parameters = parametersVar->arrayValue();
        item.addIntegerVariable(inProgressName(), std::int64_t(1), true);
        outcome.index = candidateIndex;
        outcome.itemID = candidate->name();
    }

    // Whatever happens in the run, the item is recorded as done: left in
    // progress it would hold up everything queued behind it for good.
    ucstring error;
    std::exception_ptr failure;
    try {
        fmx::DataVectAutoPtr values;
        sqlMoxVariableArrayToDataVect(parameters, *values);
        error = sqlExecuteSQL(fmEnv, fileName, sql, *values, &outcome.result, true, false, &outcome.resultCode);
    } catch (const std::exception& e) {
        failure = std::current_exception();
        error =
            StrCatSeed() + u8text("Error Executing SQL; the host call failed: ") + ucstringFromUTF8CStr(e.what(), true);
    } catch (...) {
        failure = std::current_exception();
        error = u8text("Error Executing SQL; the host call failed.");
    }
    if (!error.empty()) {
        logLine(kSourceFile, __LINE__,
                StrCatSeed() + u8text("sqlProcessQueue: Failure; FMError: ") +
                    ucstringFromUTF8String(stringFromInteger(outcome.resultCode)) + u8text("; Error Text: ") + error);
        outcome.result.clear();
        outcome.result.addVariable(exactString("", error), true);
    } else {
        logLine(kSourceFile, __LINE__, u8text("sqlProcessQueue: Success"));
    }
    if (!recordOutcome(outcome))
        gUnrecorded = std::move(outcome);
    if (failure)
        std::rethrow_exception(failure);
    return true;
}
