#include "PluginConfig.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "FMPScript.h"
#include "HostConstants.h"
#include "PluginCertBundle.h"
#include "PluginPrefsEx.h"
#include "PluginSeams.h"
#include "PluginVariables.h"
#include "platform/MoxConfig.h"
#include "platform/MoxDebug.h"
#include "platform/MoxIdentity.h"
#include "text/StringUtils.h"

namespace {

constexpr int kDefaultLockWait = 30000;
const char* const kSource = "Plugin_Config";

std::atomic<bool> gLockCreated{false};
std::atomic<MoxVariableArray*> gStore{nullptr};
std::atomic<int> gLockWait{kDefaultLockWait};

// How many holds of the lock this thread has, so that only a thread's first
// take is told to the watcher.
thread_local int tLockHolds = 0;
// Never destroyed at exit, like the lock it watches.
MoxSeam<void()>& lockWatcherSeam()
{
    static auto* seam = new MoxSeam<void()>;
    return *seam;
}

void tellLockWatcher()
{
    if (const PluginConfigLockWatcher watcher = lockWatcherSeam().current())
        watcher();
}

// Never destroyed at exit: a host thread may still be unlocking.
MoxTimedLock& pluginLock()
{
    static MoxTimedLock* lock = new MoxTimedLock;
    return *lock;
}

std::string pluginLockName()
{
    return std::string(kMoxReverseDomainPrefix) + kMoxProductIdentifier + ".pluginconfiglock";
}

// The users of the store inside now, and whether new ones may enter. Never
// destroyed at exit: a host thread may still be leaving.
struct StoreUsers {
    std::mutex mutex;
    std::condition_variable left;
    int inside = 0;
    bool open = true;
};
StoreUsers& storeUsers()
{
    static auto* users = new StoreUsers;
    return *users;
}

// Stores let go of while a user was still inside: kept for good, since that
// user may still reach into them.
void keepForGood(MoxVariableArray* store)
{
    static auto* kept = new std::vector<MoxVariableArray*>;
    static auto* keptMutex = new std::mutex;
    std::lock_guard<std::mutex> guard(*keptMutex);
    kept->push_back(store);
}

void* pointerOf(MoxVariableArray* store, const char* name)
{
    MoxVariableArray::const_iterator position;
    if (!store->variableWithName(u8text(name), &position))
        return nullptr;
    return position->pointerValue();
}

}  // namespace

void createPluginConfigLock()
{
    if (gLockCreated.load())
        return;
    pluginLock().create(pluginLockName());
    gLockCreated.store(true);
}

ucstring pluginConfigLockAnswer(const MoxLockResult& result)
{
    switch (result.outcome) {
    case MoxLockOutcome::Acquired: return ucstring();
    case MoxLockOutcome::Abandoned:
        // The wait handed us the lock; a previous owner that died holding it is
        // no reason to refuse the store to everybody from now on.
        logLine(kSource, __LINE__, "Plugin Config Lock was abandoned by its previous owner; taken over.");
        return ucstring();
    case MoxLockOutcome::TimedOut: return u8text("Timed out trying to get Plugin Config Lock.");
    case MoxLockOutcome::Failed: break;
    }
    return u8text("Couldn't get Plugin Config Lock; Unknown Error: ") +
           ucstringFromUTF8String(stringFromInteger(result.code));
}

ucstring lockPluginConfigLock(int milliseconds)
{
    if (!moxMultiThreaded())
        return ucstring();
    if (!gLockCreated.load())
        return u8text("Plugin Config Lock not created.");
    ucstring answer = pluginConfigLockAnswer(pluginLock().lock(milliseconds));
    if (answer.empty() && tLockHolds++ == 0)
        tellLockWatcher();
    return answer;
}

void unlockPluginConfigLock()
{
    if (!moxMultiThreaded())
        return;
    if (tLockHolds > 0)
        --tLockHolds;
    pluginLock().unlock();
}

PluginConfigLockWatcher setPluginConfigLockWatcher(PluginConfigLockWatcher watcher)
{
    return lockWatcherSeam().exchange(std::move(watcher));
}

int pluginConfigLockWait()
{
    return gLockWait.load();
}

void setPluginConfigLockWait(int milliseconds)
{
    gLockWait.store(milliseconds > 0 ? milliseconds : kDefaultLockWait);
}

ucstring pluginConfigVariablesNullText()
{
    return u8text("Plugin Config Variables are NULL.");
}

ucstring getPluginConfigVar(const ucstring& name, MoxVariableArray::const_iterator* outVar)
{
    if (outVar == nullptr)
        return u8text("Out Variable is NULL.");
    const MoxVariableArray* store = gStore.load();
    if (store == nullptr)
        return pluginConfigVariablesNullText();
    if (!store->variableWithName(name, outVar))
        return u8text("Plugin Config Variable not found.");
    return ucstring();
}

ucstring getMutablePluginConfigVar(const ucstring& name, MoxVariableArray::iterator* outVar)
{
    if (outVar == nullptr)
        return u8text("Out Variable is NULL.");
    MoxVariableArray* store = gStore.load();
    if (store == nullptr)
        return pluginConfigVariablesNullText();
    if (!store->mutableVariableWithName(name, outVar))
        return u8text("Plugin Config Variable not found.");
    return ucstring();
}

