// The calling side of the debug log: the three process-wide settings, the
// single-line call debugOutput and the scope logger FunctionDebug. While debug
// mode is off nothing is written and callers compose no text; the writer
// behind the calls is the debug log (MoxDebugLog.h), which tests may replace
// through setDebugLineWriter (MoxSeams.h). None of these calls lets an exception out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ucstring.h"

enum DebugModeType : int { DebugModeTypeOff = 0, DebugModeTypeOn = 1 };

DebugModeType debugMode();
bool extraDebugInfo();  // time stamps with milliseconds
bool useSystemLog();    // macOS: copy every line to the system log

// Plain stores of the settings, for the debug log's setters (which write their
// own confirmation lines around them).
void storeDebugMode(DebugModeType newMode);
void storeExtraDebugInfo(bool newValue);
void storeUseSystemLog(bool newValue);

// One line; returns at once while debug mode is off. Any indent change above 0
// counts as +1, any below 0 as -1. The message is UTF-8.
void debugOutput(const std::string& fileName, unsigned int lineNumber, const std::string& message,
                 std::int8_t indentChange);
void debugOutput(const std::string& fileName, unsigned int lineNumber, const ucstring& message,
                 std::int8_t indentChange);

// Scope logger: an entry line when made, an exit line when destroyed, and the
// scope's messages between them, one level deeper.
class FunctionDebug {
public:
    FunctionDebug(const std::string& fileName, unsigned int lineNumber, const std::string& functionName);
    FunctionDebug(const FunctionDebug&) = delete;
    FunctionDebug& operator=(const FunctionDebug&) = delete;

    virtual std::string& mutableFileName();
    virtual const std::string& fileName() const;
    virtual std::string& mutableFunctionName();
    virtual const std::string& functionName() const;
    virtual ~FunctionDebug();

    // A NUL in the message is written as ".".
    void output(unsigned int lineNumber, const std::string& message) const;
    void output(unsigned int lineNumber, const ucstring& message) const;

private:
    std::string _fileName;
    std::string _functionName;
};

// The callers' convention in one place: a scope only while debug mode is on,
// made on the heap; a scope that cannot be made leaves the caller without one.
std::unique_ptr<FunctionDebug> functionDebugScope(const std::string& fileName, unsigned int lineNumber,
                                                  const std::string& functionName) noexcept;

// The one logging helper: a line inside the scope when there is one, nothing
// otherwise; or, given a file name, a line outside any scope.
void logLine(const FunctionDebug* scope, unsigned int line, const std::string& message);
void logLine(const FunctionDebug* scope, unsigned int line, const ucstring& message);
void logLine(const std::unique_ptr<FunctionDebug>& scope, unsigned int line, const std::string& message);
void logLine(const std::unique_ptr<FunctionDebug>& scope, unsigned int line, const ucstring& message);
void logLine(const char* fileName, unsigned int line, const std::string& message);
void logLine(const char* fileName, unsigned int line, const ucstring& message);
