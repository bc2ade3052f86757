/*
 * Passes the host messages it knows to the lifecycle and glue functions and, for initialisation,
 * writes the answer back into the call block. The block's pointer is stored first, because code
 * further in, such as the front database lookup, reaches the host through it. Start-up checks the
 * host, lends the registry and then runs pluginInit; shutdown runs pluginShutdown and then takes
 * the log down, unless a call is still in progress. Exceptions end at the entry point, so none
 * crosses into the host.
 */
#include "PluginMain.h"
#include "PluginSeams.h"

#include <cstring>
#include <memory>
#include <string>

#include "HostConstants.h"
#include "MoxDebug.h"
#include "MoxDebugLog.h"
#include "PluginConfig.h"
#include "PluginLifecycle.h"
#include "PluginRegistration.h"  // the registry, lent to the lifecycle at start-up
#include "fmx/fmx.h"
#include "text/StrCat.h"
#include "text/StringUtils.h"

namespace {

constexpr char kSourceFile[] = "Plugin_Main";

// 0-terminated 16-bit text from the host; a null pointer gives the empty text.
ucstring hostCString(const unichar* text)
{
    if (text == nullptr)
        return ucstring();
    // The text carries no length, so it must end in a 0 unit; the count leaves that unit out.
    std::size_t length = 0;
    while (text[length] != 0)
        ++length;
    return ucstring(text, length);
}

}  // namespace

ucstring glueStringForID(std::int16_t fmAPIVersion, std::uint8_t stringID)
{
    switch (stringID) {
    case fmx::kStrName: return ucstringFromUTF8CStr("Mox Sorvane");
    case fmx::kStrAppConfig:
        return ucstringFromUTF8CStr("Mox Sorvane 2.1.0 (Mox Core Version 5.4.4.1) - A Plug-in for FileMaker Pro that "
                                    "lets you work with your data through calculations.");
    // The host's interface version picks between two strings that differ in their tenth character
    // alone.
    case fmx::kStrOptions: return ucstringFromUTF8CStr(fmAPIVersion >= 56 ? "Tvlx1nnYYYn" : "Tvlx1nnYYnn");
    default: return ucstring();
    }
}

fmx::fmxptrtype glueInit(std::int16_t fmAPIVersion, std::uint8_t fmProduct, const unichar* fmVersionStr)
{
    const auto scope = functionDebugScope(kSourceFile, __LINE__, "glueInit");
    fmx::fmxptrtype answer = kGlueRefused;
    // The unsigned 16-bit value tests both ends at once: 50 gives 0 and 255 gives 205, which pass,
    // while 256 gives 206 and 49 wraps to 65535, which do not.
    if (static_cast<std::uint16_t>(fmAPIVersion - 50) >= 206) {
        logLine(scope, __LINE__, "Cannot load: Wrong API version.");
        answer = kGlueWrongAPIVersion;
    } else if (fmProduct <= fmx::kAppRuntime) {
        logLine(scope, __LINE__,
                "Cannot load: Wrong FM Application. (Server-side plug-in attempting to be loaded on client.)");
        answer = kGlueRefused;
    } else {
        logLine(scope, __LINE__, "Plugin Init");
        // Has to come before pluginInit, which registers the catalogue through what was lent last.
        setPluginRegistrar({&pluginRegisterFunctions, &pluginUnregisterFunctions, &pluginReregisterFunctions});
        // An answer other than 0 becomes -2 here, so the registration's own error code does not
        // reach the host.
        answer = pluginInit(fmAPIVersion, fmProduct, hostCString(fmVersionStr)) == 0 ? kGlueAccepted : kGlueRefused;
    }
    logLine(scope, __LINE__, stringFromInteger(answer));
    return answer;
}

void glueShutdown()
{
    const auto scope = functionDebugScope(kSourceFile, __LINE__, "glueShutdown");
    logLine(scope, __LINE__, "Plugin Shutdown");
    pluginShutdown();
    // A call that outlived shutdown's wait may still write to the log.
    if (pluginConfigInUse())
        return;
    cleanupDebugVarsCache();
    destroyDebugLock();
    // The scope's exit line comes after the lock is gone and is dropped.
}

void glueAppPrefs()
{
    pluginAppPrefs(ucstring());
}

void glueGetString(std::int16_t fmAPIVersion, std::uint8_t stringID, std::uint32_t languageID, std::uint32_t bufferSize,
                   unichar* buffer)
{
    const auto scope = functionDebugScope(kSourceFile, __LINE__, "glueGetString");
    switch (stringID) {
    case fmx::kStrName: logLine(scope, __LINE__, "Name String"); break;
    case fmx::kStrAppConfig: logLine(scope, __LINE__, "App Config String"); break;
    case fmx::kStrOptions: logLine(scope, __LINE__, "Options String"); break;
    default: logLine(scope, __LINE__, "Unknown ID: " + stringFromInteger(stringID)); break;
    }
    ucstring text = glueStringForID(fmAPIVersion, stringID);
    // The buffer's size bounds the copy. The 11-unit name fills a buffer of 11 with no closing 0;
    // in a buffer of 12 the 0 goes to index 11.
    if (text.size() > bufferSize)
        text.resize(bufferSize);
    if (text.empty() || buffer == nullptr)
        return;
    fmx::TextAutoPtr hostText;
    hostText->AssignUnicodeWithLength(reinterpret_cast<const fmx::unichar16*>(text.data()),
                                      static_cast<fmx::uint32>(text.size()));
    hostText->GetUnicode(reinterpret_cast<fmx::unichar16*>(buffer), 0, hostText->GetSize());
    // The host reads up to a 0 when the text is shorter than its buffer.
    if (text.size() < bufferSize)
        buffer[text.size()] = 0;
}

extern "C" FMX_PLUGIN_EXPORT void FMExternCallProc(FMX_ExternCallPtr pb)
{
    if (pb == nullptr)
        return;
    gFMX_ExternCallPtr.store(pb);
    switch (pb->whichCall) {
    case fmx::kFMXT_Init:
        // A throw becomes -2, so the host sees a refused start and not whatever the field held
        // before.
        try {
            pb->result = glueInit(pb->extnVersion, pb->parm1, reinterpret_cast<const unichar*>(pb->parm2));
        } catch (...) {
            pb->result = kGlueRefused;
        }
        break;
    case fmx::kFMXT_Idle: try { pluginFMIdle(pb->parm1, static_cast<std::uint64_t>(pb->parm2));
        } catch (...) {
        }
        break;
    case fmx::kFMXT_Shutdown: try { glueShutdown();
        } catch (...) {
        }
        break;
    case fmx::kFMXT_DoAppPreferences: try { glueAppPrefs();
        } catch (...) {
        }
        break;
    case fmx::kFMXT_GetString:
        try {
            // On entry the result field holds the address of the host's buffer and parm3 its size
            // in 16-bit units; the field itself is not changed.
            glueGetString(pb->extnVersion, pb->parm1, 0, static_cast<std::uint32_t>(pb->parm3),
                          reinterpret_cast<unichar*>(pb->result));
        } catch (...) {
        }
        break;
    case fmx::kFMXT_SessionShutdown: try { pluginFMSessionShutdown(static_cast<std::uint64_t>(pb->parm2));
        } catch (...) {
        }
        break;
    case fmx::kFMXT_FileShutdown:
        try {
            pluginFMFileShutdown(static_cast<std::uint64_t>(pb->parm2), static_cast<std::uint64_t>(pb->parm3));
        } catch (...) {
        }
        break;
    default: break;
    }
}
