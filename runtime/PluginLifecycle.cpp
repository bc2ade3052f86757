#include "PluginLifecycle.h"
#include "PluginSeams.h"

#include <memory>
#include <mutex>
#include <string>

#include "FMPScript.h"
#include "HostConstants.h"
#include "MoxDebug.h"
#include "PluginConfig.h"
#include "PluginThread.h"
#include "PluginVariables.h"
#include "SQLQueue.h"
#include "fmx/fmx.h"

namespace {

constexpr char kSourceFile[] = "Plugin_Main";
// pluginInit's answer when the plug-in thread does not run.
constexpr std::int16_t kNoPluginThread = -2;

// Runs one step of a teardown; a failure is logged and the teardown goes on.
template <class Step>
void teardownStep(const std::unique_ptr<FunctionDebug>& scope, unsigned int line, const char* what, Step&& step)
{
    try {
        step();
    } catch (...) {
        try {
            logLine(scope, line, std::string(what) + " failed; going on.");
        } catch (...) {
        }
    }
}

std::mutex gRegistrarMutex;

PluginRegistrar& lentRegistrar()
{
    static PluginRegistrar* registrar = new PluginRegistrar;
    return *registrar;
}

std::int16_t registerFunctions()
{
    const PluginRegistrar registrar = pluginRegistrar();
    return registrar.registerFunctions ? registrar.registerFunctions() : 0;
}

void unregisterFunctions()
{
    const PluginRegistrar registrar = pluginRegistrar();
    if (registrar.unregisterFunctions)
        registrar.unregisterFunctions();
}

}  // namespace

void setPluginRegistrar(PluginRegistrar inRegistrar)
{
    std::lock_guard<std::mutex> guard(gRegistrarMutex);
    lentRegistrar() = std::move(inRegistrar);
}

PluginRegistrar pluginRegistrar()
{
    std::lock_guard<std::mutex> guard(gRegistrarMutex);
    return lentRegistrar();
}

std::int16_t pluginInit(std::int16_t fmAPIVersion, std::uint8_t fmProduct, const ucstring& fmVersionStr)
{
    const auto scope = functionDebugScope(kSourceFile, __LINE__, "pluginInit");
    pluginConfigOpenToUsers();
    const bool threadRuns = startupPluginThread(fmAPIVersion, fmProduct, fmVersionStr);
    pluginBindHostFunctions();

    std::int16_t result = kNoPluginThread;
    if (threadRuns) {
        try {
            result = registerFunctions();
        } catch (...) {
            result = -1;
        }
    } else {
        // Without the thread there is no store: every function would only
        // answer that it cannot find its state.
        logLine(scope, __LINE__, "The Plugin Thread is not running; the functions are not registered.");
    }
    if (result != 0) {
        // The host answers a refusal by unloading the library: nothing of
        // this start may be left behind, neither functions nor the thread.
        logLine(scope, __LINE__, "Start-up failed; removing the functions and stopping the Plugin Thread.");
        teardownStep(scope, __LINE__, "pluginUnregisterFunctions", [] { unregisterFunctions(); });
        teardownStep(scope, __LINE__, "shutdownPluginThread", [] { shutdownPluginThread(); });
        pluginReleaseHostFunctions();
    }
    return result;
}

void pluginShutdown()
{
    const auto scope = functionDebugScope(kSourceFile, __LINE__, "pluginShutdown");
    // Closed first: a call that comes from here on answers at once, and a
    // re-registration that Configure still has to do is dropped rather than
    // run after the removal.
    pluginConfigCloseToUsers();
    teardownStep(scope, __LINE__, "pluginUnregisterFunctions", [] { unregisterFunctions(); });
    // The calls already running finish before anything is torn down; one that
    // is still running after the lock's own time-out keeps what it holds.
    if (!pluginConfigWaitForUsers(pluginConfigLockWait()))
        logLine(scope, __LINE__, "A call is still running; what it uses is left allocated.");
    teardownStep(scope, __LINE__, "pluginVariablesReset", [] { pluginVariablesReset(); });
    teardownStep(scope, __LINE__, "shutdownPluginThread", [] { shutdownPluginThread(); });
    pluginReleaseHostFunctions();
}

void pluginFMIdle(std::uint8_t idleLevel, std::uint64_t sessionID)
{
    fmx::ExprEnvAutoPtr environment;
    if (idleLevel >= fmx::kIdleUnsafe)
        return;
    const PluginConfigUse use;
    if (!use.entered())
        return;
    processFMPScripts(true, ScriptPriorityNormal, 0);
    FMX_ExternCallStruct* call = gFMX_ExternCallPtr.load();
    if (call == nullptr || call->cCurrentEnv == nullptr)
        return;
    if (call->cCurrentEnv(environment.get()) == 0)
        sqlProcessQueue(*environment);
}

void pluginFMSessionShutdown(std::uint64_t sessionID)
{
    const PluginConfigUse use;
    if (use.entered())
        pluginVariablesCleanup(sessionID);
}

void pluginFMFileShutdown(std::uint64_t sessionID, std::uint64_t fileID) {}

ucstring pluginAppPrefs(const ucstring& showTab)
{
    const auto scope = functionDebugScope(kSourceFile, __LINE__, "pluginAppPrefs");
    return ucstringFromUTF8CStr("Cannot show Configuration Dialog: no GUI.");
}
