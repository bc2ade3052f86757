#include "FMPScript.h"

#include <exception>
#include <new>

#include "sql/FMErrorText.h"  // the host error texts, the one use of sql/ here
#include "HostConstants.h"
#include "MoxDebug.h"
#include "fmx/fmx.h"

namespace {

const char kSourceFile[] = "Plugin_Scripts";

void logLine(unsigned int line, const char* message)
{
    if (debugMode() != DebugModeTypeOff)
        debugOutput(kSourceFile, line, std::string(message), 0);
}

void assignText(fmx::Text& text, const ucstring& value)
{
    text.AssignUnicodeWithLength(reinterpret_cast<const fmx::unichar16*>(value.data()), static_cast<fmx::uint32>(value.size()));
}

}  // namespace

// ---- FMPScript

FMPScript::FMPScript()
    : _eventType(FMPScriptEventImmediate), _tryCount(0), _interval(0), _repeating(false), _spareFlag(false),
      _idleFired(false), _priority(ScriptPriorityNormal), _scriptControl(0)
{
}

FMPScript::FMPScript(const FMPScript& copy) : FMPScript() { *this = copy; }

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
    return *this;
}

FMPScript::~FMPScript() = default;

std::string& FMPScript::mutableScriptID() { return _scriptID; }
const std::string& FMPScript::scriptID() const { return _scriptID; }
void FMPScript::setEventType(std::uint32_t newValue) { _eventType = newValue; }
std::uint32_t FMPScript::eventType() const { return _eventType; }
void FMPScript::setTryCount(std::uint16_t newValue) { _tryCount = newValue; }
std::uint16_t FMPScript::tryCount() const { return _tryCount; }
ucstring& FMPScript::mutableUserName() { return _userName; }
const ucstring& FMPScript::userName() const { return _userName; }
ucstring& FMPScript::mutableDbName() { return _dbName; }
const ucstring& FMPScript::dbName() const { return _dbName; }
ucstring& FMPScript::mutableScriptName() { return _scriptName; }
const ucstring& FMPScript::scriptName() const { return _scriptName; }
ucstring& FMPScript::mutableScriptParameter() { return _scriptParameter; }
const ucstring& FMPScript::scriptParameter() const { return _scriptParameter; }
MoxDateTime& FMPScript::mutableDateTime() { return _dateTime; }
const MoxDateTime& FMPScript::dateTime() const { return _dateTime; }
void FMPScript::setInterval(std::uint32_t newValue) { _interval = newValue; }
std::uint32_t FMPScript::interval() const { return _interval; }
void FMPScript::setRepeating(bool newValue) { _repeating = newValue; }
bool FMPScript::repeating() const { return _repeating; }
void FMPScript::setSpareFlag(bool newValue) { _spareFlag = newValue; }
bool FMPScript::spareFlag() const { return _spareFlag; }
void FMPScript::setIdleFired(bool newValue) { _idleFired = newValue; }
bool FMPScript::idleFired() const { return _idleFired; }
void FMPScript::setPriority(ScriptPriority newValue) { _priority = newValue; }
ScriptPriority FMPScript::priority() const { return _priority; }
void FMPScript::setScriptControl(std::uint8_t newValue) { _scriptControl = newValue; }
std::uint8_t FMPScript::scriptControl() const { return _scriptControl; }

// ---- FMPScriptList

FMPScriptList::FMPScriptList() = default;
FMPScriptList::~FMPScriptList() = default;

FMPScriptQueue& FMPScriptList::mutableImmediateQueue() { return _immediateQueue; }
const FMPScriptQueue& FMPScriptList::immediateQueue() const { return _immediateQueue; }
FMPScriptQueue& FMPScriptList::mutableTimedQueue() { return _timedQueue; }
const FMPScriptQueue& FMPScriptList::timedQueue() const { return _timedQueue; }

bool FMPScriptList::getNextEvent(FMPScriptPosition* outResult, ScriptPriority scriptPriority, std::uint32_t idleTime)
{
    MoxDateTime now;
    now.setToCurrent();
    return getNextEventAt(outResult, scriptPriority, idleTime, now.seconds());
}

