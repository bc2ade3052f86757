// The host constants: the host's plug-in interface version, application kind
// and version text from its initialisation message, kept for the plug-in's
// life, beside the pointer to the host's call structure; and the version gates
// other code asks to choose between old and new ways of talking to the host.
#pragma once

#include <atomic>
#include <cstdint>

#include "fmx/FMXExtern.h"
#include "ucstring.h"

// Stored by the entry point at the start of every host call; read by any thread.
extern std::atomic<FMX_ExternCallStruct*> gFMX_ExternCallPtr;

// Kept once, when the plug-in thread sets up the plug-in store, before the
// host's initialisation message is answered. Until then: 0, 0 and empty text.
void setFMHostConstants(std::int16_t apiVersion, std::uint8_t product, const ucstring& versionStr);

short constFMAPIVersion();
unsigned char constFMProduct();
const ucstring& constFMVersionStr();

// The version text's numbers: "Pro 12.0v3" gives 12, 0, 3 and the text
// "12.0.3". From major 14 on a dot separates minor and revision, before it a
// "v". A number whose separator is missing counts as 0.
ucstring fmVersion(std::uint16_t* outMajor, std::uint16_t* outMinor, std::uint16_t* outRevision);

bool envIsFM_8_5_Plus();        // host 8.5 or later
bool envIsFM_8_0_2_Or_8_0_3();  // host 8.0v2 or 8.0v3
bool envIsFM_11_0_Plus();       // interface version 52 or more
bool envIsFM_15_0_Plus();       // interface version 56 or more
