/*
 * Answers system queries from a table of replaced answers first, then from one built-in system
 * version; other selectors are reported as undefined. Lookups, replacements and the reset share
 * one mutex, while the Core Foundation version number is a plain variable outside it.
 */
#include "standin/apple/Gestalt.h"

#include <map>
#include <mutex>
#include <utility>

namespace {

// The version a current Mac reports through this query, which stopped at 10.9.9.
constexpr SInt32 kStandardSystemVersion = 0x1099;

std::mutex gAnswersMutex;
std::map<OSType, std::pair<OSErr, SInt32>>& answers()
{
    // Built on first use. Callers hold gAnswersMutex while they use the returned reference.
    static std::map<OSType, std::pair<OSErr, SInt32>> table;
    return table;
}

}  // namespace

extern "C" {

double kCFCoreFoundationVersionNumber = 1953.1;

OSErr Gestalt(OSType selector, SInt32* response)
{
    std::lock_guard<std::mutex> lock(gAnswersMutex);
    auto it = answers().find(selector);
    if (it != answers().end()) {
        // With a replaced error the caller's response is left untouched.
        if (it->second.first == noErr && response != nullptr)
            *response = it->second.second;
        return it->second.first;
    }
    if (selector == gestaltSystemVersion) {
        if (response != nullptr)
            *response = kStandardSystemVersion;
        return noErr;
    }
    return gestaltUndefSelectorErr;
}

}  // extern "C"

void GestaltStandinSetAnswer(OSType selector, OSErr error, SInt32 response)
{
    std::lock_guard<std::mutex> lock(gAnswersMutex);
    answers()[selector] = {error, response};
}

void GestaltStandinReset()
{
    std::lock_guard<std::mutex> lock(gAnswersMutex);
    // Does not put back kCFCoreFoundationVersionNumber if a test changed it.
    answers().clear();
}
