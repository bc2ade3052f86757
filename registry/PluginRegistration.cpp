/*
 * Hands the function catalogue to the host and takes it back again, one host call per row.
 * Registration settles the help preference first, then composes each row's texts with
 * registrationTexts, copies them into host text objects and stops at the first nonzero answer. The
 * public register, unregister and re-register functions take the registration mutex and leave the
 * work to registerCatalogue and unregisterCatalogue, which expect it to be held. That split lets a
 * re-registration run both halves under one hold.
 */
#include "PluginRegistration.h"

#include <memory>
#include <mutex>
#include <string>

#include "FunctionCatalogue.h"
#include "HostConstants.h"
#include "MoxDebug.h"
#include "PluginConfig.h"
#include "PluginPrefs.h"
#include "fmx/fmx.h"
#include "text/StrCat.h"
#include "text/StringUtils.h"
#include "text/ucstring.h"

namespace {

constexpr char kSourceFile[] = "Plugin_Main";

// The catalogue's texts carry CR between lines; the Windows form registers
// CR LF instead.
ucstring withLineBreaks(const char* utf8)
{
    ucstring text = ucstringFromUTF8CStr(utf8);
    const ucstring lineBreak = ucstringFromUTF8CStr(registrationLineBreak());
    // A break of one character is the CR the texts already carry, so there is nothing to replace.
    // With CR LF the size is 2 and "a\rb" becomes "a\r\nb"; the catalogue must therefore keep to
    // bare CR, since an LF already behind it would be doubled.
    if (lineBreak.size() != 1)
        stringReplaceAllInPlace(&text, ucstringFromUTF8CStr("\r"), lineBreak, false);
    return text;
}

void assignText(fmx::Text& target, const ucstring& value)
{
    // The cast relies on ucstring holding 16-bit units like the host's; the length counts those
    // units, not bytes.
    target.AssignUnicodeWithLength(reinterpret_cast<const fmx::unichar16*>(value.data()),
                                   static_cast<fmx::uint32>(value.size()));
}

// AddHelp from the preferences; on whenever they cannot be read.
bool readAddHelp(const std::unique_ptr<FunctionDebug>& scope)
{
    const ucstring lockError = lockPluginConfigLock(pluginConfigLockWait());
    // Nothing was locked on this path, so it returns without an unlock.
    if (!lockError.empty()) {
        logLine(scope, __LINE__, "Error getting Plugin Config Lock: " + ucstringToUTF8String(lockError));
        return true;
    }
    bool addHelp = true;
    // The lock is released by hand, so an exception from the lookup, the preference or the logging
    // has to pass through the catch block or the lock would stay taken.
    try {
        MoxVariableArray::const_iterator prefsVar;
        const ucstring varError = getPluginConfigVar(ucstringFromUTF8CStr("PluginPrefs"), &prefsVar);
        if (!varError.empty()) {
            logLine(scope, __LINE__, "Error getting Plugin Prefs Config Var: " + ucstringToUTF8String(varError));
        } else if (prefsVar->pointerValue() == nullptr) {
            logLine(scope, __LINE__, "PluginPrefs Config Var is NULL.");
        } else {
            const auto* prefs = static_cast<const PluginPrefs*>(prefsVar->pointerValue());
            addHelp = prefs->booleanPref(ucstringFromUTF8CStr("AddHelp"), true);
            if (addHelp)
                logLine(scope, __LINE__, "Adding Help to Functions.");
        }
    } catch (...) {
        unlockPluginConfigLock();
        throw;
    }
    unlockPluginConfigLock();
    return addHelp;
}

// Registration and removal of the catalogue, one at a time: a
// re-registration must not interleave with another or with the removal at
// shutdown. Held across the host's calls; never taken while holding the
// configuration lock. Never destroyed at exit.
std::mutex& registrationMutex()
{
    // A static local is initialised once even when two threads arrive together. Leaking the mutex
    // keeps it usable for a removal that runs while other statics are being destroyed.
    static auto* mutex = new std::mutex;
    return *mutex;
}

}  // namespace

