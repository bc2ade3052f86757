// What each form of the debug log supplies: the thread's identity, the line
// end, the system log, call-stack capture, the style of the remembered folder
// and the Windows name of the lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MoxFileRef.h"
#include "text/StringList.h"

struct DebugVariables;

namespace debuglogform {

// Has threadEnded called with the entry when the calling thread ends (a
// second call for the same thread replaces the entry).
void watchThreadExit(DebugVariables* entry);
// Removes the hook (at shutdown, as the list is emptied), so that no thread
// ending after the plug-in is gone calls into it; the next watch makes it
// again.
void stopWatchingThreadExits();
// The portable part: frees the entry of a thread that has ended.
void threadEnded(DebugVariables* entry);

// The calling thread's identity, never 0.
std::uint64_t currentThreadIdentity();
StringLineEndingType lineEnding();
// Sends one text to the system log under the sender's name (macOS); the
// Windows form sends nothing.
void sendToSystemLog(const ucstring& sender, const std::string& text);
// The descriptions of up to 128 frames of the current stack; empty when they
// cannot be had (always, in the Windows form).
std::vector<std::string> callStackFrames();
// How the remembered folder is written.
MoxFileRefPathStyle folderStyle();
// What tells the file at the native path from any other (and from itself
// with other permissions), while it stays there; empty when it is missing,
// and always in the Windows form, whose files open for writing share nothing
// and so are never kept open between lines.
std::string fileIdentity(const ucstring& nativePath);
// The name of the named mutex (Windows form) for the application name.
std::string lockName(const ucstring& applicationName);

}  // namespace debuglogform
