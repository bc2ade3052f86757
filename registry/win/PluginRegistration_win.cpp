#include "PluginRegistration.h"

#include <windows.h>

const char* registrationLineBreak()
{
    return "\r\n";
}

bool registerExternalFunctionExAvailable()
{
    // The plug-in's own export forwards to the host library's function of the
    // same name and answers 1223 when the library has none; ask the library.
    HMODULE fmWrapper = GetModuleHandleW(L"FMWrapper.DLL");
    return fmWrapper != nullptr && GetProcAddress(fmWrapper, "FM_ExprEnv_RegisterExternalFunctionEx") != nullptr;
}
