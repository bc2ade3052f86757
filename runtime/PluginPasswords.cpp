/*
 * Keeps password preferences as text in two forms: a marker followed by a token from the
 * platform's protection, and an older scramble of letters and fillers that can still be read.
 * protectPasswordPref writes the marked form; readPasswordPref picks its path by the marker. Both
 * take the account from the normalised preference name, so names that normalise alike share one
 * account. Errors come back as text, and an empty text means success.
 */
#include "PluginPasswords.h"

#include <cstddef>
#include <exception>
#include <new>

#include "PluginPasswordsForm.h"
#include "text/StringUtils.h"

namespace {

// The ten digits and the 26 letters, each letter once in one case. Changing
// it would not hurt reading (unscrambling never looks at it), but it is kept
// as it is so that values scramble as they always did.
constexpr char kFillerTable[] = "7Qw3Er9tY1uI5oP0aS8dF2gH6jK4lZxCvBnM";
constexpr std::size_t kFillerCount = 36;
static_assert(sizeof(kFillerTable) == kFillerCount + 1, "the filler table holds 36 characters");
// Where the fillers start when the last byte is not in the table.
constexpr std::size_t kDefaultStart = 17;

bool isUpper(unsigned char c)
{
    return c >= 'A' && c <= 'Z';
}
bool isLower(unsigned char c)
{
    return c >= 'a' && c <= 'z';
}

// Non-negative remainder, whatever the sign of the value.
long long mod26(long long v)
{
    return ((v % 26) + 26) % 26;
}

// Swaps the letter's case, mirrors the alphabet and shifts by the password's length n, down for
// upper case and up for lower case. With n = 3, 'A' gives 25 - 0 - 3 = 22, 'w', and 'b' gives 25 -
// 1 + 3 = 27, which wraps to 1, 'B'. Other bytes pass unchanged.
char mapForward(unsigned char c, long long n)
{
    if (isUpper(c))
        return static_cast<char>('a' + mod26(25 - (c - 'A') - n));
    if (isLower(c))
        return static_cast<char>('A' + mod26(25 - (c - 'a') + n));
    return static_cast<char>(c);
}

// Undoes mapForward for the same n. The case was swapped, so the upper-case branch restores
// lower-case letters: 'B' with n = 3 gives 1 - 3 = -2, which mod26 makes 24, and 25 - 24 = 1 is
// 'b'.
char mapBack(unsigned char c, long long n)
{
    if (isUpper(c))
        return static_cast<char>('a' + (25 - mod26((c - 'A') - n)));
    if (isLower(c))
        return static_cast<char>('A' + (25 - mod26((c - 'a') + n)));
    return static_cast<char>(c);
}

// Answers kFillerCount, one past the last index, for a byte that is not in the table; test for it
// before indexing.
std::size_t tablePosition(char c)
{
    for (std::size_t i = 0; i < kFillerCount; ++i)
        if (kFillerTable[i] == c)
            return i;
    return kFillerCount;
}

std::size_t fillerStep(std::size_t n)
{
    if (n <= 3)
        return 2 * n;
    // Halving turns a length of 36 into a step of 18, where 36 itself would become 0 after the
    // modulo in encryptPassword.
    if (n >= 32 && n <= 40)
        return n / 2;
    return n;
}

bool startsWith(const ucstring& text, const char* prefix)
{
    std::size_t i = 0;
    for (; prefix[i] != '\0'; ++i)
        if (i >= text.size() || text[i] != static_cast<unichar>(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

std::size_t markerLength(const char* marker)
{
    std::size_t n = 0;
    while (marker[n] != '\0')
        ++n;
    return n;
}

// The protected bytes: the text's UTF-16 units, low byte first, so every
// text (surrogate pairs included) comes back unit for unit.
std::string unitBytes(const ucstring& text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (unichar u : text) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    return bytes;
}

bool unitsOf(const std::string& bytes, ucstring* outText)
{
    if (bytes.size() % 2 != 0)
        return false;
    outText->clear();
    // The bytes go through unsigned char because a negative char would spread its sign over the
    // other half; AC 20 has to give 0x20AC.
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        outText->push_back(static_cast<unichar>(static_cast<unsigned char>(bytes[i]) |
                                                (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return true;
}

}  // namespace

// A filler follows each byte and an odd length puts one more in front, so n bytes become 2n or 2n
// + 1 and half the length gives n back. "Ab1" starts at table position 9 with step 6; its fillers
// 0, 2, 4 and B make "0w2B41B".
std::string encryptPassword(const std::string& password)
{
    const std::size_t n = password.size();
    std::string result;
    if (n == 0)
        return result;
    result.reserve(2 * n + 2);

    const char last = password.back();
    std::size_t p = tablePosition(last);
    // The table has each letter in one case only. A last 'e' is found as 'E' at position 4, but a
    // last 'W' is not tried as 'w' and starts from kDefaultStart.
    if (p == kFillerCount && isLower(static_cast<unsigned char>(last)))
        p = tablePosition(static_cast<char>(last - 'a' + 'A'));
    if (p == kFillerCount)
        p = kDefaultStart;
    const std::size_t step = fillerStep(n) % kFillerCount;
    auto filler = [&] {
        p = (p + step) % kFillerCount;
        result.push_back(kFillerTable[p]);
    };

    if (n % 2 != 0)
        filler();
    for (char c : password) {
        result.push_back(mapForward(static_cast<unsigned char>(c), static_cast<long long>(n)));
        filler();
    }
    return result;
}

std::string decryptPassword(const std::string& password)
{
    const std::size_t m = password.size();
    std::string result;
    if (m == 0)
        return result;
    result.reserve(m);
    // Must equal the n used for scrambling, and does for both parities: a length of 7 gives 3, and
    // 6 gives 3 too.
    const long long n = static_cast<long long>(m / 2);
    // A one-byte form is a lone filler: i starts at 1 and nothing is taken.
    for (std::size_t i = m % 2; i < m; i += 2)
        result.push_back(mapBack(static_cast<unsigned char>(password[i]), n));
    return result;
}

bool isProtectedPasswordPref(const ucstring& stored)
{
    return startsWith(stored, kPasswordMarkerDPAPI) || startsWith(stored, kPasswordMarkerKeychain);
}

// Looks for this form's marker alone, so a value under the other platform's marker answers true
// here although isProtectedPasswordPref also accepts it.
bool passwordPrefNeedsProtecting(const ucstring& stored)
{
    return !startsWith(stored, passwordProtectionMarker());
}

// *outStored is written on success only, so a failure leaves the caller's earlier value in place.
ucstring protectPasswordPref(const ucstring& name, const ucstring& clearValue, const MoxFileRef& keyFolder,
                             ucstring* outStored)
{
    if (outStored == nullptr)
        return ucstringFromUTF8CStr("Output String is NULL.");
    try {
        const std::string account = ucstringToUTF8String(stringNormalize(name));
        if (account.empty())
            return ucstringFromUTF8CStr("Password Preference Name was blank.");
        std::string clear = unitBytes(clearValue);
        std::string token;
        ucstring error = protectPasswordBytes(account, clear, keyFolder, &token);
        clear.assign(clear.size(), '\0');
        if (!error.empty())
            return error;
        *outStored = ucstringFromUTF8String(std::string(passwordProtectionMarker()) + token);
        return ucstring();
    } catch (const std::bad_alloc&) {
        return ucstringFromUTF8CStr("Could not protect Password: out of memory.");
    } catch (...) {
        return ucstringFromUTF8CStr("Could not protect Password: unknown error.");
    }
}

ucstring readPasswordPref(const ucstring& name, const ucstring& stored, const MoxFileRef& keyFolder, ucstring* outClear)
{
    if (outClear == nullptr)
        return ucstringFromUTF8CStr("Output String is NULL.");
    try {
        // Emptied before stored is read, so the two must not be the same object.
        outClear->clear();
        if (!isProtectedPasswordPref(stored)) {
            // The older scrambled form: one byte per unit.
            *outClear = ucstringFromString(decryptPassword(ucstringToString(stored)));
            return ucstring();
        }
        const char* marker = passwordProtectionMarker();
        if (!startsWith(stored, marker))
            return ucstringFromUTF8CStr(
                "The Password was protected by the other platform's form of the plug-in; set it again.");
        const std::string account = ucstringToUTF8String(stringNormalize(name));
        const std::string token = ucstringToUTF8String(stored.substr(markerLength(marker)));
        std::string clear;
        ucstring error = unprotectPasswordBytes(account, token, keyFolder, &clear);
        // An odd number of bytes cannot be whole UTF-16 units and is reported as damage. The
        // conversion has to come before the bytes are overwritten.
        if (error.empty() && !unitsOf(clear, outClear))
            error = ucstringFromUTF8CStr("Could not read the Password: the protected value is damaged.");
        clear.assign(clear.size(), '\0');
        if (!error.empty())
            outClear->clear();
        return error;
    } catch (const std::bad_alloc&) {
        outClear->clear();
        return ucstringFromUTF8CStr("Could not read Password: out of memory.");
    } catch (...) {
        outClear->clear();
        return ucstringFromUTF8CStr("Could not read Password: unknown error.");
    }
}
