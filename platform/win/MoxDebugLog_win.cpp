// The Windows form of the debug log: Win32 thread identifiers, CR LF line
// ends and the session-wide name of the debug lock. There is no system-log
// copy and no call-stack capture.
#include <windows.h>

#include "MoxDebugLogForm.h"

#include "MoxIdentity.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace debuglogform {

namespace {

// Fiber-local storage calls its callback for each thread as the thread ends.
std::mutex gExitSlotMutex;
DWORD gExitSlot = FLS_OUT_OF_INDEXES;
// Set while the slot is freed: freeing calls the callback for every thread
// still holding a value, and those entries have left the list already.
std::atomic<bool> gFreeingExitSlot{false};

void WINAPI exitSlotCallback(void* entry)
{
    if (!gFreeingExitSlot.load())
        threadEnded(static_cast<DebugVariables*>(entry));
}

}  // namespace

void watchThreadExit(DebugVariables* entry)
{
    std::lock_guard<std::mutex> guard(gExitSlotMutex);
    if (gExitSlot == FLS_OUT_OF_INDEXES)
        gExitSlot = FlsAlloc(&exitSlotCallback);
    if (gExitSlot != FLS_OUT_OF_INDEXES)
        FlsSetValue(gExitSlot, entry);
}

void stopWatchingThreadExits()
{
    std::lock_guard<std::mutex> guard(gExitSlotMutex);
    if (gExitSlot == FLS_OUT_OF_INDEXES)
        return;
    gFreeingExitSlot.store(true);
    FlsFree(gExitSlot);
    gFreeingExitSlot.store(false);
    gExitSlot = FLS_OUT_OF_INDEXES;
}

std::uint64_t currentThreadIdentity()
{
    return static_cast<std::uint64_t>(GetCurrentThreadId());
}

StringLineEndingType lineEnding()
{
    return StringLineEndingTypeCRLF;
}

void sendToSystemLog(const ucstring&, const std::string&) {}

std::vector<std::string> callStackFrames()
{
    return {};
}

MoxFileRefPathStyle folderStyle()
{
    return MoxFileRefPathStyleWindows;
}

std::string fileIdentity(const ucstring&)
{
    return std::string();
}

std::string lockName(const ucstring& applicationName)
{
    std::string name = kMoxReverseDomainPrefix;
    for (unichar u : applicationName)
        name.push_back(u == ' ' ? '-' : static_cast<char>(u & 0x7F));
    return name + ".debuglock";
}

}  // namespace debuglogform
