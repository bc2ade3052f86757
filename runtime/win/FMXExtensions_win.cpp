/*
 * Looks up nine functions by name in the host library, keeps each address in an atomic slot of its
 * own, and exports functions of the same names that call through those slots. loadFMXAPIExtensions
 * fills the slots under a mutex, as far as the host's interface version allows;
 * resetFMXAPIExtensions empties them and permits another bind. The exports take no lock: each
 * reads its slot once and answers a fixed value when it finds null. A call made before the bind or
 * after a reset therefore ends the same way as one on a host that lacks the function.
 */
#include "FMXExtensions_win.h"

#include <windows.h>

#include <atomic>
#include <mutex>

#include "HostConstants.h"
#include "HostConstants_win.h"
#include "fmx/FMXCalls.h"

namespace {

using Constructor4Proc = fmx::BinaryData* (*)(const fmx::Text&, fmx::uint32, const void*, fmx::_fmxcpt&);
using AddBeginProc = fmx::errcode (*)(fmx::BinaryData*, const fmx::QuadChar&, fmx::uint32*, fmx::_fmxcpt&);
using AddAppendProc = fmx::errcode (*)(fmx::BinaryData*, fmx::uint32, fmx::uint32, const void*, fmx::_fmxcpt&);
using AddFinishProc = fmx::errcode (*)(fmx::BinaryData*, fmx::uint32, fmx::_fmxcpt&);
using FontIDProc = fmx::uint16 (*)(const fmx::Data*, const fmx::Text&, fmx::_fmxcpt&);
using FontInfoProc = bool (*)(const fmx::Data*, fmx::uint16, fmx::Text&, fmx::_fmxcpt&);
using RegisterExProc = fmx::errcode (*)(const fmx::QuadChar&, fmx::int16, const fmx::Text&, const fmx::Text&,
                                        const fmx::Text&, fmx::int16, fmx::int16, fmx::uint32, fmx::ExtPluginType,
                                        fmx::_fmxcpt&);
using IDProc = fmx::ptrtype (*)(const fmx::ExprEnv*, fmx::_fmxcpt&);

// The host's answer for a function it does not have.
constexpr fmx::errcode kNotAvailable = 1223;

// Written once at start-up, read by any host thread afterwards.
std::atomic<Constructor4Proc> p_FM_BinaryData_Constructor4{nullptr};
// Null is the one sign that a function is absent; the exports and the count test nothing else.
std::atomic<AddBeginProc> p_FM_BinaryData_AddBegin{nullptr};
std::atomic<AddAppendProc> p_FM_BinaryData_AddAppend{nullptr};
std::atomic<AddFinishProc> p_FM_BinaryData_AddFinish{nullptr};
std::atomic<FontIDProc> p_FM_Data_GetPostscriptFontID{nullptr};
std::atomic<FontInfoProc> p_FM_Data_GetPostscriptFontInfo{nullptr};
std::atomic<RegisterExProc> p_FM_ExprEnv_RegisterExternalFunctionEx{nullptr};
std::atomic<IDProc> p_FM_ExprEnv_SessionID{nullptr};
std::atomic<IDProc> p_FM_ExprEnv_FileID{nullptr};

// Keeps a bind and a reset from interleaving; the exports read the slots without taking it.
std::mutex gBindMutex;
// Means that a bind was tried, not that it found anything.
bool gBound = false;

// GetProcAddress answers null for a name the library does not export, and that null is stored as
// it is, so one absent function does not keep the others from being bound. Proc is deduced from
// the slot, and the cast checks nothing: name and slot type must belong to the same host function,
// or the export calls it with the wrong signature.
template <class Proc>
void bind(HMODULE library, const char* name, std::atomic<Proc>& slot)
{
    // The detour through void* avoids compiler warnings about casting between unrelated function
    // pointer types.
    slot.store(reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(library, name))));
}

