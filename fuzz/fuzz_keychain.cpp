// Feeds random bytes to the keychain stand-in as its items file, under a
// fixed key. Reading it must end, never crash, and answer only the keychain's
// own status codes; a call that fails leaves the file byte for byte as it
// was; an item added to a file that reads is found again with its data, and
// removing it leaves the other items as they were found before.
//
// Input: the items file ("service account sealed" lines, each in hex). The
// item looked up is service "svc", account "acct".
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzSupport.h"
#include "standin/apple/Security.h"

using fuzzsupport::fail;

namespace fs = std::filesystem;

namespace {

std::string gPath;
fs::path gRoot;

std::string bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A lookup's status and the data it gave.
struct Found {
    OSStatus status;
    std::string data;
    bool operator==(const Found& other) const { return status == other.status && data == other.data; }
};

Found find(SecKeychainRef keychain, const std::string& service, SecKeychainItemRef* item = nullptr)
{
    UInt32 length = 0;
    void* data = nullptr;
    Found found{SecKeychainFindGenericPassword(keychain, static_cast<UInt32>(service.size()), service.data(), 4, "acct",
                                               &length, &data, item),
                std::string()};
    if (found.status != errSecSuccess && found.status != errSecItemNotFound && found.status != errSecDecode)
        fail("unexpected status of a lookup", std::to_string(found.status));
    if (found.status == errSecSuccess) {
        found.data.assign(static_cast<const char*>(data), length);
        SecKeychainItemFreeContent(nullptr, data);
    }
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/fuzz-keychain-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        fail("no temporary folder", pattern);
    gRoot = pattern;
    gPath = (gRoot / "fuzz.keychain").string();
    // A fixed key, so that a seed sealed under it opens in every run.
    const int fd = ::open((gPath + ".key").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    unsigned char key[32];
    for (int i = 0; i < 32; ++i)
        key[i] = static_cast<unsigned char>(i * 7 + 1);
    if (fd < 0 || ::write(fd, key, sizeof key) != static_cast<ssize_t>(sizeof key) || ::close(fd) != 0)
        fail("cannot write the key file", gPath);
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(gRoot, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(gPath, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    SecKeychainRef keychain = nullptr;
    if (SecKeychainOpen(gPath.c_str(), &keychain) != errSecSuccess)
        fail("the keychain does not open", gPath);

    const Found before = find(keychain, "svc");
    if (bytesOf(gPath) != bytes)
        fail("a lookup changed the file", gPath);

    static const char kNew[] = "fuzz-new";
    const OSStatus added = SecKeychainAddGenericPassword(keychain, 8, kNew, 4, "acct", 6, "s\0cret", nullptr);
    if (added != errSecSuccess) {
        if (added != errSecDuplicateItem && added != errSecDecode)
            fail("unexpected status of an addition", std::to_string(added));
        if (bytesOf(gPath) != bytes)
            fail("a failed addition changed the file", gPath);
    } else {
        SecKeychainItemRef item = nullptr;
        const Found back = find(keychain, kNew, &item);
        if (!(back == Found{errSecSuccess, std::string("s\0cret", 6)}))
            fail("an added item is not found with its data", std::to_string(back.status));
        if (!(find(keychain, "svc") == before))
            fail("an addition changed another item", gPath);
        if (SecKeychainItemDelete(item) != errSecSuccess)
            fail("an added item cannot be removed", gPath);
        CFRelease(item);
        if (find(keychain, kNew).status != errSecItemNotFound)
            fail("a removed item is still found", gPath);
        if (!(find(keychain, "svc") == before))
            fail("a removal changed another item", gPath);
    }
    CFRelease(keychain);
    return 0;
}
