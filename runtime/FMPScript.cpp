/*
 * Queues scripts to be started in host files and starts at most one of them per idle pass.
 * processFMPScripts takes the configuration lock, lets getNextEvent choose an event, marks it in
 * progress and releases the lock for the host call; afterwards it locks again, finds the event by
 * ID and retires it or leaves it for a retry. The list has no lock of its own, so the pass relies
 * on the configuration lock for both queues and the last-user variables. A position is a queue
 * pointer and an index, good only until that queue changes or the lock is released.
 */
#include "FMPScript.h"

#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "sql/FMErrorText.h"  // the host error texts, the one use of sql/ here
#include "HostConstants.h"
#include "MoxDebug.h"
#include "PluginConfig.h"
#include "fmx/fmx.h"

namespace {

const char kSourceFile[] = "Plugin_Scripts";

void assignText(fmx::Text& text, const ucstring& value)
{
    text.AssignUnicodeWithLength(reinterpret_cast<const fmx::unichar16*>(value.data()),
                                 static_cast<fmx::uint32>(value.size()));
}

}  // namespace

// ---- FMPScript

FMPScript::FMPScript()
    : _eventType(FMPScriptEventImmediate), _tryCount(0), _interval(0), _repeating(false), _spareFlag(false),
      _idleFired(false), _priority(ScriptPriorityNormal), _scriptControl(0), _inProgress(false)
{
}

// Delegates to the default constructor so that the plain members hold defined values before the
// assignment runs.
FMPScript::FMPScript(const FMPScript& copy) : FMPScript()
{
    *this = copy;
}

// Copies member by member, so a new field must be added here too; otherwise it is lost when an
// event is copied for the host call or shifted within its queue.
FMPScript& FMPScript::operator=(const FMPScript& copy)
{
    if (this == &copy)
        return *this;
    _scriptID = copy._scriptID;
    _eventType = copy._eventType;
    _tryCount = copy._tryCount;
    _userName = copy._userName;
    _dbName = copy._dbName;
    _scriptName = copy._scriptName;
    _scriptParameter = copy._scriptParameter;
    _dateTime = copy._dateTime;
    _interval = copy._interval;
    _repeating = copy._repeating;
    _spareFlag = copy._spareFlag;
    _idleFired = copy._idleFired;
    _priority = copy._priority;
    _scriptControl = copy._scriptControl;
    // Moves with the event when a removal shifts the queue.
    _inProgress = copy._inProgress;
    return *this;
}

FMPScript::~FMPScript() = default;

// The mutable accessors return the member itself, so the reference is good only while the event
// keeps its place in the queue.
std::string& FMPScript::mutableScriptID()
{
    return _scriptID;
}
const std::string& FMPScript::scriptID() const
{
    return _scriptID;
}
// Any number is accepted; a timed event whose type getNextEventAt does not know never qualifies
// there.
void FMPScript::setEventType(std::uint32_t newValue)
{
    _eventType = newValue;
}
std::uint32_t FMPScript::eventType() const
{
    return _eventType;
}
// Counts failed starts; retireEvent puts it back to 0 when a repeating event stays queued.
void FMPScript::setTryCount(std::uint16_t newValue)
{
    _tryCount = newValue;
}
std::uint16_t FMPScript::tryCount() const
{
    return _tryCount;
}
ucstring& FMPScript::mutableUserName()
{
    return _userName;
}
const ucstring& FMPScript::userName() const
{
    return _userName;
}
ucstring& FMPScript::mutableDbName()
{
    return _dbName;
}
const ucstring& FMPScript::dbName() const
{
    return _dbName;
}
ucstring& FMPScript::mutableScriptName()
{
    return _scriptName;
}
const ucstring& FMPScript::scriptName() const
{
    return _scriptName;
}
ucstring& FMPScript::mutableScriptParameter()
{
    return _scriptParameter;
}
const ucstring& FMPScript::scriptParameter() const
{
    return _scriptParameter;
}
// The meaning depends on the event type: the due time of a date-time event, the start of the
// current interval for an interval event. The choice of idle events does not read it.
MoxDateTime& FMPScript::mutableDateTime()
{
    return _dateTime;
}
const MoxDateTime& FMPScript::dateTime() const
{
    return _dateTime;
}
// In seconds: added to the event's own time for interval events, and to the idle time passed in
// for idle events.
void FMPScript::setInterval(std::uint32_t newValue)
{
    _interval = newValue;
}
std::uint32_t FMPScript::interval() const
{
    return _interval;
}
void FMPScript::setRepeating(bool newValue)
{
    _repeating = newValue;
}
bool FMPScript::repeating() const
{
    return _repeating;
}
void FMPScript::setSpareFlag(bool newValue)
{
    _spareFlag = newValue;
}
bool FMPScript::spareFlag() const
{
    return _spareFlag;
}
// Keeps an idle event from firing again on each pass of the same idle stretch.
void FMPScript::setIdleFired(bool newValue)
{
    _idleFired = newValue;
}
bool FMPScript::idleFired() const
{
    return _idleFired;
}
void FMPScript::setPriority(ScriptPriority newValue)
{
    _priority = newValue;
}
ScriptPriority FMPScript::priority() const
{
    return _priority;
}
void FMPScript::setScriptControl(std::uint8_t newValue)
{
    _scriptControl = newValue;
}
std::uint8_t FMPScript::scriptControl() const
{
    return _scriptControl;
}
// While this is set, getNextEventAt passes over the event, whatever its type or priority.
void FMPScript::setInProgress(bool newValue)
{
    _inProgress = newValue;
}
bool FMPScript::inProgress() const
{
    return _inProgress;
}

