// The plug-in's one entry point and the thin layer behind it: the host's
// messages are dispatched to the lifecycle handlers, the host is checked at
// initialisation (a server-side host with a supported interface version), and
// the name, configuration and options strings are answered.
#pragma once

#include <cstdint>

#include "fmx/FMXExtern.h"
#include "text/ucstring.h"

extern "C" FMX_PLUGIN_EXPORT void FMExternCallProc(FMX_ExternCallPtr pb);

// The interface version the plug-in implements, answered on acceptance.
inline constexpr fmx::fmxptrtype kGlueAccepted = 56;
inline constexpr fmx::fmxptrtype kGlueWrongAPIVersion = -1;
inline constexpr fmx::fmxptrtype kGlueRefused = -2;

// 56 when the host is accepted and every function registered; -1 for an
// interface version outside 50 to 255; -2 for a client application (kind 2 or
// less) or a failed start. A null version text counts as empty.
fmx::fmxptrtype glueInit(std::int16_t fmAPIVersion, std::uint8_t fmProduct, const unichar* fmVersionStr);
void glueShutdown();
void glueAppPrefs();
// Copies the string of `stringID` (at most bufferSize units) into the host's
// buffer; an unknown ID writes nothing. The language ID is not used.
void glueGetString(std::int16_t fmAPIVersion, std::uint8_t stringID, std::uint32_t languageID, std::uint32_t bufferSize,
                   unichar* buffer);

// The text answered for a string ID (empty for an unknown one).
ucstring glueStringForID(std::int16_t fmAPIVersion, std::uint8_t stringID);
