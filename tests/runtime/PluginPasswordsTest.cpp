// Password preferences: the older scrambled form byte for byte, and the
// protected form of this build (DPAPI or the keychain) read back in clear,
// with the older form still read.
#include "PluginPasswords.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <random>
#include <string>

#include "MoxFileRef.h"

namespace {

namespace fs = std::filesystem;

ucstring U8(const std::string& s)
{
    return ucstringFromUTF8String(s, false);
}
std::string utf8(const ucstring& s)
{
    return ucstringToUTF8String(s);
}

// ---- scrambling

struct ScrambleCase {
    const char* name;
    std::string value;
    std::string form;
};

// The forms older versions wrote; "abc" shows the layout: filler, C, filler,
// B, filler, A, filler.
const ScrambleCase kScrambleCases[] = {
    {"empty", "", ""},
    {"three letters", "abc", "QCtBoAd"},
    {"one letter", "a", "8AF"},
    {"digits stay", "12", "1j2Z"},
    {"upper case swaps down", "AB", "xQwr"},
};

TEST(PasswordScramble, KnownFormsBothWays)
{
    for (const auto& c : kScrambleCases) {
        EXPECT_EQ(encryptPassword(c.value), c.form) << c.name;
        EXPECT_EQ(decryptPassword(c.form), c.value) << c.name;
    }
}

// Every length and every byte value comes back, and the mapped bytes stand
// where the layout puts them.
TEST(PasswordScramble, RoundTripOverLengthsAndBytes)
{
    std::mt19937 random(7);
    for (std::size_t n = 1; n <= 70; ++n) {
        std::string value;
        for (std::size_t i = 0; i < n; ++i)
            value.push_back(static_cast<char>(random() % 256));
        const std::string form = encryptPassword(value);
        ASSERT_EQ(form.size(), n % 2 ? 2 * n + 1 : 2 * n) << n;
        EXPECT_EQ(decryptPassword(form), value) << n;
        for (std::size_t i = 0; i < n; ++i) {
            unsigned char in = static_cast<unsigned char>(value[i]);
            unsigned char out = static_cast<unsigned char>(form[n % 2 + 2 * i]);
            bool letter = (in >= 'a' && in <= 'z') || (in >= 'A' && in <= 'Z');
            if (!letter)
                EXPECT_EQ(out, in) << "length " << n << " byte " << i;
            else
                EXPECT_NE(!!std::isupper(out), !!std::isupper(in)) << "case swaps, length " << n;
        }
    }
}

TEST(PasswordScramble, ShortFormsGiveEmptyValues)
{
    EXPECT_EQ(decryptPassword(""), "");
    EXPECT_EQ(decryptPassword("Z"), "");
}

// The fillers start from the last byte, so two values that differ only there
// scramble differently elsewhere too; one not in the table starts at a fixed place.
TEST(PasswordScramble, FillersFollowTheLastByte)
{
    EXPECT_NE(encryptPassword("secret1").substr(0, 1), encryptPassword("secret2").substr(0, 1));
    EXPECT_EQ(encryptPassword("ab!").substr(0, 1), encryptPassword("xy?").substr(0, 1));
}

// ---- protected storage

class ProtectedPasswordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::atomic<unsigned> counter{0};
        std::random_device random;
        root = fs::temp_directory_path() / ("moxpw-" + std::to_string(random()) + "-" + std::to_string(counter++));
        fs::create_directories(root);
        const std::u8string text = root.lexically_normal().make_preferred().u8string();
        folder = MoxFileRef(U8(std::string(text.begin(), text.end())));
        ASSERT_TRUE(folder.defined());
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
    MoxFileRef folder;
};

TEST_F(ProtectedPasswordTest, ValuesRoundTripWithoutTheClearTextInTheFile)
{
    // Every unit comes back, beyond U+00FF and surrogate pairs included.
    const std::u16string values[] = {u"hunter2", u"", u"p\u00e4sswo\u0308rd \u20ac \U0001F511", u"a;b?c\"{}'$", u"x"};
    for (const auto& v : values) {
        const ucstring value(v.begin(), v.end());
        ucstring stored;
        ASSERT_EQ(utf8(protectPasswordPref(U8("SMTPPassword"), value, folder, &stored)), "") << utf8(value);
        EXPECT_TRUE(isProtectedPasswordPref(stored));
        EXPECT_FALSE(passwordPrefNeedsProtecting(stored));
        if (v.size() > 1)
            EXPECT_EQ(stored.find(value), ucstring::npos) << utf8(value);
        ucstring clear;
        ASSERT_EQ(utf8(readPasswordPref(U8("smtppassword "), stored, folder, &clear)), "") << utf8(value);
        EXPECT_EQ(clear, value);
    }
}

TEST_F(ProtectedPasswordTest, NamesKeepTheirOwnValues)
{
    ucstring first, second;
    ASSERT_EQ(utf8(protectPasswordPref(U8("MailPassword"), U8("one"), folder, &first)), "");
    ASSERT_EQ(utf8(protectPasswordPref(U8("FTPPassword"), U8("two"), folder, &second)), "");
    ucstring clear;
    ASSERT_EQ(utf8(readPasswordPref(U8("MailPassword"), first, folder, &clear)), "");
    EXPECT_EQ(utf8(clear), "one");
    ASSERT_EQ(utf8(readPasswordPref(U8("FTPPassword"), second, folder, &clear)), "");
    EXPECT_EQ(utf8(clear), "two");
}

// A value of an older version reads, and is the kind a save protects again.
TEST_F(ProtectedPasswordTest, OldScrambledValuesStillRead)
{
    struct Case {
        std::string stored;
        std::string clear;
    } cases[] = {
        {"QCtBoAd", "abc"},
        {encryptPassword("s\xE9"
                         "cret"),
         "s\xE9"
         "cret"},  // Latin-1 bytes, one unit each
        {"", ""},
    };
    for (const auto& c : cases) {
        const ucstring stored = ucstringFromString(c.stored);
        EXPECT_FALSE(isProtectedPasswordPref(stored));
        EXPECT_TRUE(passwordPrefNeedsProtecting(stored));
        ucstring clear = U8("left over");
        ASSERT_EQ(utf8(readPasswordPref(U8("P"), stored, folder, &clear)), "");
        EXPECT_EQ(clear, ucstringFromString(c.clear));
    }
}

// No scrambled form can begin with a marker: its first two bytes always hold
// a digit or letter filler.
TEST_F(ProtectedPasswordTest, ScrambledFormsNeverLookProtected)
{
    const std::string tricky[] = {"#!dpapi:x", "#!keychain:", "#!", "!#!dpapi:", "##!!"};
    for (const auto& v : tricky)
        EXPECT_FALSE(isProtectedPasswordPref(ucstringFromString(encryptPassword(v)))) << v;
}

TEST_F(ProtectedPasswordTest, DamagedAndForeignValuesFailClearly)
{
    struct Case {
        const char* name;
        const char* stored;
    } cases[] = {
        {"damaged DPAPI value", "#!dpapi:zz"},
        {"missing keychain item", "#!keychain:NOSUCHITEM"},
    };
    for (const auto& c : cases) {
        ucstring clear = U8("left over");
        const ucstring error = readPasswordPref(U8("NoSuchItem"), U8(c.stored), folder, &clear);
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_TRUE(clear.empty()) << c.name;
    }
    ucstring stored = U8("kept");
    EXPECT_FALSE(protectPasswordPref(U8("  "), U8("x"), folder, &stored).empty());
    EXPECT_EQ(utf8(stored), "kept");
}

}  // namespace
