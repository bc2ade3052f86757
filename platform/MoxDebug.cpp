#include "MoxDebug.h"

#include "MoxDebugLog.h"
#include "MoxSeams.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "fmx/fmx.h"

namespace {

// Read by every thread without a lock, so each is an atomic.
std::atomic<int> gDebugMode{DebugModeTypeOff};
std::atomic<bool> gExtraDebugInfo{false};
std::atomic<bool> gUseSystemLog{false};
// The debug log's files unless a test puts another writer in. Made on first
// use and never destroyed: threads may log while the process ends.
MoxSeam<void(const std::string&, unsigned int, const std::string&, std::int8_t)>& writerSeam()
{
    static auto* seam = new MoxSeam<void(const std::string&, unsigned int, const std::string&, std::int8_t)>;
    return *seam;
}

const char kIndentMarker[] = "<<INDENT>>";

std::string withoutNULs(std::string message)
{
    std::replace(message.begin(), message.end(), '\0', '.');
    return message;
}

// A host object its owner could not give back. The owners go away in
// destructors and never raise the host's refusal, so it is only logged here.
void logRefusedHostDelete(const char* deleteCall, fmx::int32 code) noexcept
{
    if (debugMode() == DebugModeTypeOff)
        return;
    try {
        debugOutput("Plugin_Main", __LINE__,
                    std::string("Could not release a host object: ") + deleteCall + " reported error " +
                        std::to_string(code),
                    0);
    } catch (...) {
    }
}

// Installed as soon as the log exists, before any host object is made.
[[maybe_unused]] const fmx::HostDeleteFailureReport gPreviousDeleteReport =
    fmx::setHostDeleteFailureReport(&logRefusedHostDelete);

}  // namespace

DebugModeType debugMode()
{
    return static_cast<DebugModeType>(gDebugMode.load(std::memory_order_relaxed));
}

bool extraDebugInfo()
{
    return gExtraDebugInfo.load(std::memory_order_relaxed);
}

bool useSystemLog()
{
    return gUseSystemLog.load(std::memory_order_relaxed);
}

void storeDebugMode(DebugModeType newMode)
{
    gDebugMode.store(newMode);
}

void storeExtraDebugInfo(bool newValue)
{
    gExtraDebugInfo.store(newValue);
}

void storeUseSystemLog(bool newValue)
{
    gUseSystemLog.store(newValue);
}

DebugLineWriter setDebugLineWriter(DebugLineWriter writer)
{
    return writerSeam().exchange(std::move(writer));
}

// Logging never lets an exception out: these are called from last-resort
// handlers too. A line that cannot be composed is dropped.
void debugOutput(const std::string& fileName, unsigned int lineNumber, const std::string& message,
                 std::int8_t indentChange)
{
    if (debugMode() == DebugModeTypeOff)
        return;
    const std::int8_t change = indentChange > 0 ? 1 : (indentChange < 0 ? -1 : 0);
    try {
        if (const DebugLineWriter writer = writerSeam().current())
            writer(fileName, lineNumber, message, change);
        else
            debugLogWriteLine(fileName, lineNumber, message, change);
    } catch (...) {
    }
}

void debugOutput(const std::string& fileName, unsigned int lineNumber, const ucstring& message,
                 std::int8_t indentChange)
{
    if (debugMode() == DebugModeTypeOff)
        return;
    try {
        debugOutput(fileName, lineNumber, ucstringToUTF8String(message), indentChange);
    } catch (...) {
    }
}

FunctionDebug::FunctionDebug(const std::string& fileName, unsigned int lineNumber, const std::string& functionName)
    : _fileName(fileName), _functionName(functionName)
{
    try {
        if (debugMode() != DebugModeTypeOff)
            debugOutput(_fileName, lineNumber, _functionName + ":" + kIndentMarker + "==>>", 1);
    } catch (...) {
    }
}

FunctionDebug::~FunctionDebug()
{
    // A destructor must not throw; a line that cannot be composed is dropped.
    try {
        if (debugMode() != DebugModeTypeOff)
            debugOutput(_fileName, 0, _functionName + ": " + kIndentMarker + "<<==", -1);
    } catch (...) {
    }
}

std::string& FunctionDebug::mutableFileName()
{
    return _fileName;
}

const std::string& FunctionDebug::fileName() const
{
    return _fileName;
}

std::string& FunctionDebug::mutableFunctionName()
{
    return _functionName;
}

const std::string& FunctionDebug::functionName() const
{
    return _functionName;
}

void FunctionDebug::output(unsigned int lineNumber, const std::string& message) const
{
    if (debugMode() == DebugModeTypeOff)
        return;
    try {
        debugOutput(_fileName, lineNumber, _functionName + ": " + kIndentMarker + withoutNULs(message), 0);
    } catch (...) {
    }
}

void FunctionDebug::output(unsigned int lineNumber, const ucstring& message) const
{
    if (debugMode() == DebugModeTypeOff)
        return;
    try {
        ucstring cleaned = message;
        std::replace(cleaned.begin(), cleaned.end(), static_cast<unichar>(0), static_cast<unichar>('.'));
        output(lineNumber, ucstringToUTF8String(cleaned));
    } catch (...) {
    }
}

std::unique_ptr<FunctionDebug> functionDebugScope(const std::string& fileName, unsigned int lineNumber,
                                                  const std::string& functionName) noexcept
{
    if (debugMode() == DebugModeTypeOff)
        return nullptr;
    try {
        return std::make_unique<FunctionDebug>(fileName, lineNumber, functionName);
    } catch (...) {
        return nullptr;
    }
}

void logLine(const FunctionDebug* scope, unsigned int line, const std::string& message)
{
    if (scope != nullptr)
        scope->output(line, message);
}

void logLine(const FunctionDebug* scope, unsigned int line, const ucstring& message)
{
    if (scope != nullptr)
        scope->output(line, message);
}

void logLine(const std::unique_ptr<FunctionDebug>& scope, unsigned int line, const std::string& message)
{
    logLine(scope.get(), line, message);
}

void logLine(const std::unique_ptr<FunctionDebug>& scope, unsigned int line, const ucstring& message)
{
    logLine(scope.get(), line, message);
}

void logLine(const char* fileName, unsigned int line, const std::string& message)
{
    debugOutput(fileName, line, message, 0);
}

void logLine(const char* fileName, unsigned int line, const ucstring& message)
{
    debugOutput(fileName, line, message, 0);
}
