// The host-script queue: requests to have the host start a named script of a
// named file at once, at a date and time, at an interval or after the host
// has been idle a while. The plug-in configuration store holds the one
// FMPScriptList ("FMPScripts"); the idle handler works it off, at most one
// script per safe idle call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text/MoxDateTime.h"
#include "text/ucstring.h"

// Compared as a signed number: an event runs only for a requested priority
// that is not above its own.
enum ScriptPriority : std::int32_t { ScriptPriorityNormal = 0 };

enum FMPScriptEventType : std::uint32_t {
    FMPScriptEventImmediate = 0,
    FMPScriptEventDateTime = 1,
    FMPScriptEventInterval = 2,
    FMPScriptEventIdle = 3
};

// One queued event, held by value in a queue.
class FMPScript {
public:
    FMPScript();
    FMPScript(const FMPScript& copy);
    FMPScript& operator=(const FMPScript& copy);
    virtual ~FMPScript();

    virtual std::string& mutableScriptID();
    virtual const std::string& scriptID() const;
    virtual void setEventType(std::uint32_t newValue);
    virtual std::uint32_t eventType() const;
    virtual void setTryCount(std::uint16_t newValue);
    virtual std::uint16_t tryCount() const;
    virtual ucstring& mutableUserName();
    virtual const ucstring& userName() const;
    virtual ucstring& mutableDbName();
    virtual const ucstring& dbName() const;
    virtual ucstring& mutableScriptName();
    virtual const ucstring& scriptName() const;
    virtual ucstring& mutableScriptParameter();
    virtual const ucstring& scriptParameter() const;
    virtual MoxDateTime& mutableDateTime();
    virtual const MoxDateTime& dateTime() const;
    virtual void setInterval(std::uint32_t newValue);  // seconds
    virtual std::uint32_t interval() const;
    virtual void setRepeating(bool newValue);
    virtual bool repeating() const;
    virtual void setSpareFlag(bool newValue);
    virtual bool spareFlag() const;
    virtual void setIdleFired(bool newValue);
    virtual bool idleFired() const;
    virtual void setPriority(ScriptPriority newValue);
    virtual ScriptPriority priority() const;
    virtual void setScriptControl(std::uint8_t newValue);
    virtual std::uint8_t scriptControl() const;
    // Set while the host is asked to start the event: the lock is not held
    // across that call, and another idle pass must not start it again.
    virtual void setInProgress(bool newValue);
    virtual bool inProgress() const;

private:
    std::string _scriptID;
    std::uint32_t _eventType;
    std::uint16_t _tryCount;
    ucstring _userName;
    ucstring _dbName;
    ucstring _scriptName;
    ucstring _scriptParameter;
    MoxDateTime _dateTime;
    std::uint32_t _interval;
    bool _repeating;
    bool _spareFlag;
    bool _idleFired;
    ScriptPriority _priority;
    std::uint8_t _scriptControl;
    bool _inProgress;
};

using FMPScriptQueue = std::vector<FMPScript>;

// Where an event was found: its queue and its index there. Positions are
// only good while the caller holds the plug-in configuration lock.
struct FMPScriptPosition {
    FMPScriptQueue* queue = nullptr;
    std::size_t index = 0;
    FMPScript& event() const { return (*queue)[index]; }
};

// The two queues. An immediate event (type 0) without a user name lives in
// the immediate queue, every other event in the timed queue; removeEvent
// relies on that.
class FMPScriptList {
public:
    FMPScriptList();
    FMPScriptList(const FMPScriptList&) = delete;
    FMPScriptList& operator=(const FMPScriptList&) = delete;

    virtual FMPScriptQueue& mutableImmediateQueue();
    virtual const FMPScriptQueue& immediateQueue() const;
    virtual FMPScriptQueue& mutableTimedQueue();
    virtual const FMPScriptQueue& timedQueue() const;
    virtual ~FMPScriptList();

    // The event due now for the priority: the first qualifying one of the
    // immediate queue, else the last qualifying one of the timed queue. An
    // event in progress is passed over.
    // Choosing an interval event re-arms it, choosing an idle event marks it
    // fired. idleTime 0: no idle time, idle events are never due.
    bool getNextEvent(FMPScriptPosition* outResult, ScriptPriority scriptPriority, std::uint32_t idleTime);
    // As getNextEvent, with "now" given in MoxDateTime::seconds.
    bool getNextEventAt(FMPScriptPosition* outResult, ScriptPriority scriptPriority, std::uint32_t idleTime,
                        std::uint32_t nowSeconds);
    // The first event with that ID, immediate queue first; exact comparison.
    bool getEventByID(const std::string& scriptID, FMPScriptPosition* outResult);
    // Erases the event at the position; a position that names no event of
    // this list changes nothing.
    void removeEvent(const FMPScriptPosition& scriptItem);

private:
    FMPScriptQueue _immediateQueue;
    FMPScriptQueue _timedQueue;
};

// Asks the host, through the start-script call-back of the kept call
// structure, to start the script; true when the host accepted. An empty file
// or script name, or no call structure, asks nothing and answers false. An
// empty parameter starts the script with no parameter at all.
bool callFMPScript(const ucstring& dbName, const ucstring& scriptName, const ucstring& scriptParameter,
                   std::uint8_t scriptControl);

// One pass of the idle handler over the queue: under the plug-in
// configuration lock (released while the host starts the script) at most one
// due event is started and then removed, kept for a retry (up to 20 failed
// starts) or kept for its next turn. Everything it reports goes to the debug
// log only.
void processFMPScripts(bool enabled, ScriptPriority scriptPriority, std::uint32_t idleTime);
