/*
 * Keeps passwords in an items file, each sealed with libsodium's secretbox under a random key that
 * lies in a second file beside it. Item calls go through withItems, which takes the process lock
 * and then the file lock and reads the items afresh; a change is saved by replacing the whole
 * file. References hold only a path and names, so an item is looked up again at each use. A
 * keychain has to be created before items can be added, since only creation makes the key.
 */
#include "standin/apple/Security.h"

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Opening only records this path; the disk is not touched until a later call uses it.
struct OpaqueSecKeychainRef {
    std::string path;
};

// Names an item without holding its data. It can outlive the item, and calls through it then
// answer errSecItemNotFound.
struct OpaqueSecKeychainItemRef {
    std::string path;
    std::string service;
    std::string account;
};

namespace {

// One item as the keychain file holds it: the data sealed, nonce first.
struct Item {
    // Service and account together identify an item; they are stored readable, only the password
    // is sealed.
    std::string service;
    std::string account;
    std::string sealed;
};

// Every call works on the files under this one lock, so two threads never
// interleave a read and a rewrite.
std::mutex gKeychainMutex;

// The same across processes (the server and the web publishing engine share
// the preferences folder): an exclusive lock on an owner-only file beside the
// keychain, held while a call reads and rewrites it, so that no process's
// rewrite drops an item another has just added.
class KeychainFileLock {
public:
    // A flock belongs to the open file, so a descriptor inherited by a started program could keep
    // the lock alive; O_CLOEXEC prevents that.
    explicit KeychainFileLock(const std::string& path)
        : _fd(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (_fd < 0)
            return;
        int result;
        do {
            // Waits until the other holder lets go; a signal may interrupt the wait, which then
            // starts again.
            result = ::flock(_fd, LOCK_EX);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            ::close(_fd);
            // Marks the lock as not held and keeps the destructor from closing the descriptor
            // again.
            _fd = -1;
        }
    }
    // A copy would close the same descriptor and so drop the lock while the other object still
    // counts on it.
    KeychainFileLock(const KeychainFileLock&) = delete;
    KeychainFileLock& operator=(const KeychainFileLock&) = delete;
    ~KeychainFileLock()
    {
        // Closing releases the lock. The lock file stays on disk, because removing it would let
        // two processes lock two different files of the same name.
        if (_fd >= 0)
            ::close(_fd);
    }
    bool held() const { return _fd >= 0; }

private:
    int _fd;
};

std::string keyPathOf(const std::string& path)
{
    return path + ".key";
}

bool sodiumReady()
{
    // Runs once, even with several threads. sodium_init returns 1 when the library was already set
    // up, so only negative values are failures.
    static const int ready = sodium_init();
    return ready >= 0;
}

std::string toHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Unsigned, since a negative char would give an index outside the digits.
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Accepts only the lower-case digits toHex writes. Empty input gives an empty result, which an
// item without a service or account name needs. After a failure *out may hold part of the bytes.
bool fromHex(const std::string& hex, std::string* out)
{
    if (hex.size() % 2 != 0)
        return false;
    out->clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int v = 0;
        for (std::size_t j = i; j < i + 2; ++j) {
            char c = hex[j];
            // The first digit ends up in the high half: "3f" gives 3, then 3 * 16 + 15 = 63.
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

OSStatus readWhole(const std::string& path, std::string* out)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file has its own code, so that loadKey can tell a key not yet made from one it
    // failed to read.
    if (fd < 0)
        return errno == ENOENT ? errSecNoSuchKeychain : errSecIO;
    out->clear();
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return errSecIO;
        }
        if (n == 0)
            break;
        out->append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return errSecSuccess;
}

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    // One write may take fewer bytes than asked, so the rest is sent from where it stopped.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A save killed half-way leaves its temporary copy ("<file>.tmp<pid>"): those
// older than ten minutes are removed before the next write. Younger ones may
// be another process's save in progress, where the file lock could not be had.
constexpr std::time_t kStaleTemporarySeconds = 600;

void removeStaleTemporaryCopies(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // A path without a slash lies in the current folder.
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Only the prefix followed by digits alone counts: for "a" the name "a.tmp123" matches,
        // while "a.tmp" and "a.tmp12x" are passed over.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
            continue;
        const std::string file = folder + '/' + name;
        struct stat st {};
        // lstat looks at a link itself, so links are skipped. A time in the future is skipped too;
        // a copy 601 seconds old goes, one of 600 stays.
        if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_mtime <= now &&
            now - st.st_mtime > kStaleTemporarySeconds)
            ::unlink(file.c_str());
    }
    ::closedir(dir);
}

