// The Windows form exports the nine newer host functions itself and forwards
// each to the host library's function of the same name, bound at start-up by
// the host's interface version. So the plug-in loads into an older host that
// lacks them, and a call of an unbound one answers a fixed "not there" value
// (0, or the host error 1223) instead of failing to load.
#pragma once

// Finds the already loaded "FMWrapper.DLL" (never loads it) and binds, from
// interface version 55, the four container calls and the two font calls and,
// from 56, the extended registration, SessionID and FileID. Nothing below 52
// or without the library. Binds once; later calls change nothing.
void loadFMXAPIExtensions();

// Forgets the bound functions, so that a new initialisation binds afresh.
void resetFMXAPIExtensions();

// How many of the nine are bound now.
int boundFMXAPIExtensionCount();
