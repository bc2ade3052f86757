// The plug-in's one worker thread. It brackets the process-wide state: on
// start it switches locking on, creates the debug lock and sets up the core
// and the plug-in configuration stores; told to stop, it tears both down and
// switches locking off. Between the two it can perform one action for a
// caller, who waits for it while keeping its own event loop turning.
//
// A thread that has not reported within the start wait is given up: it is
// kept (never destroyed) and told to stop, and if it had not begun its
// set-up by then it never switches locking on nor builds the stores.
// Shutdown waits for the thread's end with a bound and never kills it.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/MoxThread.h"
#include "text/ucstring.h"

enum PluginThreadAction : std::int32_t {
    PluginThreadActionNone = 0,
    PluginThreadActionInit = 1,
    PluginThreadActionShutdown = 2
};

class PluginThread : public MoxThread {
public:
    PluginThread(std::int16_t fmAPIVersion, std::uint8_t fmProduct, const ucstring& fmVersionStr);
    ~PluginThread() override;
    void threadMain() override;

    virtual void setThreadAction(PluginThreadAction newValue);
    virtual PluginThreadAction threadAction() const;
    virtual ucstring& mutableActionError();
    virtual const ucstring& actionError() const;
    virtual void setFMAPIVersion(std::int16_t newValue);
    virtual std::int16_t fmAPIVersion() const;
    virtual void setFMProduct(std::uint8_t newValue);
    virtual std::uint8_t fmProduct() const;
    virtual ucstring& mutableFMVersionStr();
    virtual const ucstring& fmVersionStr() const;

    // Start-up gave up on this thread. True when the thread had not begun its
    // set-up, which it then never does; false when it already had: it then
    // builds nothing more and undoes what it had built.
    bool abandon();
    // True once set-up has begun (locking switched on).
    bool setUpBegun() const { return _phase.load() == PhaseSettingUp; }

private:
    enum Phase : int { PhaseWaiting = 0, PhaseSettingUp = 1, PhaseAbandoned = 2 };
    std::atomic<int> _phase{PhaseWaiting};
    std::atomic<bool> _givenUp{false};
    std::atomic<std::int32_t> _threadAction{PluginThreadActionNone};
    ucstring _actionError;
    std::int16_t _fmAPIVersion;
    std::uint8_t _fmProduct;
    ucstring _fmVersionStr;
};

// Starts the thread once and waits (at most 10 s) for its set-up. True when a
// thread runs afterwards.
bool startupPluginThread(std::int16_t fmAPIVersion, std::uint8_t fmProduct, const ucstring& fmVersionStr);
// Tells the thread to stop and waits for its end, at most
// pluginThreadShutdownWait() milliseconds; forgets it either way.
void shutdownPluginThread();
// Has the idle thread perform an action (Init first, the first time). Error
// text, empty on success. Never call it on the plug-in thread itself.
[[nodiscard]] ucstring runPluginThread(PluginThreadAction threadAction);

// The running thread, or null.
PluginThread* currentPluginThread();

// How long shutdown waits for the thread's end: 2000 ms unless a test
// shortens it (setPluginThreadShutdownWait, PluginSeams.h, as is the hook
// run first thing on the thread).
int pluginThreadShutdownWait();