// Owner-only, through a temporary file, so a reader never sees half a file.
OSStatus writeReplacing(const std::string& path, const std::string& bytes)
{
    removeStaleTemporaryCopies(path);
    // The process ID keeps two processes from writing the same temporary file; threads of one
    // process are kept apart by gKeychainMutex.
    std::string temp = path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return errSecIO;
    // The mode given to open applies only to a new file, so fchmod also covers a leftover one.
    // fsync comes before the rename, so that the final name is not given to data still unwritten.
    bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    // close stands first so that it runs even after an earlier failure.
    ok = (::close(fd) == 0) && ok;
    // rename swaps the file in one step; if anything failed, the old file is still in place.
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return errSecIO;
    }
    return errSecSuccess;
}

// The key file, made on first use with a fresh random key; an existing one
// must hold exactly one key and be readable by its owner only.
OSStatus loadKey(const std::string& path, bool create, unsigned char key[crypto_secretbox_KEYBYTES])
{
    const std::string keyPath = keyPathOf(path);
    std::string bytes;
    OSStatus status = readWhole(keyPath, &bytes);
    // Only SecKeychainCreate asks for a key to be made. For the other callers a missing key means
    // the items cannot be decoded, hence errSecDecode below.
    if (status == errSecNoSuchKeychain && create) {
        crypto_secretbox_keygen(key);
        // O_EXCL makes this fail if the file has appeared meanwhile; overwriting a key would make
        // everything sealed with it unreadable.
        int fd = ::open(keyPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return errSecIO;
        bool ok = ::fchmod(fd, 0600) == 0 &&
                  writeAll(fd, std::string(reinterpret_cast<char*>(key), crypto_secretbox_KEYBYTES)) &&
                  ::fsync(fd) == 0;
        ok = (::close(fd) == 0) && ok;
        if (!ok) {
            ::unlink(keyPath.c_str());
            return errSecIO;
        }
        return errSecSuccess;
    }
    if (status != errSecSuccess)
        return status == errSecNoSuchKeychain ? errSecDecode : status;
    struct stat st {};
    // 077 covers the group and other bits: mode 0600 passes, 0640 is refused.
    if (::stat(keyPath.c_str(), &st) != 0 || (st.st_mode & 077) != 0 || bytes.size() != crypto_secretbox_KEYBYTES) {
        sodium_memzero(bytes.data(), bytes.size());
        return errSecDecode;
    }
    std::memcpy(key, bytes.data(), crypto_secretbox_KEYBYTES);
    // Wipes the copy read from disk; the caller must wipe its own key after use.
    sodium_memzero(bytes.data(), bytes.size());
    return errSecSuccess;
}

// Items file: one line per item, "service account sealed", each in hex.
OSStatus loadItems(const std::string& path, std::vector<Item>* items)
{
    std::string text;
    OSStatus status = readWhole(path, &text);
    if (status != errSecSuccess)
        return status;
    items->clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a newline is still read.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        std::size_t a = line.find(' ');
        // Without a first space the second search is skipped, as npos + 1 would wrap to 0 and
        // search from the start.
        std::size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
        Item item;
        // For "73 61 ff" the spaces are at 2 and 5, giving the three fields. One malformed line
        // fails the whole load, so that a later save cannot silently drop it.
        if (b == std::string::npos || !fromHex(line.substr(0, a), &item.service) ||
            !fromHex(line.substr(a + 1, b - a - 1), &item.account) || !fromHex(line.substr(b + 1), &item.sealed))
            return errSecDecode;
        items->push_back(std::move(item));
    }
    return errSecSuccess;
}

// An empty list writes an empty file, which is how a new keychain starts.
OSStatus saveItems(const std::string& path, const std::vector<Item>& items)
{
    std::string text;
    for (const Item& item : items)
        text += toHex(item.service) + ' ' + toHex(item.account) + ' ' + toHex(item.sealed) + '\n';
    return writeReplacing(path, text);
}