// ---- FMPScriptList

FMPScriptList::FMPScriptList() = default;
FMPScriptList::~FMPScriptList() = default;

FMPScriptQueue& FMPScriptList::mutableImmediateQueue()
{
    return _immediateQueue;
}
const FMPScriptQueue& FMPScriptList::immediateQueue() const
{
    return _immediateQueue;
}
FMPScriptQueue& FMPScriptList::mutableTimedQueue()
{
    return _timedQueue;
}
const FMPScriptQueue& FMPScriptList::timedQueue() const
{
    return _timedQueue;
}

bool FMPScriptList::getNextEvent(FMPScriptPosition* outResult, ScriptPriority scriptPriority, std::uint32_t idleTime)
{
    // The clock is read once, so all events of a pass are judged against the same second.
    MoxDateTime now;
    now.setToCurrent();
    return getNextEventAt(outResult, scriptPriority, idleTime, now.seconds());
}

bool FMPScriptList::getNextEventAt(FMPScriptPosition* outResult, ScriptPriority scriptPriority, std::uint32_t idleTime,
                                   std::uint32_t nowSeconds)
{
    // Choosing is not read-only: a qualifying interval event gets a new start time and an idle
    // event its fired flag, so a call uses up their turn even if the caller starts nothing. When
    // the answer is false, outResult is left untouched.
    if (outResult == nullptr)
        return false;
    for (std::size_t i = 0; i < _immediateQueue.size(); ++i) {
        if (_immediateQueue[i].inProgress())
            continue;
        // The priority asked for is a lower bound. The first immediate event that reaches it wins,
        // and the timed queue is then not looked at in this call.
        if (static_cast<std::int32_t>(_immediateQueue[i].priority()) >= static_cast<std::int32_t>(scriptPriority)) {
            logLine(kSourceFile, __LINE__, "Found an Immediate Event");
            *outResult = FMPScriptPosition{&_immediateQueue, i};
            return true;
        }
    }
    // Every event is visited: the last qualifying one wins, and the re-arming
    // of the ones it replaced stays.
    bool found = false;
    for (std::size_t i = 0; i < _timedQueue.size(); ++i) {
        FMPScript& event = _timedQueue[i];
        if (event.inProgress())
            continue;
        if (static_cast<std::int32_t>(event.priority()) < static_cast<std::int32_t>(scriptPriority))
            continue;
        bool qualifies = false;
        switch (event.eventType()) {
        case FMPScriptEventImmediate:
            logLine(kSourceFile, __LINE__, "Found an Immediate Event (in Timed Event Queue?)");
            qualifies = true;
            break;
        case FMPScriptEventDateTime:
            // Nothing in the event changes here, so a date-time event stays due on later passes
            // until it is retired.
            if (nowSeconds >= event.dateTime().seconds()) {
                logLine(kSourceFile, __LINE__, "Found a Date Time Event.");
                qualifies = true;
            }
            break;
        case FMPScriptEventInterval:
            // With a start of 1000 and an interval of 60 the event is due from 1060. If the pass
            // comes at 1075, the start becomes 1075 and the next turn is 1135, so missed turns are
            // not made up. The start moves before the script is called, hence a failed start also
            // waits a full interval for its retry.
            if (nowSeconds >= static_cast<std::uint32_t>(event.dateTime().seconds() + event.interval())) {
                event.mutableDateTime().setSeconds(nowSeconds);
                logLine(kSourceFile, __LINE__, "Found an Interval Event.");
                qualifies = true;
            }
            break;
        case FMPScriptEventIdle:
            // An idle time of 0 skips idle events altogether and leaves their fired flags as they
            // are.
            if (idleTime == 0)
                break;
            // The idle time is a point on the same clock as nowSeconds. With 5000 and an interval
            // of 300 the event fires once at 5300 or later. When the idle time moves to 5400, a
            // pass before 5700 clears the flag, and the event can fire again from 5700. A failed
            // start keeps the flag set, so its retry waits for that reset too.
            if (nowSeconds < static_cast<std::uint32_t>(idleTime + event.interval())) {
                if (event.idleFired()) {
                    event.setIdleFired(false);
                    logLine(kSourceFile, __LINE__, "Reset an Idle Event.");
                }
            } else if (!event.idleFired()) {
                event.setIdleFired(true);
                logLine(kSourceFile, __LINE__, "Found an Idle Event.");
                qualifies = true;
            }
            break;
        default: break;
        }
        if (qualifies) {
            *outResult = FMPScriptPosition{&_timedQueue, i};
            found = true;
        }
    }
    return found;
}

