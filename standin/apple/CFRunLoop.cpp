/*
 * Gives each thread a queue of blocks that only its own thread runs, while any thread holding the
 * loop's pointer may add to it or wake it. CFRunLoopRunInMode waits for the first block, then
 * works through the queue without waiting again. The mutex guards the queue and the wake flag.
 */
#include "standin/apple/CFRunLoop.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

// One per thread, living as long as the thread.
struct __CFRunLoop {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> blocks;
    // Remembers a wake-up that arrives while nobody waits, so the next wait ends at once.
    bool woken = false;
};

namespace {

const UniChar kDefaultModeUnits[] = {'k', 'C', 'F', 'R', 'u', 'n', 'L', 'o', 'o', 'p', 'D',
                                     'e', 'f', 'a', 'u', 'l', 't', 'M', 'o', 'd', 'e'};

}  // namespace

extern "C" {

const CFStringRef kCFRunLoopDefaultMode =
    CFStringCreateWithCharacters(kCFAllocatorDefault, kDefaultModeUnits, sizeof kDefaultModeUnits / sizeof(UniChar));

CFRunLoopRef CFRunLoopGetCurrent(void)
{
    thread_local __CFRunLoop loop;
    return &loop;
}

CFRunLoopRunResult CFRunLoopRunInMode(CFStringRef, CFTimeInterval seconds, Boolean returnAfterSourceHandled)
{
    __CFRunLoop* loop = CFRunLoopGetCurrent();
    // Zero or negative seconds put the deadline at now, so blocks already queued still run but
    // nothing is waited for.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(seconds > 0 ? seconds : 0));
    bool handled = false;
    for (;;) {
        std::function<void()> block;
        {
            std::unique_lock<std::mutex> lock(loop->mutex);
            // Once a block has run, an empty queue ends the call instead of starting another wait.
            if (loop->blocks.empty() && !handled)
                loop->wake.wait_until(lock, deadline, [&] { return !loop->blocks.empty() || loop->woken; });
            loop->woken = false;
            // A wake-up without a block also reports a timeout here.
            if (loop->blocks.empty())
                return handled ? kCFRunLoopRunHandledSource : kCFRunLoopRunTimedOut;
            block = std::move(loop->blocks.front());
            loop->blocks.pop_front();
        }
        try {
            // Runs with the mutex released, so the block can queue more work on this same loop
            // without deadlock.
            block();
        } catch (...) {
        }
        handled = true;
        if (returnAfterSourceHandled)
            return kCFRunLoopRunHandledSource;
    }
}

void CFRunLoopWakeUp(CFRunLoopRef rl)
{
    if (rl == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(rl->mutex);
        rl->woken = true;
    }
    rl->wake.notify_all();
}

}  // extern "C"

void CFRunLoopPerformBlock(CFRunLoopRef rl, CFTypeRef, std::function<void()> block)
{
    if (rl == nullptr || !block)
        return;
    {
        std::lock_guard<std::mutex> lock(rl->mutex);
        rl->blocks.push_back(std::move(block));
    }
    rl->wake.notify_all();
}