OSStatus seal(const std::string& path, const void* data, UInt32 length, std::string* outSealed)
{
    unsigned char key[crypto_secretbox_KEYBYTES];
    OSStatus status = loadKey(path, false, key);
    if (status != errSecSuccess)
        return status;
    // Room for the nonce, the authentication tag and the data: 24 + 16 + 5 = 45 bytes for a 5-byte
    // password.
    std::string sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + length, '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    // A fresh nonce each time, even for the same item: using one twice with the same key would
    // reveal how the two texts relate.
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    // Writes the tag and then the encrypted data behind the nonce.
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES, static_cast<const unsigned char*>(data), length, out, key);
    sodium_memzero(key, sizeof key);
    *outSealed = std::move(sealed);
    return errSecSuccess;
}

OSStatus unseal(const std::string& path, const std::string& sealed, std::string* outData)
{
    // Keeps the size subtraction below from wrapping. Exactly 40 bytes is valid and stands for an
    // empty password.
    if (sealed.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return errSecDecode;
    unsigned char key[crypto_secretbox_KEYBYTES];
    OSStatus status = loadKey(path, false, key);
    if (status != errSecSuccess)
        return status;
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.data());
    std::string data(sealed.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    // The tag is checked as part of opening, so changed data or a different key fails here instead
    // of giving wrong text.
    int failed =
        crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(data.data()), in + crypto_secretbox_NONCEBYTES,
                                   sealed.size() - crypto_secretbox_NONCEBYTES, in, key);
    sodium_memzero(key, sizeof key);
    if (failed != 0)
        return errSecDecode;
    *outData = std::move(data);
    return errSecSuccess;
}

// Points into the vector, so the result is valid only until items are added or removed.
Item* findItem(std::vector<Item>& items, const std::string& service, const std::string& account)
{
    for (Item& item : items)
        if (item.service == service && item.account == account)
            return &item;
    return nullptr;
}

OSStatus makeItemRef(const std::string& path, const std::string& service, const std::string& account,
                     SecKeychainItemRef* itemRef)
{
    // A null itemRef means the caller wants no reference, which is not an error.
    if (itemRef == nullptr)
        return errSecSuccess;
    *itemRef = new (std::nothrow) OpaqueSecKeychainItemRef{path, service, account};
    return *itemRef == nullptr ? errSecAllocate : errSecSuccess;
}

// The names come with a length and need no terminator; a null pointer gives an empty name whatever
// the length.
std::string textOf(const char* s, UInt32 length)
{
    return s == nullptr ? std::string() : std::string(s, length);
}

// Runs `work` on the items of the keychain file at `path`, under the one lock
// and once libsodium is ready; a failure to read them or an exception is
// answered as the keychain would.
template <class Work>
OSStatus withItems(const std::string& path, Work&& work)
{
    if (!sodiumReady())
        return errSecAllocate;
    try {
        // The process lock comes first and the file lock second, the same order as in
        // SecKeychainCreate, so the two cannot wait for each other.
        std::lock_guard<std::mutex> lock(gKeychainMutex);
        KeychainFileLock fileLock(path);
        if (!fileLock.held())
            return OSStatus(errSecIO);
        std::vector<Item> items;
        const OSStatus status = loadItems(path, &items);
        // A keychain that was never created ends here with errSecNoSuchKeychain.
        if (status != errSecSuccess)
            return status;
        // Both locks are still held while the work runs. It must not call a function that takes
        // gKeychainMutex, since that mutex cannot be locked twice by one thread.
        return work(items);
    } catch (...) {
        return errSecAllocate;
    }
}

}  // namespace