// Searches the immediate queue first and answers the first match, in progress or not; outResult is
// written only on a match.
bool FMPScriptList::getEventByID(const std::string& scriptID, FMPScriptPosition* outResult)
{
    if (outResult == nullptr)
        return false;
    for (FMPScriptQueue* queue : {&_immediateQueue, &_timedQueue})
        for (std::size_t i = 0; i < queue->size(); ++i)
            if ((*queue)[i].scriptID() == scriptID) {
                *outResult = FMPScriptPosition{queue, i};
                return true;
            }
    return false;
}

void FMPScriptList::removeEvent(const FMPScriptPosition& scriptItem)
{
    FMPScriptQueue* queue = scriptItem.queue;
    // A foreign queue or an index past the end is ignored. An outdated index that is still in
    // range cannot be recognised and would remove whichever event now stands there.
    if ((queue != &_immediateQueue && queue != &_timedQueue) || scriptItem.index >= queue->size())
        return;
    // Later events move down by one, so other positions in this queue no longer hold.
    queue->erase(queue->begin() + static_cast<std::ptrdiff_t>(scriptItem.index));
}

// ---- the host call

bool callFMPScript(const ucstring& dbName, const ucstring& scriptName, const ucstring& scriptParameter,
                   std::uint8_t scriptControl)
{
    if (dbName.empty() || scriptName.empty())
        return false;
    // Loaded once, so the pointer that is checked is also the one called through.
    FMX_ExternCallStruct* call = gFMX_ExternCallPtr.load();
    if (call == nullptr || call->cStartScript == nullptr)
        return false;
    fmx::TextAutoPtr fileText;
    fmx::TextAutoPtr scriptText;
    assignText(*fileText, dbName);
    assignText(*scriptText, scriptName);
    fmx::errcode result = 0;
    // An empty parameter is passed as a null pointer rather than as empty data.
    if (scriptParameter.empty()) {
        result = call->cStartScript(fileText.get(), scriptText.get(), scriptControl, nullptr);
    } else {
        // The call is made inside this branch because the parameter objects are destroyed at its
        // end.
        fmx::TextAutoPtr parameterText;
        assignText(*parameterText, scriptParameter);
        fmx::LocaleAutoPtr locale(fmx::kLocaleSystem);
        fmx::DataAutoPtr parameter;
        parameter->SetAsText(*parameterText, *locale, fmx::kDTText);
        result = call->cStartScript(fileText.get(), scriptText.get(), scriptControl, parameter.get());
    }
    // The caller sees only false, the same as for a missing name or host pointer; the host's error
    // text goes to the debug output.
    if (result != 0) {
        if (debugMode() != DebugModeTypeOff)
            debugOutput(kSourceFile, __LINE__,
                        ucstringFromUTF8CStr("callFMPScript: FMX_StartScript returned an error: ") +
                            ucstringFromFMError(result),
                        0);
        return false;
    }
    return true;
}

