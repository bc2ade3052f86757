// The path checks and the Win32-error exceptions of FileSystem.cpp, shared
// with the file stream. Not part of the runtime's interface.
#pragma once

#include <string>

namespace clr::detail {

// Throws the runtime's exception for a path it would refuse before calling
// the system (empty, illegal characters, a data-stream ":", too long).
void requireUsablePath(const std::wstring& path);
// Throws the exception the runtime raises for the Win32 code, naming the path.
[[noreturn]] void throwWin32(unsigned long code, const std::wstring& path);

}  // namespace clr::detail