extern "C" {

// Succeeds even if no keychain exists at the path; that shows at the first status or item call.
// The caller releases the reference with CFRelease.
OSStatus SecKeychainOpen(const char* pathName, SecKeychainRef* keychain)
{
    if (pathName == nullptr || *pathName == '\0' || keychain == nullptr)
        return errSecParam;
    *keychain = new (std::nothrow) OpaqueSecKeychainRef{pathName};
    return *keychain == nullptr ? errSecAllocate : errSecSuccess;
}

// The password, the prompt flag and the access object are ignored; the keychain is protected by
// its key file.
OSStatus SecKeychainCreate(const char* pathName, UInt32, const void*, Boolean, SecAccessRef, SecKeychainRef* keychain)
{
    if (pathName == nullptr || *pathName == '\0' || keychain == nullptr)
        return errSecParam;
    if (!sodiumReady())
        return errSecAllocate;
    // Takes the locks itself, as withItems would fail on the items file that does not exist yet.
    std::lock_guard<std::mutex> lock(gKeychainMutex);
    KeychainFileLock fileLock(pathName);
    if (!fileLock.held())
        return errSecIO;
    struct stat st {};
    // Tested under the file lock, so two processes cannot both find the path free and create it.
    if (::stat(pathName, &st) == 0)
        return errSecDuplicateKeychain;
    unsigned char key[crypto_secretbox_KEYBYTES];
    // Needed only for the key file it makes or checks, so the key in memory is wiped at once.
    OSStatus status = loadKey(pathName, true, key);
    sodium_memzero(key, sizeof key);
    // The key comes before the items file. If this save fails, the next attempt reuses the key;
    // the other way round, a failure could leave a keychain without a key that could no longer be
    // created.
    if (status == errSecSuccess)
        status = saveItems(pathName, {});
    if (status != errSecSuccess)
        return status;
    return SecKeychainOpen(pathName, keychain);
}

OSStatus SecKeychainGetStatus(SecKeychainRef keychain, SecKeychainStatus* keychainStatus)
{
    if (keychain == nullptr || keychainStatus == nullptr)
        return errSecParam;
    std::lock_guard<std::mutex> lock(gKeychainMutex);
    struct stat st {};
    // Only existence is tested; an existing keychain is reported as unlocked, readable and
    // writable.
    if (::stat(keychain->path.c_str(), &st) != 0)
        return errSecNoSuchKeychain;
    *keychainStatus = kSecUnlockStateStatus | kSecReadPermStatus | kSecWritePermStatus;
    return errSecSuccess;
}

OSStatus SecKeychainAddGenericPassword(SecKeychainRef keychain, UInt32 serviceNameLength, const char* serviceName,
                                       UInt32 accountNameLength, const char* accountName, UInt32 passwordLength,
                                       const void* passwordData, SecKeychainItemRef* itemRef)
{
    // A null password with length 0 is accepted and stored as an empty one.
    if (keychain == nullptr || (passwordData == nullptr && passwordLength != 0))
        return errSecParam;
    return withItems(keychain->path, [&](std::vector<Item>& items) {
        Item item{textOf(serviceName, serviceNameLength), textOf(accountName, accountNameLength), {}};
        // An existing item is not overwritten; its password is changed through
        // SecKeychainItemModifyAttributesAndData. The cast gives the lambda's returns one type, as
        // its deduced result needs.
        if (findItem(items, item.service, item.account) != nullptr)
            return OSStatus(errSecDuplicateItem);
        // Sealed before the list is changed, so a key failure leaves the file as it was.
        OSStatus status = seal(keychain->path, passwordData, passwordLength, &item.sealed);
        if (status != errSecSuccess)
            return status;
        items.push_back(item);
        status = saveItems(keychain->path, items);
        if (status != errSecSuccess)
            return status;
        return makeItemRef(keychain->path, item.service, item.account, itemRef);
    });
}

OSStatus SecKeychainFindGenericPassword(CFTypeRef keychainOrArray, UInt32 serviceNameLength, const char* serviceName,
                                        UInt32 accountNameLength, const char* accountName, UInt32* passwordLength,
                                        void** passwordData, SecKeychainItemRef* itemRef)
{
    // The argument is taken as a single keychain; an array must not be passed.
    auto* keychain = static_cast<const OpaqueSecKeychainRef*>(keychainOrArray);
    if (keychain == nullptr)
        return errSecNoSuchKeychain;
    // Data and length are wanted together or not at all. With neither, the item is only looked up
    // and the key file is not read.
    if ((passwordData != nullptr) != (passwordLength != nullptr))
        return errSecParam;
    return withItems(keychain->path, [&](std::vector<Item>& items) {
        OSStatus status = errSecSuccess;
        const std::string service = textOf(serviceName, serviceNameLength);
        const std::string account = textOf(accountName, accountNameLength);
        Item* item = findItem(items, service, account);
        if (item == nullptr)
            return OSStatus(errSecItemNotFound);
        if (passwordData != nullptr) {
            std::string data;
            status = unseal(keychain->path, item->sealed, &data);
            if (status != errSecSuccess)
                return status;
            // The length stands in front of the buffer, for FreeContent.
            auto* block = static_cast<char*>(std::malloc(sizeof(std::size_t) + data.size() + 1));
            if (block == nullptr) {
                sodium_memzero(data.data(), data.size());
                return OSStatus(errSecAllocate);
            }
            // With an 8-byte size_t the password "abc" takes 8 + 3 + 1 = 12 bytes, and the caller
            // gets the address 8 bytes in.
            std::size_t size = data.size();
            std::memcpy(block, &size, sizeof size);
            std::memcpy(block + sizeof size, data.data(), size);
            // The closing zero is a convenience for text and is not counted in the length.
            block[sizeof size + size] = '\0';
            *passwordLength = static_cast<UInt32>(size);
            *passwordData = block + sizeof size;
            // The plain text now lives only in the caller's block, which
            // SecKeychainItemFreeContent wipes.
            sodium_memzero(data.data(), data.size());
        }
        status = makeItemRef(keychain->path, service, account, itemRef);
        // On failure the caller is not expected to free anything, so the password block is taken
        // back.
        if (status != errSecSuccess && passwordData != nullptr) {
            SecKeychainItemFreeContent(nullptr, *passwordData);
            *passwordData = nullptr;
        }
        return status;
    });
}

OSStatus SecKeychainItemModifyAttributesAndData(SecKeychainItemRef itemRef, const SecKeychainAttributeList* attrList,
                                                UInt32 length, const void* data)
{
    // Only the data can be changed, so an attribute list is refused.
    if (itemRef == nullptr || attrList != nullptr || (data == nullptr && length != 0))
        return errSecParam;
    return withItems(itemRef->path, [&](std::vector<Item>& items) {
        Item* item = findItem(items, itemRef->service, itemRef->account);
        if (item == nullptr)
            return OSStatus(errSecItemNotFound);
        // Replaces the sealed data in the loaded list; the file changes only with the save, so a
        // failed seal leaves the old password stored.
        const OSStatus status = seal(itemRef->path, data, length, &item->sealed);
        return status != errSecSuccess ? status : saveItems(itemRef->path, items);
    });
}

OSStatus SecKeychainItemDelete(SecKeychainItemRef itemRef)
{
    if (itemRef == nullptr)
        return errSecParam;
    return withItems(itemRef->path, [&](std::vector<Item>& items) {
        for (auto it = items.begin(); it != items.end(); ++it)
            if (it->service == itemRef->service && it->account == itemRef->account) {
                // Erasing invalidates the iterator, so the loop is left at once. The caller's
                // reference remains and still has to be released.
                items.erase(it);
                return saveItems(itemRef->path, items);
            }
        return OSStatus(errSecItemNotFound);
    });
}

// Takes only pointers handed out by SecKeychainFindGenericPassword, as it relies on the length in
// front of them. It takes no lock, so the find call can use it while holding them.
OSStatus SecKeychainItemFreeContent(SecKeychainAttributeList*, void* data)
{
    if (data != nullptr) {
        char* block = static_cast<char*>(data) - sizeof(std::size_t);
        std::size_t size = 0;
        std::memcpy(&size, block, sizeof size);
        // Wiped before it is freed, so the password does not linger in released memory.
        sodium_memzero(data, size);
        std::free(block);
    }
    return errSecSuccess;
}

}  // extern "C"

// Chosen by the static type of the argument. These references have no count, so each is released
// exactly once; passed as a plain CFTypeRef, one would reach the string version and be read as a
// string.
void CFRelease(SecKeychainRef cf)
{
    delete cf;
}
// Frees only the reference; the stored item stays until SecKeychainItemDelete removes it.
void CFRelease(SecKeychainItemRef cf)
{
    delete cf;
}