// ---- the idle pass

namespace {

// The queue and the two last-user variables, looked up under the lock.
struct ScriptVars {
    // The pointer and both iterators belong to one hold of the lock and must be looked up again
    // after it was released.
    FMPScriptList* list = nullptr;
    MoxVariableArray::iterator lastUserName;
    MoxVariableArray::iterator lastUserData;
};

bool lookUpScriptVars(ScriptVars* out)
{
    MoxVariableArray::const_iterator scripts;
    ucstring error = getPluginConfigVar(ucstringFromUTF8CStr("FMPScripts"), &scripts);
    if (!error.empty()) {
        logLine(kSourceFile, __LINE__, u8text("processFMPScripts: Could not get FMPScripts Config Var: ") + error);
        return false;
    }
    out->list = static_cast<FMPScriptList*>(scripts->pointerValue());
    error = getMutablePluginConfigVar(ucstringFromUTF8CStr("FMPScriptLastUserName"), &out->lastUserName);
    if (!error.empty()) {
        logLine(kSourceFile, __LINE__,
                u8text("processFMPScripts: Could not get FMPScriptLastUserName Config Var: ") + error);
        return false;
    }
    error = getMutablePluginConfigVar(ucstringFromUTF8CStr("FMPScriptLastUserData"), &out->lastUserData);
    if (!error.empty()) {
        logLine(kSourceFile, __LINE__,
                u8text("processFMPScripts: Could not get FMPScriptLastUserData Config Var: ") + error);
        return false;
    }
    // Tested last, so after a false answer the struct may be partly filled and must not be used.
    if (out->list == nullptr) {
        logLine(kSourceFile, __LINE__, "FMPScripts Config Var is NULL.");
        return false;
    }
    return true;
}

// The event started under this ID and still marked in progress.
bool findInProgress(FMPScriptList* list, const std::string& scriptID, FMPScriptPosition* outResult)
{
    // The mark is required besides the ID, so that an event queued under the same ID during the
    // host call is not mistaken for the started one.
    for (FMPScriptQueue* queue : {&list->mutableImmediateQueue(), &list->mutableTimedQueue()})
        for (std::size_t i = 0; i < queue->size(); ++i)
            if ((*queue)[i].inProgress() && (*queue)[i].scriptID() == scriptID) {
                *outResult = FMPScriptPosition{queue, i};
                return true;
            }
    return false;
}

// Events whose mark could not be cleared after their host call, because the
// lock or the queue could not be had then: the next pass clears it and the
// event waits, unchanged, as it would have.
std::mutex gStrandedMutex;
// Has its own mutex because an ID may be added just when the configuration lock could not be had.
std::vector<std::string> gStranded;

void strand(const std::string& scriptID)
{
    // An exception must not leave this function: the caller may still have a failure from the host
    // call to rethrow.
    try {
        std::lock_guard<std::mutex> guard(gStrandedMutex);
        gStranded.push_back(scriptID);
    } catch (...) {
        // Nothing more can be done for the event.
    }
}

void clearStranded(FMPScriptList* list)
{
    // Called with the configuration lock held, so the order is that lock first, then this mutex.
    // IDs whose event has left the queues are dropped with the rest.
    std::lock_guard<std::mutex> guard(gStrandedMutex);
    for (const std::string& scriptID : gStranded) {
        FMPScriptPosition at;
        if (findInProgress(list, scriptID, &at))
            at.event().setInProgress(false);
    }
    gStranded.clear();
}

// A repeating interval or idle event waits for its next turn; every other
// event leaves the queue.
void retireEvent(FMPScriptList* list, const FMPScriptPosition& at)
{
    // This reference is dead once removeEvent has run. Only interval and idle events can stay; a
    // date-time event is removed even when marked repeating.
    FMPScript& event = at.event();
    if ((event.eventType() == FMPScriptEventInterval || event.eventType() == FMPScriptEventIdle) && event.repeating())
        event.setTryCount(0);
    else
        list->removeEvent(at);
}

// After the host was asked to start the event (found again at `at`): a
// failed start waits for a retry, up to 20 of them; otherwise the event
// retires.
void finishStarted(ScriptVars& vars, const FMPScriptPosition& at, const FMPScript& event, bool started)
{
    if (!started) {
        // The script did not start, so the user name and parameter stored for it are emptied
        // again.
        vars.lastUserName->setStringValue(ucstring());
        vars.lastUserData->setStringValue(ucstring());
        // Counted on the queued event, since `event` is only the copy made before the host call.
        // Failures 1 to 20 return below and leave it queued; the 21st makes the count 21 and falls
        // through to retirement.
        at.event().setTryCount(static_cast<std::uint16_t>(at.event().tryCount() + 1));
        logLine(kSourceFile, __LINE__, "processFMPScripts: failed to call script");
        if (at.event().tryCount() <= 20)
            return;
        logLine(kSourceFile, __LINE__, "processFMPScripts: exceeded try count: giving up");
    } else if (debugMode() != DebugModeTypeOff) {
        const ucstring quote = ucstringFromUTF8CStr("\"");
        debugOutput(kSourceFile, __LINE__,
                    ucstringFromUTF8CStr("processFMPScripts: Called script ") + quote + event.scriptName() + quote +
                        ucstringFromUTF8CStr(" in db ") + quote + event.dbName() + quote + ucstringFromUTF8CStr("."),
                    0);
    }
    retireEvent(vars.list, at);
}

}  // namespace

