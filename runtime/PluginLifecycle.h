// The handlers of the plug-in's life: start-up (plug-in thread, host
// functions, registration), idle (the host-script queue and one step of the
// deferred SQL queue at safe moments), the end of a session or file, the
// preferences request and shutdown.
#pragma once

#include <cstdint>
#include <functional>

#include "text/ucstring.h"

// Starts the plug-in thread, binds the newer host functions (Windows form) and
// registers the catalogue. Answers 0; -2 when the thread does not run (then
// nothing is registered); or the registration's error code. On a failure
// what was registered is removed again and the thread stopped.
std::int16_t pluginInit(std::int16_t fmAPIVersion, std::uint8_t fmProduct, const ucstring& fmVersionStr);
// Closes the store to new calls, removes the functions, waits for the calls
// still running (at most the configuration lock's time-out), destroys every
// session's state and stops the thread; a failing step does not keep the
// later ones from running. What a call still running after the wait holds is
// left allocated.
void pluginShutdown();
// Below idle level 4: one pass over the host-script queue and, when the host
// has a current environment, one step of the deferred SQL queue.
void pluginFMIdle(std::uint8_t idleLevel, std::uint64_t sessionID);
void pluginFMSessionShutdown(std::uint64_t sessionID);
void pluginFMFileShutdown(std::uint64_t sessionID, std::uint64_t fileID);
// There is no dialog to show: answers "Cannot show Configuration Dialog: no GUI.".
ucstring pluginAppPrefs(const ucstring& showTab);

// ---- what the registry lends
// What the entry point lent last through setPluginRegistrar (PluginSeams.h),
// as a copy.
struct PluginRegistrar;
PluginRegistrar pluginRegistrar();

// ---- what each form supplies (runtime/mac/, runtime/win/)

// Binds the newer host functions (Windows form); nothing in the macOS form,
// which imports them weakly.
void pluginBindHostFunctions();
// Forgets them again, so that a later start binds afresh.
void pluginReleaseHostFunctions();
