// The seams of the runtime (and the SQL layer, the same library): what it
// takes from outside itself, lent by the registry at start-up or replaced by
// tests. They follow the convention of text/MoxTextSeams.h: a std::function,
// the setter answers the one it replaced, an empty function restores the real
// one. The set the registry lends at start-up is installed whole and answers
// nothing (nobody puts it back); an empty member there is the default. The
// clocks are the platform layer's one clock type, MoxClock (MoxSeams.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/MoxSeams.h"

// ---- what the registry lends

// The registry stands above this layer: the entry point lends start-up,
// shutdown and Configure the catalogue's registration, removal and
// re-registration before it starts the plug-in. Until then (or with an empty
// function) registration registers nothing and answers 0, and removal does
// nothing.
struct PluginRegistrar {
    std::function<std::int16_t()> registerFunctions;
    std::function<void()> unregisterFunctions;
    std::function<std::int16_t()> reregisterFunctions;
};
void setPluginRegistrar(PluginRegistrar inRegistrar);

// ---- for tests

// The current local time of the preferences' reload rule and of the names of
// the files they keep; pluginPrefsNow reads it.
MoxClock setPluginPrefsClock(MoxClock clock);
MoxDateTime pluginPrefsNow();

// The host application's location, which the preferences' folder is found
// from: fills the reference and answers whether it found the place.
using PluginPrefsAppLocation = MoxLocationFinder;
PluginPrefsAppLocation setPluginPrefsAppLocation(PluginPrefsAppLocation finder);

// Told of each file-system call the preferences make (the host application's
// location, a folder's or file's existence, a date, a folder listing), so
// that tests can count them. Real one: none. The preferences' own code
// reports each such call through notePluginPrefsFileCall.
using PluginPrefsFileCallWatcher = std::function<void()>;
PluginPrefsFileCallWatcher setPluginPrefsFileCallWatcher(PluginPrefsFileCallWatcher watcher);
void notePluginPrefsFileCall();

// Told each time a thread takes the plug-in configuration lock while it does
// not hold it already (a recursive take is not told), so that tests can count
// the real waits. Real one: none.
using PluginConfigLockWatcher = std::function<void()>;
PluginConfigLockWatcher setPluginConfigLockWatcher(PluginConfigLockWatcher watcher);

// Runs first thing on the plug-in thread, before anything else. Real one:
// none.
using PluginThreadStartHook = std::function<void()>;
PluginThreadStartHook setPluginThreadStartHook(PluginThreadStartHook hook);

// Allocates `units` 16-bit units or answers null; the host-text reader takes
// its buffers from it, so that a failed allocation can be shown. Real one:
// array new.
using TextBufferAllocator = std::function<unsigned short*(std::size_t units)>;
TextBufferAllocator setTextBufferAllocator(TextBufferAllocator allocator);

// Values: how long shutdown waits for the plug-in thread's end (default
// 2000 ms), and how long the plug-in's own callers wait for the configuration
// lock (default 30000 ms). 0 or below restores the default.
void setPluginThreadShutdownWait(int milliseconds);
void setPluginConfigLockWait(int milliseconds);