void processFMPScripts(bool enabled, ScriptPriority scriptPriority, std::uint32_t idleTime)
{
    // Every way out, an exception included, releases a lock that was taken.
    PluginConfigLockHold hold(pluginConfigLockWait());
    if (!hold.held()) {
        logLine(kSourceFile, __LINE__, u8text("processFMPScripts: Could not get Plugin Config Lock: ") + hold.error());
        return;
    }
    ScriptVars vars;
    if (!lookUpScriptVars(&vars))
        return;
    // Done before the choice, so that a freed event can be chosen in this same pass.
    clearStranded(vars.list);
    FMPScriptPosition at;
    if (!vars.list->getNextEvent(&at, scriptPriority, idleTime))
        return;

    // Only the ID crosses the unlocked host call; the queues may change meanwhile.
    const std::string scriptID = at.event().scriptID();
    // An event that was chosen but cannot be run is not left waiting: it goes to retireEvent at
    // the end without a host call.
    const bool runnable = enabled && !at.event().dbName().empty() && !at.event().scriptName().empty();
    if (runnable) {
        // A full copy, because a reference into the queue may dangle once the lock is released.
        const FMPScript event = at.event();
        // Set before the host call, so the values are in place by the time the script can run.
        vars.lastUserName->setStringValue(event.userName());
        vars.lastUserData->setStringValue(event.scriptParameter());
        // Marked before the lock goes, so that a pass on another thread
        // cannot choose it while the host starts it.
        at.event().setInProgress(true);
        // From here until the second lookup, `at` and `vars` must not be used.
        hold.release();
        bool started = false;
        std::exception_ptr failure;
        try {
            started = callFMPScript(event.dbName(), event.scriptName(), event.scriptParameter(), event.scriptControl());
        } catch (...) {
            // Kept rather than passed on at once, so that the in-progress mark is cleared, or
            // noted as stranded, before the caller sees the exception.
            failure = std::current_exception();
        }

        // A separate hold, released on leaving this block, also when the kept exception is
        // rethrown.
        PluginConfigLockHold again(pluginConfigLockWait());
        if (!again.held()) {
            logLine(kSourceFile, __LINE__,
                    u8text("processFMPScripts: Could not get Plugin Config Lock: ") + again.error());
            strand(scriptID);
        } else if (!lookUpScriptVars(&vars)) {
            strand(scriptID);
        } else if (!findInProgress(vars.list, scriptID, &at)) {
            // The event was removed during the host call, so there is no mark to clear and nothing
            // to retire.
            logLine(kSourceFile, __LINE__, "processFMPScrips: Could not find Current FMP Script by ID");
        } else {
            at.event().setInProgress(false);
            if (!failure)
                finishStarted(vars, at, event, started);
        }
        // A failed host call leaves the event as it was, for the next pass.
        if (failure)
            std::rethrow_exception(failure);
        return;
    }
    retireEvent(vars.list, at);
}
