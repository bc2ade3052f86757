// Failure injection: makes chosen calls of an FM_ function report an error
// code, so that tests can drive every host call of the plug-in into its error
// path, and runs a test's hook inside a chosen call. Unarmed, unhooked and
// unrecorded, a call costs one atomic load. The record of calls tells a
// test which FM_ functions a piece of work calls, and how often, so that it
// can make each of those calls fail in turn.
#include "HostObjects.h"
#include "FailureInjection.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace moxhost::failure {

std::atomic<bool> gActive{false};

namespace {

struct Arm {
    std::string function;
    int nth = 1;  // the call that fails first (1-based, from arming)
    int code = 2;
    int times = 1;  // how many calls fail from there on
    int seen = 0;
};

std::mutex gMutex;
std::vector<Arm> gArms;
std::atomic<bool> gArmed{false};
std::vector<std::string> gCalls;
std::atomic<bool> gRecording{false};
std::vector<std::pair<std::string, std::function<void()>>> gHooks;
std::atomic<bool> gHooked{false};

// Called under gMutex after any of the three changes.
void updateActive()
{
    gActive.store(gArmed.load() || gRecording.load() || gHooked.load(), std::memory_order_release);
}

void runHook(const char* function)
{
    std::function<void()> action;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        for (const auto& h : gHooks)
            if (h.first == function)
                action = h.second;
    }
    // Outside the lock: the hook may call into the host itself.
    if (action)
        action();
}

}  // namespace

void arm(const std::string& function, int nth, int code, int times)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gArms.push_back(Arm{function, nth < 1 ? 1 : nth, code, times < 1 ? 1 : times, 0});
    gArmed.store(true);
    updateActive();
}

void clear()
{
    std::lock_guard<std::mutex> lock(gMutex);
    gArms.clear();
    gArmed.store(false);
    gHooks.clear();
    gHooked.store(false);
    updateActive();
}

void hook(const std::string& function, std::function<void()> action)
{
    std::lock_guard<std::mutex> lock(gMutex);
    for (auto it = gHooks.begin(); it != gHooks.end(); ++it)
        if (it->first == function) {
            gHooks.erase(it);
            break;
        }
    if (action)
        gHooks.emplace_back(function, std::move(action));
    gHooked.store(!gHooks.empty());
    updateActive();
}

void startCallRecord()
{
    std::lock_guard<std::mutex> lock(gMutex);
    gCalls.clear();
    gRecording.store(true);
    updateActive();
}

std::vector<std::string> stopCallRecord()
{
    std::lock_guard<std::mutex> lock(gMutex);
    gRecording.store(false);
    updateActive();
    return std::move(gCalls);
}

int32_t check(const char* function)
{
    if (gHooked.load(std::memory_order_acquire))
        runHook(function);
    if (!gArmed.load(std::memory_order_relaxed) && !gRecording.load(std::memory_order_relaxed))
        return 0;
    std::lock_guard<std::mutex> lock(gMutex);
    if (gRecording.load(std::memory_order_relaxed))
        gCalls.emplace_back(function);
    int32_t answer = 0;
    for (auto& a : gArms) {
        if (a.function != function)
            continue;
        ++a.seen;
        if (answer == 0 && a.seen >= a.nth && a.seen < a.nth + a.times)
            answer = a.code;
    }
    return answer;
}

}  // namespace moxhost::failure
