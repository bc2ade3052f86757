// The Windows form's thread-exit hook: a fiber-local slot whose callback
// runs when the thread ends and releases its session entry. The slot is
// freed again at shutdown, so that no thread that ends after the plug-in is
// gone calls into it.
#include <windows.h>

#include <cstdint>
#include <mutex>

#include "PluginVariables.h"

namespace {

std::mutex gIndexMutex;
DWORD gIndex = FLS_OUT_OF_INDEXES;

VOID NTAPI threadEnded(PVOID value)
{
    pluginVariablesThreadEnded(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(value)));
}

}  // namespace

void pluginArmThreadExitHook(std::uint64_t threadToken)
{
    std::lock_guard<std::mutex> guard(gIndexMutex);
    if (gIndex == FLS_OUT_OF_INDEXES)
        gIndex = FlsAlloc(&threadEnded);
    if (gIndex != FLS_OUT_OF_INDEXES)
        FlsSetValue(gIndex, reinterpret_cast<PVOID>(static_cast<std::uintptr_t>(threadToken)));
}

void pluginDisarmThreadExitHooks()
{
    DWORD index;
    {
        std::lock_guard<std::mutex> guard(gIndexMutex);
        index = gIndex;
        gIndex = FLS_OUT_OF_INDEXES;
    }
    // Freeing runs the callback for the slots still set; the table is empty
    // by now, so they find nothing to release.
    if (index != FLS_OUT_OF_INDEXES)
        FlsFree(index);
}