bool FMPScriptList::getNextEventAt(FMPScriptPosition* outResult, ScriptPriority scriptPriority, std::uint32_t idleTime,
                                   std::uint32_t nowSeconds)
{
    if (outResult == nullptr)
        return false;
    for (std::size_t i = 0; i < _immediateQueue.size(); ++i) {
        if (static_cast<std::int32_t>(_immediateQueue[i].priority()) >= static_cast<std::int32_t>(scriptPriority)) {
            logLine(__LINE__, "Found an Immediate Event");
            *outResult = FMPScriptPosition{&_immediateQueue, i};
            return true;
        }
    }
    // Every event is visited: the last qualifying one wins, and the re-arming
    // of the ones it replaced stays.
    bool found = false;
    for (std::size_t i = 0; i < _timedQueue.size(); ++i) {
        FMPScript& event = _timedQueue[i];
        if (static_cast<std::int32_t>(event.priority()) < static_cast<std::int32_t>(scriptPriority))
            continue;
        bool qualifies = false;
        switch (event.eventType()) {
        case FMPScriptEventImmediate:
            logLine(__LINE__, "Found an Immediate Event (in Timed Event Queue?)");
            qualifies = true;
            break;
        case FMPScriptEventDateTime:
            if (nowSeconds >= event.dateTime().seconds()) {
                logLine(__LINE__, "Found a Date Time Event.");
                qualifies = true;
            }
            break;
        case FMPScriptEventInterval:
            if (nowSeconds >= static_cast<std::uint32_t>(event.dateTime().seconds() + event.interval())) {
                event.mutableDateTime().setSeconds(nowSeconds);
                logLine(__LINE__, "Found an Interval Event.");
                qualifies = true;
            }
            break;
        case FMPScriptEventIdle:
            if (idleTime == 0)
                break;
            if (nowSeconds < static_cast<std::uint32_t>(idleTime + event.interval())) {
                if (event.idleFired()) {
                    event.setIdleFired(false);
                    logLine(__LINE__, "Reset an Idle Event.");
                }
            } else if (!event.idleFired()) {
                event.setIdleFired(true);
                logLine(__LINE__, "Found an Idle Event.");
                qualifies = true;
            }
            break;
        default:
            break;
        }
        if (qualifies) {
            *outResult = FMPScriptPosition{&_timedQueue, i};
            found = true;
        }
    }
    return found;
}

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
    if ((queue != &_immediateQueue && queue != &_timedQueue) || scriptItem.index >= queue->size())
        return;
    queue->erase(queue->begin() + static_cast<std::ptrdiff_t>(scriptItem.index));
}

// ---- the host call

bool callFMPScript(const ucstring& dbName, const ucstring& scriptName, const ucstring& scriptParameter,
                   std::uint8_t scriptControl)
{
    if (dbName.empty() || scriptName.empty())
        return false;
    FMX_ExternCallStruct* call = gFMX_ExternCallPtr.load();
    if (call == nullptr || call->cStartScript == nullptr)
        return false;
    fmx::TextAutoPtr fileText;
    fmx::TextAutoPtr scriptText;
    assignText(*fileText, dbName);
    assignText(*scriptText, scriptName);
    fmx::errcode result = 0;
    if (scriptParameter.empty()) {
        result = call->cStartScript(fileText.get(), scriptText.get(), scriptControl, nullptr);
    } else {
        fmx::TextAutoPtr parameterText;
        assignText(*parameterText, scriptParameter);
        fmx::LocaleAutoPtr locale(fmx::kLocaleSystem);
        fmx::DataAutoPtr parameter;
        parameter->SetAsText(*parameterText, *locale, fmx::kDTText);
        result = call->cStartScript(fileText.get(), scriptText.get(), scriptControl, parameter.get());
    }
    if (result != 0) {
        if (debugMode() != DebugModeTypeOff)
            debugOutput(kSourceFile, __LINE__,
                        ucstringFromUTF8CStr("callFMPScript: FMX_StartScript returned an error: ") + ucstringFromFMError(result), 0);
        return false;
    }
    return true;
}
