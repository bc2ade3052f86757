/*
 * Turns Win32 error codes into readable text and wide text into UTF-8, so that the two together
 * give the message of an exception.
 */
#include "standin/clr/WinError.h"

#include <windows.h>

std::wstring winErrorMessage(unsigned long code)
{
    std::wstring result = std::to_wstring(code);
    wchar_t* buffer = nullptr;
    // The system allocates the buffer, which is why it is released with LocalFree below. Inserts
    // are ignored because a message may hold marks such as %1 and no arguments are given for them.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring message;
    if (length > 0 && buffer)
        message.assign(buffer, length);
    if (buffer)
        LocalFree(buffer);
    // The system ends its messages with a line break.
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
        message.pop_back();
    // A code the system has no text for stays a bare number.
    if (!message.empty())
        result += L" (" + message + L")";
    return result;
}

std::string winUTF8FromWide(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    const int length = static_cast<int>(text.size());
    // The first call only measures: an "é" is one wide unit but two bytes.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return std::string();
    std::string result(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, result.data(), bytes, nullptr, nullptr);
    return result;
}
