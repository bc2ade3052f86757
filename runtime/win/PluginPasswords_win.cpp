// The Windows form protects password preferences with DPAPI for the current
// user; the preferences file holds the marker and the protected blob in hex.
// The preference's name is the blob's extra entropy, so a value copied under
// another name does not open.
#include "PluginPasswordsForm.h"

#include <windows.h>
#include <wincrypt.h>

#include <string>

namespace {

// Call it directly after the failed function, since other system calls may replace the thread's
// last error.
ucstring dpapiError(const char* what)
{
    return ucstringFromUTF8String(std::string(what) + "; WinError: " + std::to_string(GetLastError()));
}

// Borrows the string's memory without copying: the string must outlive the blob and stay
// unchanged. The const is cast away because DATA_BLOB has no const form; the blobs made here serve
// as inputs.
DATA_BLOB blobOf(const std::string& bytes)
{
    DATA_BLOB blob;
    blob.cbData = static_cast<DWORD>(bytes.size());
    blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    return blob;
}

// Two digits a byte, high half first: 79 gives "4f".
std::string toHex(const BYTE* bytes, DWORD count)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(static_cast<std::size_t>(count) * 2);
    for (DWORD i = 0; i < count; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
    return out;
}

// Takes only the form toHex writes: lower-case digits, even in number, at least two. After a bad
// digit, out holds the bytes read so far, so it counts only when the answer is true.
bool fromHex(const std::string& hex, std::string* out)
{
    if (hex.empty() || hex.size() % 2 != 0)
        return false;
    out->clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        // For "4f" the first round gives 4, the second 4 * 16 + 15 = 79.
        int v = 0;
        for (std::size_t j = i; j < i + 2; ++j) {
            char c = hex[j];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= c - '0';
            else if (c >= 'a' && c <= 'f')
                v |= c - 'a' + 10;
            else
                return false;
        }
        out->push_back(static_cast<char>(v));
    }
    return true;
}

}  // namespace

const char* passwordProtectionMarker()
{
    return kPasswordMarkerDPAPI;
}

ucstring protectPasswordBytes(const std::string& account, const std::string& clearBytes, const MoxFileRef&,
                              std::string* outToken)
{
    DATA_BLOB in = blobOf(clearBytes);
    DATA_BLOB entropy = blobOf(account);
    DATA_BLOB out{};
    // The flag makes the call fail where it would otherwise show a prompt.
    if (!CryptProtectData(&in, L"Mox Sorvane", &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return dpapiError("Could not protect the Password");
    // DPAPI allocates out.pbData and leaves freeing it to the caller; building the hex text can
    // throw, so both ways out free it.
    try {
        *outToken = toHex(out.pbData, out.cbData);
    } catch (...) {
        LocalFree(out.pbData);
        throw;
    }
    LocalFree(out.pbData);
    return ucstring();
}

ucstring unprotectPasswordBytes(const std::string& account, const std::string& token, const MoxFileRef&,
                                std::string* outClearBytes)
{
    // Emptied first, so that each error return leaves no earlier password behind.
    outClearBytes->clear();
    std::string sealed;
    if (!fromHex(token, &sealed))
        return ucstringFromUTF8CStr("Could not read the Password: the protected value is damaged.");
    DATA_BLOB in = blobOf(sealed);
    DATA_BLOB entropy = blobOf(account);
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return dpapiError("Could not read the Password");
    try {
        outClearBytes->assign(reinterpret_cast<const char*>(out.pbData), out.cbData);
    } catch (...) {
        SecureZeroMemory(out.pbData, out.cbData);
        LocalFree(out.pbData);
        throw;
    }
    // Wiped before it is freed, as in the catch block above. SecureZeroMemory is used because a
    // compiler may drop a plain memset of memory about to be freed.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return ucstring();
}
