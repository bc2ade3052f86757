// MoxThread over Win32 threads and two auto-reset events.
#include "MoxThread.h"

namespace {

bool isKeyboardMessage(UINT message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR || message == WM_SYSKEYDOWN ||
           message == WM_SYSKEYUP;
}

}  // namespace

void winProcessMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (isKeyboardMessage(message.message))
            return;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

MoxThread::MoxThread()
    : _thread(kMoxNoThread), _command(MoxThreadCommandNone), _state(MoxThreadStateIdle), _ended(false)
{
    _sync.commandEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    _sync.stateEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

MoxThread::~MoxThread()
{
    // Closing the handle does not stop a thread that still runs.
    if (_thread != kMoxNoThread)
        CloseHandle(_thread);
    if (_sync.commandEvent != nullptr)
        CloseHandle(_sync.commandEvent);
    if (_sync.stateEvent != nullptr)
        CloseHandle(_sync.stateEvent);
}

bool MoxThread::createWorker()
{
    // A thread of an earlier start that was never stopped runs on by itself.
    if (thread() != kMoxNoThread) {
        CloseHandle(thread());
        setThread(kMoxNoThread);
    }
    HANDLE handle = CreateThread(nullptr, 16384, &moxThreadStartCallback, this, 0, nullptr);
    if (handle == nullptr)
        return false;
    setThread(handle);
    return true;
}

void MoxThread::turnEventLoop()
{
    winProcessMessages();
}

void MoxThread::setThreadCommandAndWake(MoxThreadCommand newCommand, bool /*useLocking*/)
{
    setCommand(newCommand);
    SetEvent(_sync.commandEvent);
}

void MoxThread::setThreadStateAndWake(MoxThreadState newState, bool /*useLocking*/)
{
    setState(newState);
    SetEvent(_sync.stateEvent);
}

int MoxThread::waitForCommandWake()
{
    // The events are auto-reset and may hold a wake-up from a command already
    // taken, so the command itself decides.
    for (;;) {
        const MoxThreadCommand pending = command();
        if (pending != MoxThreadCommandNone)
            return pending;
        if (WaitForSingleObject(_sync.commandEvent, INFINITE) != WAIT_OBJECT_0)
            return MoxThreadWaitFailed;
    }
}

int MoxThread::waitForStateWake(int milliseconds)
{
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(milliseconds < 0 ? 0 : milliseconds);
    for (;;) {
        const MoxThreadState current = state();
        if (current != MoxThreadStateBusy)
            return current;
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
        const DWORD waited = WaitForSingleObject(_sync.stateEvent, left);
        if (waited == WAIT_TIMEOUT)
            return state() != MoxThreadStateBusy ? state() : MoxThreadWaitTimedOut;
        if (waited != WAIT_OBJECT_0)
            return MoxThreadWaitFailed;
    }
}

void MoxThread::reportWorkerEnd()
{
    // The thread handle itself is signalled when the thread has ended.
    _ended.store(true);
}

bool MoxThread::threadEnded() const
{
    return _ended.load();
}

int MoxThread::waitForWorkerEnd(int milliseconds)
{
    HANDLE handle = thread();
    if (handle == kMoxNoThread)
        return 0;
    const DWORD waited = WaitForSingleObject(handle, static_cast<DWORD>(milliseconds < 0 ? 0 : milliseconds));
    // Ended or not, the handle is let go; a thread still running is left alone,
    // never terminated (that could leave a lock held).
    CloseHandle(handle);
    setThread(kMoxNoThread);
    return waited == WAIT_OBJECT_0 ? 0 : MoxThreadWaitTimedOut;
}
