// The macOS form's thread-exit hook: a thread-specific key whose destructor
// releases the ending thread's session entry. The key is deleted again at
// shutdown, so that no thread that ends after the plug-in is gone calls
// into it.
#include <pthread.h>

#include <cstdint>
#include <mutex>

#include "PluginVariables.h"

namespace {

std::mutex gKeyMutex;
pthread_key_t gKey;
bool gKeyMade = false;

void threadEnded(void* value)
{
    pluginVariablesThreadEnded(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(value)));
}

}  // namespace

void pluginArmThreadExitHook(std::uint64_t threadToken)
{
    std::lock_guard<std::mutex> guard(gKeyMutex);
    if (!gKeyMade)
        gKeyMade = pthread_key_create(&gKey, &threadEnded) == 0;
    if (gKeyMade)
        pthread_setspecific(gKey, reinterpret_cast<void*>(static_cast<std::uintptr_t>(threadToken)));
}

void pluginDisarmThreadExitHooks()
{
    std::lock_guard<std::mutex> guard(gKeyMutex);
    if (gKeyMade)
        pthread_key_delete(gKey);
    gKeyMade = false;
}
