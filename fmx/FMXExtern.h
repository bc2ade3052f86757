// The call structure through which the host sends every message to a plug-in's
// entry point, the message codes and the host call-backs it carries.
#pragma once

#include "fmx/FMXTypes.h"

namespace fmx {

// Message codes (FMX_ExternCallStruct::whichCall).
enum ExternMessage : uchar {
    kFMXT_Init = 0,  // parm1: application kind, parm2: address of the host's version text (UTF-16, 0-terminated);
                     // result: the answer
    kFMXT_Idle = 1,  // parm1: idle level, parm2: session ID
    kFMXT_Reserved2 = 2,
    kFMXT_Reserved3 = 3,
    kFMXT_Shutdown = 4,
    kFMXT_DoAppPreferences = 5,
    kFMXT_Reserved6 = 6,
    kFMXT_GetString = 7,  // parm1: string ID, parm3: buffer size in units; result: address of the host's UTF-16 buffer
    kFMXT_SessionShutdown = 8,  // parm2: session ID
    kFMXT_FileShutdown = 9      // parm2: session ID, parm3: file ID
};

// Idle levels (parm1 of an idle message); from kIdleUnsafe on no work may be done.
enum IdleLevel : uchar {
    kIdleUser = 0,
    kIdleUserNotIdle = 1,
    kIdleScriptPaused = 2,
    kIdleScriptRunning = 3,
    kIdleUnsafe = 4
};

// Application kinds (parm1 of the initialise message). 0 to 2 are the
// client applications; the others are server-side hosts.
enum ApplicationKind : uchar {
    kAppDeveloper = 0,
    kAppPro = 1,
    kAppRuntime = 2,
    kAppServer = 3,
    kAppWebPublishing = 4,
    kAppMobile = 5,
    kAppXDBC = 6,
    kAppServerScripting = 7,
    kAppDataAPI = 8
};

// String IDs of the get-string message.
enum StringID : uchar { kStrName = 128, kStrAppConfig = 129, kStrOptions = 131 };

// Fills `env` with the host's current calculation environment of the calling
// thread; answers 0 when there is one.
using CurrentEnvCall = errcode (*)(ExprEnv* env);

// Asks the host to start a script of a file; `parameter` may be null (no
// parameter at all). Answers 0 when the host accepted.
using StartScriptCall = errcode (*)(const Text* fileName, const Text* scriptName, uchar control, const Data* parameter);

struct FMX_ExternCallStruct {
    int16 extnVersion;  // the host's plug-in interface version
    uchar whichCall;    // ExternMessage
    uchar parm1;
    ptrtype parm2;
    ptrtype parm3;
    fmxptrtype result;
    CurrentEnvCall cCurrentEnv;
    StartScriptCall cStartScript;
};

using FMX_ExternCallPtr = FMX_ExternCallStruct*;

// The plug-in's entry point, looked up by this name.
using FMExternCallProcPtr = void (*)(FMX_ExternCallPtr);

}  // namespace fmx

using FMX_ExternCallStruct = fmx::FMX_ExternCallStruct;
using FMX_ExternCallPtr = fmx::FMX_ExternCallPtr;
