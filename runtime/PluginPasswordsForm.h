// What each form of the plug-in supplies to the password preferences: the
// marker of its protected values and the protection itself. Values are bytes
// (UTF-8 of the clear text); the token is what follows the marker in the file.
#pragma once

#include <string>

#include "MoxFileRef.h"
#include "text/ucstring.h"

// Both markers begin with two characters that are neither digits nor
// letters, which no scrambled form can: its filler bytes (digits and letters)
// stand at position 0 of an odd-length form and position 1 of an even one.
inline constexpr const char kPasswordMarkerDPAPI[] = "#!dpapi:";
inline constexpr const char kPasswordMarkerKeychain[] = "#!keychain:";

// This form's marker.
const char* passwordProtectionMarker();

// account: the preference's comparison name, as UTF-8. Both answer an error
// text, empty on success; neither ever puts the clear value into it.
[[nodiscard]] ucstring protectPasswordBytes(const std::string& account, const std::string& clearBytes,
                                            const MoxFileRef& keyFolder, std::string* outToken);
[[nodiscard]] ucstring unprotectPasswordBytes(const std::string& account, const std::string& token,
                                              const MoxFileRef& keyFolder, std::string* outClearBytes);
