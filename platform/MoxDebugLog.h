// The debug log: the writer behind debugOutput and FunctionDebug. It keeps the
// three settings' setters, finds the log folder (next to the plug-in, else at
// the top of the start-up volume, else in the temporary-items folder) and has
// every thread write its own tab-separated file there, one line per message,
// optionally copied to the system log (macOS). Logging never throws: a line
// that cannot be written is dropped.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "MoxDebug.h"
#include "MoxFileRef.h"
#include "MoxTimedLock.h"
#include "text/ucstring.h"

// --- Settings ---------------------------------------------------------------
// Stores the mode and the application name (which names the log folder and the
// system-log sender); with the mode on, writes the header lines.
void setDebugMode(DebugModeType newMode, const ucstring& applicationName, const ucstring& applicationVersion,
                  const ucstring& coreVersion) noexcept;
// Store the flag, then write their confirmation line.
void setExtraDebugInfo(bool newValue) noexcept;
void setUseSystemLog(bool newValue) noexcept;
// The folder in use, as a native path (POSIX on macOS, Windows path on
// Windows); empty until a line has found one.
ucstring debugLogFolderName();
// What the log asks of the runtime above it (setMoxDebugLogHost), and where
// tests put the top of the start-up volume, are the layer's seams
// (MoxSeams.h).

// --- Writing ----------------------------------------------------------------
// The writer debugOutput hands every line to.
void debugLogWriteLine(const std::string& fileName, unsigned int lineNumber, const std::string& message,
                       std::int8_t indentChange) noexcept;
// The current call stack, at most 128 frames, one line per frame from the
// source "callstack" (macOS form; the Windows form writes nothing).
void logCallStack() noexcept;

// --- Thread state and lock --------------------------------------------------
// One per thread that has logged. Only its own thread changes the fields once
// it owns the entry; identity 0 marks a free entry.
struct DebugOpenFile;
struct DebugVariables {
    std::atomic<std::uint64_t> threadIdentity{0};
    bool inOutput = false;
    ucstring fileName;
    std::int8_t indentLevel = 0;
    // The thread's file while it is kept open between lines (MoxDebugLog.cpp).
    std::shared_ptr<DebugOpenFile> openFile;
};

// Creates the lock once (until destroyed again).
void createDebugLock();
// Takes the lock within 100 ms. A lock abandoned by an ended owner is taken;
// a failed wait fails only that call.
bool lockDebugLock();
void unlockDebugLock();
// The outcome of one wait as lockDebugLock answers it.
bool debugLockOutcomeTaken(const MoxLockResult& result);
// The calling thread's entry: its own, else a free one, else a new one. False
// when the lock cannot be had or no entry can be made.
bool debugVariablesForThread(DebugVariables** outVariables);
// Removes the thread-exit hook and empties the list (at shutdown). Free
// entries and the caller's own are deleted; other threads' stay allocated,
// since those threads may still be writing through them.
void cleanupDebugVarsCache();
void destroyDebugLock();
