#include "MoxConfig.h"

#include <atomic>
#include <new>
#include <string>

#include "MoxDebug.h"
#include "MoxIdentity.h"
#include "StringUtils.h"

namespace {

// Read by every thread without a lock.
std::atomic<bool> gMultiThreaded{false};
std::atomic<bool> gLockCreated{false};
std::atomic<MoxVariableArray*> gStore{nullptr};
// Never destroyed at exit: another thread may still be unlocking.
MoxTimedLock& coreLock()
{
    static MoxTimedLock* lock = new MoxTimedLock;
    return *lock;
}

std::string coreLockName()
{
    return std::string(kMoxReverseDomainPrefix) + kMoxProductIdentifier + ".moxconfiglock";
}

}  // namespace

bool moxMultiThreaded()
{
    return gMultiThreaded.load();
}

void setMoxMultiThreaded(bool newValue)
{
    gMultiThreaded.store(newValue);
}

void createMoxConfigLock()
{
    if (gLockCreated.load())
        return;
    coreLock().create(coreLockName());
    gLockCreated.store(true);
}

ucstring moxConfigLockAnswer(const MoxLockResult& result)
{
    switch (result.outcome) {
    case MoxLockOutcome::Acquired: return ucstring();
    case MoxLockOutcome::Abandoned:
        // The wait gave us the lock; what the previous owner left half-done is
        // the store's business, not a reason to refuse it for good.
        if (debugMode())
            debugOutput(__FILE__, __LINE__,
                        std::string("Mox Config Lock was abandoned by its previous owner; taken over."), 0);
        return ucstring();
    case MoxLockOutcome::TimedOut: return u8text("Timed out trying to get Mox Config Lock.");
    case MoxLockOutcome::Failed: break;
    }
    return u8text("Couldn't get Mox Config Lock; Unknown Error: ") +
           ucstringFromUTF8String(stringFromInteger(result.code));
}

ucstring lockMoxConfigLock(int milliseconds)
{
    if (!moxMultiThreaded())
        return ucstring();
    if (!gLockCreated.load())
        return u8text("Mox Config Lock not created.");
    return moxConfigLockAnswer(coreLock().lock(milliseconds));
}

void unlockMoxConfigLock()
{
    if (moxMultiThreaded())
        coreLock().unlock();
}

ucstring getMutableMoxConfigVar(const ucstring& name, MoxVariableArray::iterator* out)
{
    if (out == nullptr)
        return u8text("Out Variable is NULL.");
    MoxVariableArray* store = gStore.load();
    if (store == nullptr)
        return u8text("Mox Config Variables are NULL.");
    if (!store->mutableVariableWithName(name, out))
        return u8text("Mox Config Variable not found.");
    return ucstring();
}

void moxConfigInit()
{
    if (!moxMultiThreaded() && debugMode())
        debugOutput(__FILE__, __LINE__,
                    std::string("moxConfigInit called, but moxMultiThreaded is false; this is an error!"), 0);

    createMoxConfigLock();

    // A store left from an earlier start is replaced, not leaked.
    delete gStore.exchange(nullptr);
    MoxVariableArray* store = new (std::nothrow) MoxVariableArray;
    if (store == nullptr) {
        if (debugMode())
            debugOutput(__FILE__, __LINE__, std::string("Couldn't create Mox Config Array!"), 0);
        return;
    }
    // Running out of memory here leaves the variables added so far; lookups of
    // the others answer "not found" and the volume code recomputes.
    try {
        store->addStringVariable(u8text("RootVolName"), ucstring());
        store->addIntegerVariable(u8text("RootVolNameTimeout"), static_cast<int64_t>(0));
        store->addListVariable(u8text("VolNames"), ucstringlist());
        store->addIntegerVariable(u8text("VolNamesTimeout"), static_cast<int64_t>(0));
    } catch (...) {
    }
    gStore.store(store);
}

void moxConfigShutdown()
{
    delete gStore.exchange(nullptr);
    if (gLockCreated.load())
        coreLock().destroy();
    gLockCreated.store(false);
}
