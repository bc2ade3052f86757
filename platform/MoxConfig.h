// The core configuration store: the switch that turns locking on while the
// plug-in thread runs, and a small store of named variables (the cached volume
// names) shared by every thread under its own timed lock. The plug-in thread
// builds it at its start and tears it down at its end; every other user takes
// the lock, looks a variable up, uses it and unlocks.
#pragma once

#include "MoxTimedLock.h"
#include "MoxVariable.h"
#include "MoxVariableArray.h"
#include "ucstring.h"

// True while the plug-in thread runs; read by every thread.
bool moxMultiThreaded();
// Only the plug-in thread calls it: true first thing, false after the plug-in store is gone.
void setMoxMultiThreaded(bool newValue);

// Creates the lock once; a second call does nothing.
void createMoxConfigLock();
// The empty text when the lock is held (or locking is off), else the reason.
// Every caller passes 30000.
[[nodiscard]] ucstring lockMoxConfigLock(int milliseconds);
// Releases one hold while locking is on; does nothing while it is off.
void unlockMoxConfigLock();

// The writable position of the named variable (trimmed, ASCII-case-blind,
// first match). The caller holds the lock.
[[nodiscard]] ucstring getMutableMoxConfigVar(const ucstring& name, MoxVariableArray::iterator* out);

// Build and tear down the lock and the store; called only by the plug-in thread.
void moxConfigInit();
void moxConfigShutdown();

// The outcome of one wait as lockMoxConfigLock answers it. An abandoned lock is
// held, so it counts as taken (and is logged); a failed wait fails only that
// call and leaves the lock in use.
[[nodiscard]] ucstring moxConfigLockAnswer(const MoxLockResult& result);
