// The text of a Win32 error code, in one place for the whole Windows form:
// the code in decimal followed by the system's own message in parentheses,
// "5 (Access is denied.)", mirroring the macOS form's "-54 (Permission Error)".
#pragma once

#include <string>

std::wstring winErrorMessage(unsigned long code);

// The UTF-8 form of a wide text, for exception messages (what() is 8-bit).
std::string winUTF8FromWide(const std::wstring& text);
