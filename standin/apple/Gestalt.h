// The system-version queries of the macOS form: Gestalt and Core Foundation's
// version number. Here the answers are fixed values that a test may replace.
#pragma once

#include "standin/apple/MacTypes.h"

extern "C" {

enum : OSType {
    gestaltSystemVersion = 0x73797376  // 'sysv': the version in binary-coded decimal, 0x1068 for 10.6.8
};
enum : OSErr { gestaltUndefSelectorErr = -5551 };

OSErr Gestalt(OSType selector, SInt32* response);

// A Mac holds it constant; here a test may set it.
extern double kCFCoreFoundationVersionNumber;

}  // extern "C"

// Makes Gestalt answer the selector with this error and response; answers the
// standard ones again after GestaltStandinReset.
void GestaltStandinSetAnswer(OSType selector, OSErr error, SInt32 response);
void GestaltStandinReset();
