// The macOS form keeps password preferences as generic passwords in a file
// keychain beside the versioned preferences folder; the preferences file holds
// only the marker and the item's account name.
#include "PluginPasswordsForm.h"

#include <cstring>
#include <string>

#include "standin/apple/Security.h"
#include "text/StringUtils.h"

namespace {

// Saving and reading take the same route: openKeychain opens or creates the keychain file, then an
// item is looked up by kService and an account name. protectPasswordBytes returns the account as
// the token, and unprotectPasswordBytes uses that token to find the item again. Errors come back
// as text with the status number, and success as an empty string. Changing kService or
// kKeychainName would leave items stored earlier out of reach.
constexpr char kService[] = "Mox Sorvane";
constexpr char kKeychainName[] = "Mox Sorvane.keychain";

ucstring keychainError(const char* what, OSStatus status)
{
    return ucstringFromUTF8String(std::string(what) + "; MacError: " + std::to_string(status));
}

// Owns a keychain or item reference.
template <class Ref>
struct Held {
    // Starts null because its address is passed as an output parameter; a lookup that finds
    // nothing then leaves nothing to release.
    Ref ref = nullptr;
    ~Held()
    {
        if (ref != nullptr)
            CFRelease(ref);
    }
};

// Opens the keychain file in keyFolder, creating it (and its key) on first use.
OSStatus openKeychain(const MoxFileRef& keyFolder, SecKeychainRef* outKeychain)
{
    if (!keyFolder.defined())
        return errSecParam;
    std::string path = ucstringToUTF8String(keyFolder.pathAsString(MoxFileRefPathStylePOSIX, true));
    if (path.empty())
        return errSecParam;
    // The file name is appended directly, so "/a/b" must first become "/a/b/".
    if (path.back() != '/')
        path += '/';
    path += kKeychainName;
    OSStatus status = SecKeychainOpen(path.c_str(), outKeychain);
    if (status != errSecSuccess)
        return status;
    SecKeychainStatus keychainStatus = 0;
    // SecKeychainOpen succeeds even when no file exists at the path; only asking for the status
    // reveals that. With any other failure the reference stays in *outKeychain, and the caller's
    // Held releases it.
    status = SecKeychainGetStatus(*outKeychain, &keychainStatus);
    if (status == errSecNoSuchKeychain) {
        // The opened reference is given back before SecKeychainCreate overwrites the pointer,
        // which would otherwise leak it.
        CFRelease(*outKeychain);
        *outKeychain = nullptr;
        status = SecKeychainCreate(path.c_str(), 0, nullptr, false, nullptr, outKeychain);
        // Another process made it meanwhile: use that one.
        if (status == errSecDuplicateKeychain)
            status = SecKeychainOpen(path.c_str(), outKeychain);
    }
    return status;
}

// The keychain calls take byte counts as UInt32, without the terminator.
UInt32 lengthOf(const std::string& s)
{
    return static_cast<UInt32>(s.size());
}

}  // namespace

const char* passwordProtectionMarker()
{
    return kPasswordMarkerKeychain;
}

// Looks for the item first, so saving a preference again updates its item, where a plain add would
// fail as a duplicate. The token is written only on success.
ucstring protectPasswordBytes(const std::string& account, const std::string& clearBytes, const MoxFileRef& keyFolder,
                              std::string* outToken)
{
    Held<SecKeychainRef> keychain;
    OSStatus status = openKeychain(keyFolder, &keychain.ref);
    if (status != errSecSuccess)
        return keychainError("Could not open the Keychain", status);
    Held<SecKeychainItemRef> item;
    // The null outputs ask for the item without its password, so there's no content to free here.
    status = SecKeychainFindGenericPassword(keychain.ref, lengthOf(kService), kService, lengthOf(account),
                                            account.data(), nullptr, nullptr, &item.ref);
    if (status == errSecSuccess)
        status = SecKeychainItemModifyAttributesAndData(item.ref, nullptr, lengthOf(clearBytes), clearBytes.data());
    else if (status == errSecItemNotFound)
        status = SecKeychainAddGenericPassword(keychain.ref, lengthOf(kService), kService, lengthOf(account),
                                               account.data(), lengthOf(clearBytes), clearBytes.data(), nullptr);
    if (status != errSecSuccess)
        return keychainError("Could not store the Password in the Keychain", status);
    *outToken = account;
    return ucstring();
}

ucstring unprotectPasswordBytes(const std::string& account, const std::string& token, const MoxFileRef& keyFolder,
                                std::string* outClearBytes)
{
    // Cleared before the first step that can fail, so no earlier bytes remain after an error.
    outClearBytes->clear();
    // The token names the item; an empty one falls back to the preference's name.
    const std::string& itemAccount = token.empty() ? account : token;
    Held<SecKeychainRef> keychain;
    OSStatus status = openKeychain(keyFolder, &keychain.ref);
    if (status != errSecSuccess)
        return keychainError("Could not open the Keychain", status);
    // The keychain allocates this buffer, and it must go back through SecKeychainItemFreeContent
    // once the bytes are copied.
    UInt32 length = 0;
    void* data = nullptr;
    status = SecKeychainFindGenericPassword(keychain.ref, lengthOf(kService), kService, lengthOf(itemAccount),
                                            itemAccount.data(), &length, &data, nullptr);
    if (status != errSecSuccess)
        return keychainError("Could not read the Password from the Keychain", status);
    try {
        // The explicit length keeps zero bytes inside the password. The assignment can throw when
        // memory runs out, so the handler frees the buffer before passing the exception on.
        outClearBytes->assign(static_cast<const char*>(data), length);
    } catch (...) {
        SecKeychainItemFreeContent(nullptr, data);
        throw;
    }
    SecKeychainItemFreeContent(nullptr, data);
    return ucstring();
}
