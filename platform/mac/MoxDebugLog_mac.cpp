// The macOS form of the debug log: POSIX thread identities, CR line ends,
// the Apple System Log and call-stack capture.
#include "MoxDebugLogForm.h"

#include "standin/apple/SystemLog.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <execinfo.h>
#include <pthread.h>
#include <sys/stat.h>

namespace debuglogform {

namespace {

// Guards the key and its flag as a pair; gExitKey holds a usable key only while gExitKeyMade is
// true.
std::mutex gExitKeyMutex;
pthread_key_t gExitKey;
bool gExitKeyMade = false;

// POSIX calls this on the ending thread, and only if that thread's value for the key is not null.
void exitKeyDestructor(void* entry)
{
    threadEnded(static_cast<DebugVariables*>(entry));
}

}  // namespace

void watchThreadExit(DebugVariables* entry)
{
    std::lock_guard<std::mutex> guard(gExitKeyMutex);
    // A failed creation leaves the flag false, so the next call tries again; until then the
    // calling thread's end goes unnoticed.
    if (!gExitKeyMade)
        gExitKeyMade = pthread_key_create(&gExitKey, &exitKeyDestructor) == 0;
    if (gExitKeyMade)
        pthread_setspecific(gExitKey, entry);
}

void stopWatchingThreadExits()
{
    std::lock_guard<std::mutex> guard(gExitKeyMutex);
    // Deleting a key runs no destructors, so threads still alive here end without reaching
    // threadEnded. Clearing the flag lets a later watchThreadExit make a new key.
    if (gExitKeyMade)
        pthread_key_delete(gExitKey);
    gExitKeyMade = false;
}

std::uint64_t currentThreadIdentity()
{
    const pthread_t self = pthread_self();
    std::uint64_t identity = 0;
    // pthread_t is opaque, so its bytes are copied, bounded by the smaller size; any bytes left
    // over stay zero.
    std::memcpy(&identity, &self, sizeof self < sizeof identity ? sizeof self : sizeof identity);
    return identity;
}

StringLineEndingType lineEnding()
{
    return StringLineEndingTypeCR;
}

void sendToSystemLog(const ucstring& sender, const std::string& text)
{
    // The sender is taken unit by unit as bytes, as the system log is given it.
    std::string senderBytes;
    senderBytes.reserve(sender.size());
    for (unichar u : sender)
        senderBytes.push_back(static_cast<char>(u & 0xFF));
    aslclient client = asl_open(senderBytes.c_str(), "DebugLog", ASL_OPT_STDERR);
    if (client == nullptr)
        return;
    // The text goes in as an argument, so a percent sign in it is not read as a format.
    asl_log(client, nullptr, ASL_LEVEL_NOTICE, "%s", text.c_str());
    asl_close(client);
}

std::vector<std::string> callStackFrames()
{
    void* frames[128];
    const int count = backtrace(frames, 128);
    if (count <= 0)
        return {};
    char** descriptions = backtrace_symbols(frames, count);
    if (descriptions == nullptr)
        return {};
    std::vector<std::string> out;
    // backtrace_symbols returns one allocated block holding the strings too, so a single free
    // releases it, also when push_back throws.
    try {
        for (int i = 0; i < count; ++i)
            out.push_back(descriptions[i] ? descriptions[i] : "");
    } catch (...) {
        std::free(descriptions);
        throw;
    }
    std::free(descriptions);
    return out;
}

MoxFileRefPathStyle folderStyle()
{
    return MoxFileRefPathStylePOSIX;
}

std::string fileIdentity(const ucstring& nativePath)
{
    const std::string path = ucstringToUTF8String(nativePath);
    struct stat st;
    // An embedded NUL would make stat look at a shorter path. stat follows links, so a link yields
    // its target's identity.
    if (path.empty() || path.find('\0') != std::string::npos || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::string();
    // Mode and owner count as well: device 5, inode 812, mode 0100644 and user 501 give
    // "5:812:33188:501", and a chmod alone changes the result.
    return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(st.st_ino)) + ":" +
           std::to_string(static_cast<unsigned long long>(st.st_mode)) + ":" +
           std::to_string(static_cast<unsigned long long>(st.st_uid));
}

std::string lockName(const ucstring&)
{
    // A process-local recursive mutex has no name.
    return std::string();
}

}  // namespace debuglogform
