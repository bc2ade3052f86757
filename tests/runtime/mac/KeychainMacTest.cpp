// The macOS form's keychain: where it keeps its files, that they are the
// owner's alone and hold no clear value, and the stand-in's answers.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "MoxFileRef.h"
#include "PluginPasswords.h"
#include "standin/apple/Security.h"

namespace {

namespace fs = std::filesystem;

// Stores and reads passwords through protectPasswordPref and readPasswordPref in a folder made
// anew for each test, then looks at the files this leaves. Storing hands back a reference text,
// which reading takes together with the preference's name and the folder to get the clear value.
// Both answer with an error text that is empty on success, so the checks compare it with an empty
// string. One test calls the SecKeychain functions directly instead, on the same path.
std::string utf8(const ucstring& s)
{
    return ucstringToUTF8String(s);
}
ucstring U8(const std::string& s)
{
    return ucstringFromUTF8String(s, false);
}

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The permission bits without the file type; 0 when stat fails, so that a missing file cannot pass
// for one of mode 0600.
unsigned modeOf(const fs::path& p)
{
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

class KeychainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::atomic<unsigned> counter{0};
        std::random_device random;
        // The random number keeps test processes apart, the counter the tests within one process.
        root = fs::temp_directory_path() / ("moxkc-" + std::to_string(random()) + "-" + std::to_string(counter++));
        fs::create_directories(root);
        folder = MoxFileRef(U8(root.string()));
        // Only the path is built here; the file comes with the first stored password or with
        // SecKeychainCreate.
        keychain = root / "Mox Sorvane.keychain";
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root, keychain;
    MoxFileRef folder;
};

TEST_F(KeychainTest, TheFirstPasswordMakesOwnerOnlyFilesWithoutTheClearValue)
{
    ucstring stored;
    ASSERT_EQ(utf8(protectPasswordPref(U8("DBPassword"), U8("correct horse battery"), folder, &stored)), "");
    EXPECT_EQ(utf8(stored), "#!keychain:DBPASSWORD");
    ASSERT_TRUE(fs::exists(keychain));
    ASSERT_TRUE(fs::exists(keychain.string() + ".key"));
    EXPECT_EQ(modeOf(keychain), 0600u);
    EXPECT_EQ(modeOf(keychain.string() + ".key"), 0600u);
    EXPECT_EQ(fs::file_size(keychain.string() + ".key"), 32u);
    EXPECT_EQ(readFile(keychain).find("correct horse"), std::string::npos);

    // A second value replaces the item in place, and the key stays.
    const std::string key = readFile(keychain.string() + ".key");
    // The lower-case name must reach the same item, since the read below uses the first spelling
    // and expects the new value.
    ASSERT_EQ(utf8(protectPasswordPref(U8("dbpassword"), U8("new"), folder, &stored)), "");
    ucstring clear;
    ASSERT_EQ(utf8(readPasswordPref(U8("DBPassword"), stored, folder, &clear)), "");
    EXPECT_EQ(utf8(clear), "new");
    EXPECT_EQ(readFile(keychain.string() + ".key"), key);
}

// A key that is gone, replaced or readable by others opens nothing.
TEST_F(KeychainTest, AnUnsafeOrWrongKeyOpensNothing)
{
    ucstring stored;
    ASSERT_EQ(utf8(protectPasswordPref(U8("P"), U8("secret"), folder, &stored)), "");
    const fs::path key = keychain.string() + ".key";
    struct Case {
        const char* name;
        void (*spoil)(const fs::path&);
    } cases[] = {
        {"key readable by others", [](const fs::path& k) { ::chmod(k.c_str(), 0644); }},
        {"key replaced",
         [](const fs::path& k) {
             ::chmod(k.c_str(), 0600);
             // The mode goes back to 0600 first, because the case before left 0644 and the read
             // could fail for that again. 32 bytes is the length of a proper key, so only the
             // content differs.
             std::ofstream(k, std::ios::binary) << std::string(32, 'k');
         }},
        {"key cut short", [](const fs::path& k) { std::ofstream(k, std::ios::binary) << "short"; }},
    };
    // The cases run in order on one key file, and nothing restores it between them.
    for (const auto& c : cases) {
        c.spoil(key);
        // Filled beforehand, so that an empty text afterwards shows the failed read cleared it.
        ucstring clear = U8("left over");
        const std::string error = utf8(readPasswordPref(U8("P"), stored, folder, &clear));
        EXPECT_EQ(error.rfind("Could not read the Password from the Keychain; MacError: ", 0), 0u)
            << c.name << ": " << error;
        EXPECT_TRUE(clear.empty()) << c.name;
        EXPECT_EQ(error.find("secret"), std::string::npos);
    }
}

TEST_F(KeychainTest, TheStandInAnswersAsTheKeychainDoes)
{
    SecKeychainRef kc = nullptr;
    const std::string path = keychain.string();
    // Opening succeeds although no file exists yet; only the status call tells that the keychain
    // is missing.
    ASSERT_EQ(SecKeychainOpen(path.c_str(), &kc), errSecSuccess);
    SecKeychainStatus status = 0;
    EXPECT_EQ(SecKeychainGetStatus(kc, &status), errSecNoSuchKeychain);
    CFRelease(kc);
    ASSERT_EQ(SecKeychainCreate(path.c_str(), 0, nullptr, false, nullptr, &kc), errSecSuccess);
    SecKeychainRef again = nullptr;
    EXPECT_EQ(SecKeychainCreate(path.c_str(), 0, nullptr, false, nullptr, &again), errSecDuplicateKeychain);

    struct Case {
        const char* account;
        const char* data;
        OSStatus add;
    } cases[] = {{"a", "1", errSecSuccess}, {"b", "", errSecSuccess}, {"a", "2", errSecDuplicateItem}};
    // Empty data is accepted as a value, while the second "a" is refused and must leave the first
    // one's "1" in place, as the find below checks. The lengths 3 and 1 are those of "svc" and the
    // one-letter accounts.
    for (const auto& c : cases)
        EXPECT_EQ(SecKeychainAddGenericPassword(kc, 3, "svc", 1, c.account, static_cast<UInt32>(std::strlen(c.data)),
                                                c.data, nullptr),
                  c.add)
            << c.account;
    UInt32 length = 0;
    void* data = nullptr;
    ASSERT_EQ(SecKeychainFindGenericPassword(kc, 3, "svc", 1, "a", &length, &data, nullptr), errSecSuccess);
    EXPECT_EQ(std::string(static_cast<char*>(data), length), "1");
    // The data found is the caller's to free; its end is given by length, not by a terminator.
    SecKeychainItemFreeContent(nullptr, data);
    EXPECT_EQ(SecKeychainFindGenericPassword(kc, 3, "svc", 1, "z", &length, &data, nullptr), errSecItemNotFound);
    EXPECT_EQ(SecKeychainFindGenericPassword(kc, 3, "other", 1, "a", &length, &data, nullptr), errSecItemNotFound);

    SecKeychainItemRef item = nullptr;
    ASSERT_EQ(SecKeychainFindGenericPassword(kc, 3, "svc", 1, "b", nullptr, nullptr, &item), errSecSuccess);
    EXPECT_EQ(SecKeychainItemDelete(item), errSecSuccess);
    // The reference outlives the item it names: a second delete finds nothing, yet the reference
    // must still be released.
    EXPECT_EQ(SecKeychainItemDelete(item), errSecItemNotFound);
    CFRelease(item);
    EXPECT_EQ(SecKeychainFindGenericPassword(nullptr, 3, "svc", 1, "a", &length, &data, nullptr), errSecNoSuchKeychain);
    CFRelease(kc);
}

// Saves killed half-way leave their temporary copies: the next write removes
// those older than ten minutes and nothing else.
TEST_F(KeychainTest, AWriteRemovesTheTemporaryCopiesOfSavesKilledLongAgo)
{
    ucstring first;
    ASSERT_EQ(utf8(protectPasswordPref(U8("P"), U8("one"), folder, &first)), "");
    const auto now = fs::file_time_type::clock::now();
    // Age and name both decide. 11 minutes and a day are past the limit and 9 minutes is not,
    // which leaves a minute on either side for a slow run. The last three are an hour old but
    // stay, as their names are not the keychain's own followed by .tmp and digits.
    struct Case {
        const char* suffix;
        int minutesOld;
        bool kept;
    } cases[] = {
        {".tmp4242", 11, false}, {".tmp7", 60 * 24, false}, {".tmp4243", 9, true},
        {".tmpabc", 60, true},   {".tmp", 60, true},        {".lock.tmp1", 60, true},
    };
    for (const auto& c : cases) {
        const fs::path copy = keychain.string() + c.suffix;
        std::ofstream(copy, std::ios::binary) << std::string(1000, 'x');
        fs::last_write_time(copy, now - std::chrono::minutes(c.minutesOld));
    }
    ucstring second;
    // Storing a different item sets off the removal, so that reading P afterwards shows the
    // keychain kept its earlier content.
    ASSERT_EQ(utf8(protectPasswordPref(U8("Q"), U8("two"), folder, &second)), "");
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(keychain.string() + c.suffix), c.kept) << c.suffix;
    ucstring clear;
    ASSERT_EQ(utf8(readPasswordPref(U8("P"), first, folder, &clear)), "");
    EXPECT_EQ(utf8(clear), "one");
}