// Runs with gBindMutex held and needs a module handle that is not null.
void loadFM14Extensions(HMODULE fmWrapper)
{
    bind(fmWrapper, "FM_BinaryData_Constructor4", p_FM_BinaryData_Constructor4);
    bind(fmWrapper, "FM_BinaryData_AddBegin", p_FM_BinaryData_AddBegin);
    bind(fmWrapper, "FM_BinaryData_AddAppend", p_FM_BinaryData_AddAppend);
    bind(fmWrapper, "FM_BinaryData_AddFinish", p_FM_BinaryData_AddFinish);
    bind(fmWrapper, "FM_Data_GetPostscriptFontID", p_FM_Data_GetPostscriptFontID);
    bind(fmWrapper, "FM_Data_GetPostscriptFontInfo", p_FM_Data_GetPostscriptFontInfo);
}

void loadFM15Extensions(HMODULE fmWrapper)
{
    bind(fmWrapper, "FM_ExprEnv_RegisterExternalFunctionEx", p_FM_ExprEnv_RegisterExternalFunctionEx);
    bind(fmWrapper, "FM_ExprEnv_SessionID", p_FM_ExprEnv_SessionID);
    bind(fmWrapper, "FM_ExprEnv_FileID", p_FM_ExprEnv_FileID);
}

}  // namespace

void loadFMXAPIExtensions()
{
    // Held over the whole bind, so that two callers at once cannot both pass the gBound test.
    std::lock_guard<std::mutex> lock(gBindMutex);
    if (gBound)
        return;
    // Set ahead of the checks: a call that finds an old host or no library still counts as done,
    // and it takes a reset to look again.
    gBound = true;
    if (!envIsFM_11_0_Plus())
        return;
    // This lookup adds no reference to the library, so there is nothing to free, and the stored
    // addresses hold only while the host keeps it loaded.
    HMODULE fmWrapper = GetModuleHandleW(L"FMWrapper.DLL");
    if (fmWrapper == nullptr)
        return;
    // Two independent gates, not alternatives: version 55 looks up the six names of the first
    // group, 56 those and the three of the second.
    if (envIsFM_14_0_Plus())
        loadFM14Extensions(fmWrapper);
    if (envIsFM_15_0_Plus())
        loadFM15Extensions(fmWrapper);
}

void resetFMXAPIExtensions()
{
    std::lock_guard<std::mutex> lock(gBindMutex);
    // Without this the next load call would return at once and leave the slots empty.
    gBound = false;
    p_FM_BinaryData_Constructor4 = nullptr;
    p_FM_BinaryData_AddBegin = nullptr;
    p_FM_BinaryData_AddAppend = nullptr;
    p_FM_BinaryData_AddFinish = nullptr;
    p_FM_Data_GetPostscriptFontID = nullptr;
    p_FM_Data_GetPostscriptFontInfo = nullptr;
    p_FM_ExprEnv_RegisterExternalFunctionEx = nullptr;
    p_FM_ExprEnv_SessionID = nullptr;
    p_FM_ExprEnv_FileID = nullptr;
}

int boundFMXAPIExtensionCount()
{
    // Each comparison adds 0 or 1, so a host of version 55 with its names all found gives 6. No
    // lock is taken; a count made during a bind or a reset can fall in between.
    int n = 0;
    n += p_FM_BinaryData_Constructor4.load() != nullptr;
    n += p_FM_BinaryData_AddBegin.load() != nullptr;
    n += p_FM_BinaryData_AddAppend.load() != nullptr;
    n += p_FM_BinaryData_AddFinish.load() != nullptr;
    n += p_FM_Data_GetPostscriptFontID.load() != nullptr;
    n += p_FM_Data_GetPostscriptFontInfo.load() != nullptr;
    n += p_FM_ExprEnv_RegisterExternalFunctionEx.load() != nullptr;
    n += p_FM_ExprEnv_SessionID.load() != nullptr;
    n += p_FM_ExprEnv_FileID.load() != nullptr;
    return n;
}

// ---- the nine exports, forwarding to the host library

