/*
 * Runs one worker thread that builds the configuration stores, performs actions handed to it one
 * at a time, and takes the stores down again. Start-up publishes the thread in gPluginThread only
 * once it has reported idle. A caller then sets the action, wakes the thread and waits for the
 * next idle report, after which it reads the error text the thread left. Two atomics on the object
 * settle the race between start-up giving up and the thread beginning its set-up. Start-up must
 * come before any action, and shutdown after the last one.
 */
#include "PluginThread.h"

#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "PluginConfig.h"
#include "PluginSeams.h"
#include "PluginVariables.h"
#include "platform/MoxConfig.h"
#include "platform/MoxDebug.h"
#include "platform/MoxDebugLog.h"

// The form's event-loop turn (runtime/mac/, runtime/win/).
void pluginTurnEventLoop();

namespace {

const char* const kSource = "Plugin_Thread";
constexpr int kDefaultShutdownWait = 2000;

// This pointer and the flag below are plain variables without a lock, so start-up, actions and
// shutdown must not run at the same time as one another.
PluginThread* gPluginThread = nullptr;
bool gPluginThreadHasInitialized = false;
std::atomic<int> gShutdownWait{kDefaultShutdownWait};
// Made on first use and never destroyed: a thread given up on may start late.
MoxSeam<void()>& startHookSeam()
{
    static auto* seam = new MoxSeam<void()>;
    return *seam;
}

// Threads given up on or still ending: kept for good, since their objects
// must outlive them.
std::mutex gKeptMutex;
std::vector<PluginThread*>& keptThreads()
{
    static auto* kept = new std::vector<PluginThread*>;
    return *kept;
}
void keep(PluginThread* thread)
{
    std::lock_guard<std::mutex> guard(gKeptMutex);
    keptThreads().push_back(thread);
}

void log(unsigned int line, const std::string& message)
{
    if (debugMode())
        debugOutput(kSource, line, message, 0);
}

}  // namespace

PluginThread::PluginThread(std::int16_t fmAPIVersion, std::uint8_t fmProduct, const ucstring& fmVersionStr)
    : _fmAPIVersion(fmAPIVersion), _fmProduct(fmProduct), _fmVersionStr(fmVersionStr)
{
}

PluginThread::~PluginThread() = default;

void PluginThread::setThreadAction(PluginThreadAction newValue)
{
    _threadAction.store(newValue);
}
PluginThreadAction PluginThread::threadAction() const
{
    return static_cast<PluginThreadAction>(_threadAction.load());
}
ucstring& PluginThread::mutableActionError()
{
    return _actionError;
}
const ucstring& PluginThread::actionError() const
{
    return _actionError;
}
void PluginThread::setFMAPIVersion(std::int16_t newValue)
{
    _fmAPIVersion = newValue;
}
std::int16_t PluginThread::fmAPIVersion() const
{
    return _fmAPIVersion;
}
void PluginThread::setFMProduct(std::uint8_t newValue)
{
    _fmProduct = newValue;
}
std::uint8_t PluginThread::fmProduct() const
{
    return _fmProduct;
}
ucstring& PluginThread::mutableFMVersionStr()
{
    return _fmVersionStr;
}
const ucstring& PluginThread::fmVersionStr() const
{
    return _fmVersionStr;
}

// Only one side can move _phase out of PhaseWaiting: this exchange or the one in threadMain. If
// the thread was first, it finds _givenUp at its next check instead. A failed exchange loads the
// present phase into expected, so a second call on an abandoned thread still answers true.
bool PluginThread::abandon()
{
    _givenUp.store(true);
    int expected = PhaseWaiting;
    return _phase.compare_exchange_strong(expected, PhaseAbandoned) || expected == PhaseAbandoned;
}

void PluginThread::threadMain()
{
    // The hook is fetched once per thread, so replacing it later affects only threads that have
    // not reached this point.
    if (const PluginThreadStartHook hook = startHookSeam().current())
        hook();
    // Start-up may have given up on this thread while it was not yet running:
    // then it must leave the process-wide state alone.
    int expected = PhaseWaiting;
    if (!_phase.compare_exchange_strong(expected, PhaseSettingUp))
        return;

    setMoxMultiThreaded(true);
    createDebugLock();
    log(__LINE__, "PluginThread::threadMain has started");
    moxConfigInit();
    // Given up on meanwhile (a slow start): nothing more is built, and what
    // was built goes again.
    if (_givenUp.load()) {
        // Only the core store exists at this point, so it alone is taken down; the check after
        // pluginConfigInit has both to undo.
        moxConfigShutdown();
        setMoxMultiThreaded(false);
        return;
    }
    pluginConfigInit(fmAPIVersion(), fmProduct(), fmVersionStr());
    if (_givenUp.load()) {
        pluginConfigShutdown();
        setMoxMultiThreaded(false);
        moxConfigShutdown();
        return;
    }
    // This first idle report is the result startupPluginThread needs to count the start as a
    // success, so it comes after both stores are built.
    setThreadStateAndWake(MoxThreadStateIdle, true);
    log(__LINE__, "Starting PluginThread main loop");

    for (;;) {
        const int command = waitForThreadCommandChange();
        // The shutdown command and the shutdown action differ: the command ends the loop, while
        // the action is a job like Init, after which the loop goes on waiting.
        if (command == MoxThreadCommandShutdown)
            break;
        const PluginThreadAction action = threadAction();
        if (action == PluginThreadActionInit || action == PluginThreadActionShutdown) {
            log(__LINE__, action == PluginThreadActionInit ? "Action: Init" : "Action: Shutdown");
            PluginVariables* entry = nullptr;
            // With no host environment the entry is found by the default session or by this
            // thread's token, and it is created if there is none yet.
            const ucstring error = pluginVariablesForSession(nullptr, &entry, true);
            if (!error.empty()) {
                // Written before idle is reported, because the caller reads it as soon as its wait
                // ends.
                _actionError = u8text("Couldn't get plugin variables: ") + error;
                if (debugMode())
                    debugOutput(kSource, __LINE__, _actionError, 0);
            } else if (action == PluginThreadActionInit) {
                PluginConfigLockHold hold;
                // The mark makes pluginVariablesReset spare this entry while it destroys the
                // others, and delete it only after the shutdown action has been run.
                entry->isPluginThread = true;
            }
        }
        // Cleared before idle is reported: the caller wakes on idle and may post its next command
        // at once, which a later clear could wipe out.
        clearThreadCommand();
        setThreadStateAndWake(MoxThreadStateIdle, true);
        // A failed wait would otherwise spin; a pending stop is seen at once.
        if (command == MoxThreadWaitFailed && this->command() != MoxThreadCommandShutdown)
            break;
    }

    log(__LINE__, "PluginThread main loop ended");
    // The plug-in store goes before the core store, the reverse of the order in which they were
    // built.
    pluginConfigShutdown();
    setMoxMultiThreaded(false);
    // Like the plug-in store, the core store stays allocated while a call
    // that outlived shutdown's wait may still use it.
    if (!pluginConfigInUse())
        moxConfigShutdown();
}