// Two processes sharing the preferences folder store passwords at the same
// time: each rewrite keeps the items the other has just added, and the
// keychain both made on first use is one and the same.
TEST_F(KeychainTest, TwoProcessesAddingAtOnceLoseNoItem)
{
    constexpr int kEach = 40;
    // Counts failures instead of checking them, because it also runs in the child, whose failed
    // checks would not reach the parent's results.
    auto addAll = [this](const char* prefix) {
        int failures = 0;
        for (int i = 0; i < kEach; ++i) {
            ucstring stored;
            const std::string name = std::string(prefix) + std::to_string(i) + "Password";
            if (!protectPasswordPref(U8(name), U8(name + "-value"), folder, &stored).empty())
                ++failures;
        }
        return failures;
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves by _exit with its result as the exit code. Going on would run the rest of
    // the test twice, and its TearDown would delete the folder the parent is still using.
    if (child == 0)
        ::_exit(addAll("Child") == 0 ? 0 : 1);
    EXPECT_EQ(addAll("Parent"), 0);
    int status = 0;
    // Reading begins only once the child has ended, so that all 80 items should be there.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child process could not store all its passwords";

    for (const char* prefix : {"Parent", "Child"})
        for (int i = 0; i < kEach; ++i) {
            const std::string name = std::string(prefix) + std::to_string(i) + "Password";
            ucstring clear;
            // The bare prefix serves as the reference for each item, so the name passed is what
            // selects it.
            EXPECT_EQ(utf8(readPasswordPref(U8(name), U8("#!keychain:"), folder, &clear)), "") << name;
            EXPECT_EQ(utf8(clear), name + "-value");
        }
}

}  // namespace