extern "C" {

FMX_NEWER_API fmx::BinaryData* FM_BinaryData_Constructor4(const fmx::Text& name, fmx::uint32 amount, const void* buffer,
                                                          fmx::_fmxcpt& _x)
{
    // One read into a local, as in the exports below: the test and the call use the same address
    // even if a reset clears the slot between them.
    auto f = p_FM_BinaryData_Constructor4.load();
    return f != nullptr ? f(name, amount, buffer, _x) : nullptr;
}

FMX_NEWER_API fmx::errcode FM_BinaryData_AddBegin(fmx::BinaryData* self, const fmx::QuadChar& streamType,
                                                  fmx::uint32* context, fmx::_fmxcpt& _x)
{
    auto f = p_FM_BinaryData_AddBegin.load();
    // When unbound, *context and _x stay unwritten, so the caller has to check the answer before
    // it uses the context.
    return f != nullptr ? f(self, streamType, context, _x) : kNotAvailable;
}

FMX_NEWER_API fmx::errcode FM_BinaryData_AddAppend(fmx::BinaryData* self, fmx::uint32 context, fmx::uint32 amount,
                                                   const void* buffer, fmx::_fmxcpt& _x)
{
    auto f = p_FM_BinaryData_AddAppend.load();
    return f != nullptr ? f(self, context, amount, buffer, _x) : kNotAvailable;
}

FMX_NEWER_API fmx::errcode FM_BinaryData_AddFinish(fmx::BinaryData* self, fmx::uint32 context, fmx::_fmxcpt& _x)
{
    auto f = p_FM_BinaryData_AddFinish.load();
    return f != nullptr ? f(self, context, _x) : kNotAvailable;
}

FMX_NEWER_API fmx::uint16 FM_Data_GetPostscriptFontID(const fmx::Data* self, const fmx::Text& fontName,
                                                      fmx::_fmxcpt& _x)
{
    auto f = p_FM_Data_GetPostscriptFontID.load();
    // An unbound call answers 0 and leaves _x alone; the caller cannot tell it from a 0 given by
    // the host.
    return f != nullptr ? f(self, fontName, _x) : 0;
}

FMX_NEWER_API bool FM_Data_GetPostscriptFontInfo(const fmx::Data* self, fmx::uint16 fontId, fmx::Text& fontName,
                                                 fmx::_fmxcpt& _x)
{
    auto f = p_FM_Data_GetPostscriptFontInfo.load();
    // On false from an unbound call, fontName still holds what the caller passed in.
    return f != nullptr ? f(self, fontId, fontName, _x) : false;
}

FMX_NEWER_API fmx::errcode
FM_ExprEnv_RegisterExternalFunctionEx(const fmx::QuadChar& pluginId, fmx::int16 functionId,
                                      const fmx::Text& functionName, const fmx::Text& functionPrototype,
                                      const fmx::Text& functionDescription, fmx::int16 minArgs, fmx::int16 maxArgs,
                                      fmx::uint32 typeFlags, fmx::ExtPluginType funcPtr, fmx::_fmxcpt& _x)
{
    auto f = p_FM_ExprEnv_RegisterExternalFunctionEx.load();
    return f != nullptr ? f(pluginId, functionId, functionName, functionPrototype, functionDescription, minArgs,
                            maxArgs, typeFlags, funcPtr, _x)
                        : kNotAvailable;
}

FMX_NEWER_API fmx::ptrtype FM_ExprEnv_SessionID(const fmx::ExprEnv* self, fmx::_fmxcpt& _x)
{
    auto f = p_FM_ExprEnv_SessionID.load();
    return f != nullptr ? f(self, _x) : 0;
}

FMX_NEWER_API fmx::ptrtype FM_ExprEnv_FileID(const fmx::ExprEnv* self, fmx::_fmxcpt& _x)
{
    auto f = p_FM_ExprEnv_FileID.load();
    return f != nullptr ? f(self, _x) : 0;
}

}  // extern "C"
