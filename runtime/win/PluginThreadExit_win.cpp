// The Windows form's thread-exit hook: a fiber-local slot whose callback
// runs when the thread ends and releases its session entry.
#include <windows.h>

#include <cstdint>
#include <mutex>

#include "PluginVariables.h"

namespace {

DWORD gIndex = FLS_OUT_OF_INDEXES;
std::once_flag gOnce;

VOID NTAPI threadEnded(PVOID value)
{
    pluginVariablesThreadEnded(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(value)));
}

}  // namespace

void pluginArmThreadExitHook(std::uint64_t threadToken)
{
    std::call_once(gOnce, [] { gIndex = FlsAlloc(&threadEnded); });
    if (gIndex != FLS_OUT_OF_INDEXES)
        FlsSetValue(gIndex, reinterpret_cast<PVOID>(static_cast<std::uintptr_t>(threadToken)));
}
