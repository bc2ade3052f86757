/*
 * Carries log messages to syslog, or to a test sink while one is set. asl_open makes a client
 * holding the sender, facility and options that asl_log reads for each message, until asl_close
 * frees it. asl_log formats the text first, then takes the process-wide mutex that guards the sink
 * and delivers the message.
 */
#include "standin/apple/SystemLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <new>
#include <vector>

#include <syslog.h>

struct __aslclient {
    std::string sender;
    std::string facility;
    std::uint32_t options = 0;
};

namespace {

std::mutex gMutex;
standin::SystemLogSink gSink;

// Clamps the level to 0 through 7, so -1 becomes LOG_EMERG and 9 becomes LOG_DEBUG; a larger value
// would reach the facility bits of syslog's priority.
int syslogPriority(int level)
{
    // ASL and syslog number their levels alike.
    if (level < LOG_EMERG)
        return LOG_EMERG;
    return level > LOG_DEBUG ? LOG_DEBUG : level;
}

}  // namespace

namespace standin {

void setSystemLogSinkForTesting(SystemLogSink sink)
{
    std::lock_guard<std::mutex> guard(gMutex);
    gSink = std::move(sink);
}

}  // namespace standin

extern "C" {

aslclient asl_open(const char* ident, const char* facility, std::uint32_t opts)
{
    auto* client = new (std::nothrow) __aslclient;
    if (client == nullptr)
        return nullptr;
    // Copying the strings can throw, and no exception may leave the C interface.
    try {
        client->sender = ident ? ident : "";
        client->facility = facility ? facility : "";
    } catch (...) {
        delete client;
        return nullptr;
    }
    client->options = opts;
    return client;
}

int asl_log(aslclient asl, aslmsg, int level, const char* format, ...)
{
    if (asl == nullptr || format == nullptr)
        return -1;
    std::string text;
    try {
        va_list args;
        va_start(args, format);
        // Measuring uses up its argument list, so it works on a copy and args stays fresh for the
        // real pass.
        va_list measure;
        va_copy(measure, args);
        const int needed = std::vsnprintf(nullptr, 0, format, measure);
        va_end(measure);
        if (needed < 0) {
            va_end(args);
            return -1;
        }
        // The extra place takes the terminating null: "abc" needs 3 and gets 4, and text then
        // keeps 3.
        std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        text.assign(buffer.data(), static_cast<std::size_t>(needed));

        // Held through delivery, which keeps one message's openlog, syslog and closelog together.
        // A sink must therefore not log or replace the sink itself.
        std::lock_guard<std::mutex> guard(gMutex);
        if (gSink) {
            gSink(asl->sender, asl->facility, level, text);
            return 0;
        }
        // syslog keeps one identity per process, so each message sets its own.
        openlog(asl->sender.c_str(), LOG_PID | ((asl->options & ASL_OPT_STDERR) ? LOG_PERROR : 0), LOG_USER);
        syslog(syslogPriority(level), "[%s] %s", asl->facility.c_str(), text.c_str());
        closelog();
        return 0;
    } catch (...) {
        return -1;
    }
}

void asl_close(aslclient asl)
{
    delete asl;
}

}  // extern "C"
