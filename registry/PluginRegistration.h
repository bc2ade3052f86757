// Registration of the function catalogue with the host and its removal again.
#pragma once

#include <cstdint>

#include "text/ucstring.h"

// Registers every catalogue row in order under the creator ID, with help
// comments unless the AddHelp preference is off, with descriptions on host 15
// and later when the host has the call that takes them (else without). Stops
// at the first refusal and answers its host error code; 0 when all were
// registered. Host errors of kind 1 and 2 raise std::bad_alloc/std::exception.
std::int16_t pluginRegisterFunctions();

// Removes the file-function family, then every catalogue row in registration
// order, asking for each whatever registration did; the host's answers are
// not looked at. Host errors of kind 1 and 2 raise and end the removal.
void pluginUnregisterFunctions();

// Removes the catalogue and registers it again (the AddHelp preference
// changed), as the two above do. Registration and removal run one at a time,
// so two re-registrations never interleave; once shutdown has closed the
// store to calls it does nothing and answers 0. Call it without holding the
// configuration lock.
std::int16_t pluginReregisterFunctions();

// Removes the 21 numbers of the file-function family, in their order.
void fileUnregisterFunctions();

// The texts a row is registered with, as composed for this host: the
// registered name, the prototype (with its help comment when addHelp) and the
// description (search words in front).
struct RegistrationTexts {
    ucstring name;
    ucstring prototype;
    ucstring description;
};
struct CatalogueEntry;
RegistrationTexts registrationTexts(const CatalogueEntry& entry, bool addHelp, bool host11Plus);

// ---- what each form supplies (registry/mac/, registry/win/)

// The line break of registered texts: CR (macOS form) or CR LF (Windows form).
const char* registrationLineBreak();
// Whether the host library has the registration call with a description.
// macOS form: the weakly imported function is there; Windows form: the host
// library that the forwarder binds to exports it.
bool registerExternalFunctionExAvailable();