bool startupPluginThread(std::int16_t fmAPIVersion, std::uint8_t fmProduct, const ucstring& fmVersionStr)
{
    // A second start changes nothing: the running thread keeps the version and product values it
    // was made with.
    if (gPluginThread != nullptr)
        return true;
    PluginThread* thread = new (std::nothrow) PluginThread(fmAPIVersion, fmProduct, fmVersionStr);
    if (thread == nullptr) {
        log(__LINE__, "Could not allocate memory for Plugin Thread");
        return false;
    }
    const int result = thread->startThread();
    if (result == MoxThreadStateIdle) {
        gPluginThread = thread;
        return true;
    }
    log(__LINE__, "Could not start Plugin Thread; Error Code: " + std::to_string(result));
    // Given up: a thread that has not begun never will; one that has finds
    // the stop command when its set-up is done and tears down again.
    thread->abandon();
    // 0 means the thread has ended, so nothing uses its object any more. After any other answer it
    // may still be running on its members, so the object is kept.
    if (thread->shutdownThread(pluginThreadShutdownWait()) == 0)
        delete thread;
    else
        keep(thread);
    return false;
}

void shutdownPluginThread()
{
    if (gPluginThread == nullptr)
        return;
    log(__LINE__, "Shutting Down Plugin Thread");
    PluginThread* thread = gPluginThread;
    // Forgotten before the wait, so that currentPluginThread and runPluginThread already see no
    // thread, and a later start can make a new one even if this one is kept.
    gPluginThread = nullptr;
    if (thread->shutdownThread(pluginThreadShutdownWait()) == 0)
        delete thread;
    else
        keep(thread);
}

ucstring runPluginThread(PluginThreadAction threadAction)
{
    std::unique_ptr<FunctionDebug> scope;
    if (debugMode())
        scope = functionDebugScope(kSource, __LINE__, "runPluginThread");
    if (!gPluginThreadHasInitialized) {
        // Set before the nested call, which would otherwise call itself without end. A first call
        // with Shutdown thus runs Init, then Shutdown. If Init fails the flag goes back, so the
        // next call tries Init again.
        gPluginThreadHasInitialized = true;
        const ucstring initError = runPluginThread(PluginThreadActionInit);
        if (!initError.empty()) {
            gPluginThreadHasInitialized = false;
            return initError;
        }
    }
    if (gPluginThread == nullptr)
        return u8text("Plugin Thread is NULL.");

    // The action is stored and the old error cleared before the thread is woken; clearing
    // afterwards could erase an error the thread had just written.
    gPluginThread->setThreadAction(threadAction);
    gPluginThread->mutableActionError().clear();
    gPluginThread->runThread();
    int answer;
    // A time-out only means the action is still going on, so the event loop gets a turn and the
    // wait starts again. Any other answer ends the loop.
    while ((answer = gPluginThread->waitForThreadStateChange(150)) == MoxThreadWaitTimedOut)
        pluginTurnEventLoop();

    ucstring result;
    if (answer != MoxThreadStateIdle) {
        if (scope)
            scope->output(__LINE__, std::string("thread wait returned an error; aborting thread wait loop"));
        result = u8text("Plug-in thread wait loop aborted.");
    }
    // At this point result can hold only a failed wait. A Shutdown whose action reported an error
    // therefore still resets the flag, and the next action begins with Init again.
    if (threadAction == PluginThreadActionShutdown && result.empty())
        gPluginThreadHasInitialized = false;
    // A failed wait takes precedence over the action's own error.
    if (result.empty() && !gPluginThread->actionError().empty())
        result = gPluginThread->actionError();
    return result;
}

PluginThread* currentPluginThread()
{
    return gPluginThread;
}

void setPluginThreadShutdownWait(int milliseconds)
{
    // Read when a stop begins, so a change does not affect a wait already under way. For example,
    // 500 is kept, while 0 or -1 gives 2000.
    gShutdownWait.store(milliseconds > 0 ? milliseconds : kDefaultShutdownWait);
}

int pluginThreadShutdownWait()
{
    return gShutdownWait.load();
}

PluginThreadStartHook setPluginThreadStartHook(PluginThreadStartHook hook)
{
    return startHookSeam().exchange(std::move(hook));
}
