// The Apple System Log calls of the macOS form's debug log, carried out over
// syslog: one client per asl_open, its sender and facility, and the option
// that also writes each message to standard error.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

extern "C" {

typedef struct __aslclient* aslclient;
typedef struct __aslmsg* aslmsg;

enum { ASL_OPT_STDERR = 0x00000001 };
enum { ASL_LEVEL_EMERG = 0, ASL_LEVEL_ERR = 3, ASL_LEVEL_NOTICE = 5, ASL_LEVEL_DEBUG = 7 };

// Null when the client cannot be made.
aslclient asl_open(const char* ident, const char* facility, std::uint32_t opts);
// Answers 0 when the message was sent, -1 otherwise.
int asl_log(aslclient asl, aslmsg msg, int level, const char* format, ...) __attribute__((format(printf, 4, 5)));
void asl_close(aslclient asl);

}  // extern "C"

namespace standin {

// Tests take the messages instead of the system log and standard error. An
// empty function restores the system log.
using SystemLogSink =
    std::function<void(const std::string& sender, const std::string& facility, int level, const std::string& text)>;
void setSystemLogSinkForTesting(SystemLogSink sink);

}  // namespace standin