RegistrationTexts registrationTexts(const CatalogueEntry& entry, bool addHelp, bool host11Plus)
{
    const ucstring prefix = ucstringFromUTF8CStr(kRegisteredNamePrefix);
    const ucstring underscore = ucstringFromUTF8CStr("_");
    const ucstring description = ucstringFromUTF8CStr(entry.description);
    const ucstring help = withLineBreaks(entry.help.forHost(host11Plus));
    const ucstring lineBreak = ucstringFromUTF8CStr(registrationLineBreak());

    RegistrationTexts texts;
    texts.name = StrCatSeed() + prefix + underscore + ucstringFromUTF8CStr(entry.name);
    // The search words bring their own closing "|", so no separator is added here. The help
    // comment below uses the description without them.
    texts.description = StrCatSeed() + ucstringFromUTF8CStr(entry.searchWords) + description;
    texts.prototype = StrCatSeed() + prefix + underscore + withLineBreaks(entry.prototype.forHost(host11Plus));
    if (addHelp && (!description.empty() || !help.empty())) {
        texts.prototype += lineBreak;
        texts.prototype += ucstringFromUTF8CStr("/* ");
        texts.prototype += description;
        if (!description.empty() && !help.empty())
            texts.prototype += lineBreak;
        texts.prototype += help;
        texts.prototype += ucstringFromUTF8CStr(" */");
    }
    return texts;
}

// Takes no registration lock: unregisterCatalogue calls this while the mutex is held, and a
// std::mutex must not be locked twice by one thread.
void fileUnregisterFunctions()
{
    const auto scope = functionDebugScope("Plugin_FileMain", __LINE__, "fileUnregisterFunctions");
    fmx::QuadCharAutoPtr creator(kCreatorID[0], kCreatorID[1], kCreatorID[2], kCreatorID[3]);
    for (std::int16_t number : kFileFunctionNumbers)
        fmx::ExprEnv::UnRegisterExternalFunction(*creator, number);
}

namespace {

std::int16_t registerCatalogue()
{
    const auto scope = functionDebugScope(kSourceFile, __LINE__, "pluginRegisterFunctions");

    fmx::TextAutoPtr name;
    fmx::TextAutoPtr prototype;
    fmx::TextAutoPtr description;
    fmx::QuadCharAutoPtr creator(kCreatorID[0], kCreatorID[1], kCreatorID[2], kCreatorID[3]);

    // Read once before the loop, so every row gets the same decision and the configuration lock is
    // free again before the host is called.
    const bool addHelp = readAddHelp(scope);
    const bool host11 = envIsFM_11_0_Plus();
    logLine(scope, __LINE__, "Adding Plugin Functions");

    std::int16_t registrationError = 0;
    for (const CatalogueEntry& entry : functionCatalogue()) {
        // Rows accepted before a refusal stay registered; nothing is rolled back here.
        if (registrationError != 0)
            break;
        logLine(scope, __LINE__, StrCatSeed() + "Adding " + std::string(entry.name) + " Function");
        const RegistrationTexts texts = registrationTexts(entry, addHelp, host11);
        assignText(*name, texts.name);
        assignText(*description, texts.description);
        assignText(*prototype, texts.prototype);
        const std::uint32_t flags = catalogueFlagWord(entry, host11);
        // A host 15 library without the call that takes a description still
        // gets every function, without its description.
        if (envIsFM_15_0_Plus() && registerExternalFunctionExAvailable()) {
            registrationError =
                fmx::ExprEnv::RegisterExternalFunctionEx(*creator, entry.functionId, *name, *prototype, *description,
                                                         entry.minArgs, entry.maxArgs, flags, entry.callback);
        } else {
            registrationError = fmx::ExprEnv::RegisterExternalFunction(
                *creator, entry.functionId, *name, *prototype, entry.minArgs, entry.maxArgs, flags, entry.callback);
        }
    }
    return registrationError;
}

void unregisterCatalogue()
{
    const auto scope = functionDebugScope(kSourceFile, __LINE__, "pluginUnregisterFunctions");
    fmx::QuadCharAutoPtr creator(kCreatorID[0], kCreatorID[1], kCreatorID[2], kCreatorID[3]);
    logLine(scope, __LINE__, "Removing File Functions");
    fileUnregisterFunctions();
    logLine(scope, __LINE__, "Removing Plugin Functions");
    for (const CatalogueEntry& entry : functionCatalogue())
        fmx::ExprEnv::UnRegisterExternalFunction(*creator, entry.functionId);
}

}  // namespace

std::int16_t pluginRegisterFunctions()
{
    std::lock_guard<std::mutex> guard(registrationMutex());
    return registerCatalogue();
}

void pluginUnregisterFunctions()
{
    std::lock_guard<std::mutex> guard(registrationMutex());
    unregisterCatalogue();
}

std::int16_t pluginReregisterFunctions()
{
    std::lock_guard<std::mutex> guard(registrationMutex());
    // Shutdown has begun: the functions go, and must not come back.
    if (!pluginConfigOpen())
        return 0;
    // The help comment is part of the prototype given at registration, so a changed preference
    // reaches the host by removing and registering anew. The inner functions are called because
    // the public ones would lock the mutex a second time.
    unregisterCatalogue();
    return registerCatalogue();
}
