// The macOS form's thread-exit hook: a thread-specific key whose destructor
// releases the ending thread's session entry.
#include <pthread.h>

#include <cstdint>

#include "PluginVariables.h"

namespace {

pthread_key_t gKey;
bool gKeyMade = false;
pthread_once_t gOnce = PTHREAD_ONCE_INIT;

void threadEnded(void* value)
{
    pluginVariablesThreadEnded(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(value)));
}

void makeKey()
{
    gKeyMade = pthread_key_create(&gKey, &threadEnded) == 0;
}

}  // namespace

void pluginArmThreadExitHook(std::uint64_t threadToken)
{
    pthread_once(&gOnce, &makeKey);
    if (gKeyMade)
        pthread_setspecific(gKey, reinterpret_cast<void*>(static_cast<std::uintptr_t>(threadToken)));
}
