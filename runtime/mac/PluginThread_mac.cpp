// The macOS form turns the caller's run loop once, without waiting, between
// the slices of an action wait.
#include "standin/apple/CFRunLoop.h"

void pluginTurnEventLoop()
{
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true);
}
