// The Core Foundation run loop as the macOS form turns it while it waits: each
// thread has one loop whose sources here are the blocks queued to it.
#pragma once

#include <functional>

#include "standin/apple/CoreFoundation.h"
#include "standin/apple/MacTypes.h"

extern "C" {

typedef struct __CFRunLoop* CFRunLoopRef;
typedef double CFTimeInterval;

typedef SInt32 CFRunLoopRunResult;
enum { kCFRunLoopRunFinished = 1, kCFRunLoopRunStopped = 2, kCFRunLoopRunTimedOut = 3, kCFRunLoopRunHandledSource = 4 };

extern const CFStringRef kCFRunLoopDefaultMode;

CFRunLoopRef CFRunLoopGetCurrent(void);
// Handles the queued blocks of the calling thread's loop, waiting at most the
// given seconds for one; with returnAfterSourceHandled it returns after one.
CFRunLoopRunResult CFRunLoopRunInMode(CFStringRef mode, CFTimeInterval seconds, Boolean returnAfterSourceHandled);
void CFRunLoopWakeUp(CFRunLoopRef rl);

}  // extern "C"

// Queues a block on the loop (a C++ callable stands in for the block literal).
void CFRunLoopPerformBlock(CFRunLoopRef rl, CFTypeRef mode, std::function<void()> block);