void pluginConfigInit(std::int16_t fmAPIVersion, std::uint8_t fmProduct, const ucstring& fmVersionStr)
{
    setFMHostConstants(fmAPIVersion, fmProduct, fmVersionStr);
    if (!moxMultiThreaded())
        logLine(kSource, __LINE__, "pluginConfigInit called, but moxMultiThreaded is false; this is an error!");

    // A store left over from an earlier start is torn down, not leaked.
    if (gStore.load() != nullptr)
        pluginConfigShutdown();
    createPluginConfigLock();

    MoxVariableArray* store = new (std::nothrow) MoxVariableArray;
    if (store == nullptr) {
        logLine(kSource, __LINE__, "Couldn't create Plugin Config Array!");
        return;
    }

    // The store is published only once it is complete, so no host thread can
    // meet it half-built. An exception part-way ends the set-up there: the
    // variables added so far stay, and an object not yet handed to the store
    // is freed rather than lost.
    try {
        std::unique_ptr<PluginVariablesList> sessions(new (std::nothrow) PluginVariablesList);
        store->addPointerVariable(u8text("PluginVarsCache"), sessions.get());
        sessions.release();

        std::unique_ptr<PluginPrefsEx> prefs;
        try {
            prefs.reset(new PluginPrefsEx);
        } catch (...) {
            prefs.reset();
        }
        if (prefs) {
            prefs->load(true);
            MoxFileRef productFolder;
            if (prefs->getSystemPrefsPath(&productFolder, false)) {
                std::string written;
                const ucstring error = exportCURLCAFile(productFolder, &written);
                if (error.empty())
                    store->addStringVariable(u8text("CURLCAPath"), ucstringFromUTF8String(written));
                else if (debugMode())
                    debugOutput(kSource, __LINE__, u8text("Could not export cURL CA file: ") + error, 0);
            }
        }
        store->addPointerVariable(u8text("PluginPrefs"), prefs.get());
        prefs.release();

        std::unique_ptr<FMPScriptList> scripts(new (std::nothrow) FMPScriptList);
        store->addPointerVariable(u8text("FMPScripts"), scripts.get());
        scripts.release();
        store->addStringVariable(u8text("FMPScriptLastUserName"), ucstring());
        store->addStringVariable(u8text("FMPScriptLastUserData"), ucstring());
        store->addArrayVariable(u8text("SQLQueue"), ucstring());
    } catch (...) {
        logLine(kSource, __LINE__, "pluginConfigInit: set-up ended early by an exception.");
    }
    gStore.store(store);
}

void pluginConfigShutdown()
{
    MoxVariableArray* store = gStore.exchange(nullptr);
    if (store == nullptr)
        return;
    if (pluginConfigInUse()) {
        // A call that outlived shutdown's wait may still use the preferences,
        // its session entry or the lock: none of them is freed under it.
        logLine(kSource, __LINE__,
                "pluginConfigShutdown: still in use; the Plugin Config Variables are left allocated.");
        keepForGood(store);
        return;
    }
    delete static_cast<PluginVariablesList*>(pointerOf(store, "PluginVarsCache"));
    delete static_cast<PluginPrefsEx*>(pointerOf(store, "PluginPrefs"));
    delete static_cast<FMPScriptList*>(pointerOf(store, "FMPScripts"));
    delete store;
    if (gLockCreated.load())
        pluginLock().destroy();
    gLockCreated.store(false);
}

PluginConfigLockHold::PluginConfigLockHold() : PluginConfigLockHold(pluginConfigLockWait()) {}

PluginConfigLockHold::PluginConfigLockHold(int milliseconds)
{
    _error = lockPluginConfigLock(milliseconds);
    _held = _error.empty();
}

PluginConfigLockHold::~PluginConfigLockHold()
{
    release();
}

void PluginConfigLockHold::release()
{
    if (_held)
        unlockPluginConfigLock();
    _held = false;
}

PluginConfigUse::PluginConfigUse() noexcept
{
    try {
        StoreUsers& users = storeUsers();
        std::lock_guard<std::mutex> guard(users.mutex);
        if (!users.open)
            return;
        ++users.inside;
        _entered = true;
    } catch (...) {
        // Not counted, so not entered.
    }
}

PluginConfigUse::~PluginConfigUse()
{
    if (!_entered)
        return;
    try {
        StoreUsers& users = storeUsers();
        std::lock_guard<std::mutex> guard(users.mutex);
        if (--users.inside == 0)
            users.left.notify_all();
    } catch (...) {
    }
}

void pluginConfigOpenToUsers()
{
    StoreUsers& users = storeUsers();
    std::lock_guard<std::mutex> guard(users.mutex);
    users.open = true;
}

void pluginConfigCloseToUsers()
{
    StoreUsers& users = storeUsers();
    std::lock_guard<std::mutex> guard(users.mutex);
    users.open = false;
}

bool pluginConfigOpen()
{
    StoreUsers& users = storeUsers();
    std::lock_guard<std::mutex> guard(users.mutex);
    return users.open;
}

bool pluginConfigWaitForUsers(int milliseconds)
{
    StoreUsers& users = storeUsers();
    std::unique_lock<std::mutex> guard(users.mutex);
    return users.left.wait_for(guard, std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 0),
                               [&users] { return users.inside == 0; });
}

bool pluginConfigInUse()
{
    StoreUsers& users = storeUsers();
    std::lock_guard<std::mutex> guard(users.mutex);
    return users.inside > 0;
}
