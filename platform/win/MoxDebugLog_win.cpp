// The Windows form of the debug log: Win32 thread identifiers, CR LF line
// ends and the session-wide name of the debug lock. There is no system-log
// copy and no call-stack capture.
#include <windows.h>

#include "MoxDebugLogForm.h"

#include "MoxIdentity.h"

#include <string>
#include <vector>

namespace debuglogform {

namespace {

// Fiber-local storage calls its callback for each thread as the thread ends.
DWORD gExitSlot = FLS_OUT_OF_INDEXES;
INIT_ONCE gExitSlotOnce = INIT_ONCE_STATIC_INIT;

void WINAPI exitSlotCallback(void* entry)
{
    threadEnded(static_cast<DebugVariables*>(entry));
}

BOOL CALLBACK makeExitSlot(PINIT_ONCE, PVOID, PVOID*)
{
    gExitSlot = FlsAlloc(&exitSlotCallback);
    return TRUE;
}

}  // namespace

void watchThreadExit(DebugVariables* entry)
{
    InitOnceExecuteOnce(&gExitSlotOnce, &makeExitSlot, nullptr, nullptr);
    if (gExitSlot != FLS_OUT_OF_INDEXES)
        FlsSetValue(gExitSlot, entry);
}

std::uint64_t currentThreadIdentity()
{
    return static_cast<std::uint64_t>(GetCurrentThreadId());
}

StringLineEndingType lineEnding()
{
    return StringLineEndingTypeCRLF;
}

void sendToSystemLog(const ucstring&, const std::string&)
{
}

std::vector<std::string> callStackFrames()
{
    return {};
}

MoxFileRefPathStyle folderStyle()
{
    return MoxFileRefPathStyleWindows;
}

std::string lockName(const ucstring& applicationName)
{
    std::string name = kMoxReverseDomainPrefix;
    for (unichar u : applicationName)
        name.push_back(u == ' ' ? '-' : static_cast<char>(u & 0x7F));
    return name + ".debuglock";
}

}  // namespace debuglogform
