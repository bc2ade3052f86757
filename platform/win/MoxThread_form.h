// The Windows form of MoxThread's members: a Win32 thread and an auto-reset
// event for each direction of the handshake.
#pragma once

#include <windows.h>

using MoxThreadHandle = HANDLE;
inline const MoxThreadHandle kMoxNoThread = nullptr;

struct MoxThreadSync {
    HANDLE commandEvent;
    HANDLE stateEvent;
};

using MoxThreadEntryResult = DWORD;
#define MOX_THREAD_ENTRY_CONV WINAPI

// Dispatches the calling thread's queued messages until the queue is empty or
// a keyboard message comes up, which is dropped and ends the pass.
void winProcessMessages();
