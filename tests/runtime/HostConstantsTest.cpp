/*
 * Checks how the host's interface version, product number and version text are kept and what is
 * derived from them. Each test stores values with setFMHostConstants and reads them back through
 * the accessors and the envIs... checks. The 8.x checks follow the parsed version text, while the
 * 11 and 15 checks follow the interface version number. The values are shared by the whole
 * process, so the fixture resets them after each test.
 */
#include "HostConstants.h"

#include <gtest/gtest.h>

namespace {

ucstring u(const char* text)
{
    return ucstringFromUTF8CStr(text);
}

// Every test leaves the constants as they are at load.
class HostConstants : public ::testing::Test {
protected:
    void TearDown() override { setFMHostConstants(0, 0, ucstring()); }
};

TEST_F(HostConstants, VersionTextParsesIntoThreeNumbers)
{
    const struct {
        const char* versionText;
        std::uint16_t major, minor, revision;
        const char* text;
        bool fm85Plus;
        bool fm802Or803;
    } cases[] = {
        {"Pro 12.0v3", 12, 0, 3, "12.0.3", true, false},
        {"Server 8.0v2", 8, 0, 2, "8.0.2", false, true},
        {"Server 8.0v3", 8, 0, 3, "8.0.3", false, true},
        {"Server 8.0v4", 8, 0, 4, "8.0.4", false, false},
        {"Server 8.1v2", 8, 1, 2, "8.1.2", false, false},
        {"Server 8.5v1", 8, 5, 1, "8.5.1", true, false},
        {"Server 8.4v9", 8, 4, 9, "8.4.9", false, false},
        {"ProAdvanced 14.0.1", 14, 0, 1, "14.0.1", true, false},
        {"15.0.1.137", 15, 0, 1, "15.0.1", true, false},
        {"15.0.1", 15, 0, 1, "15.0.1", true, false},
        {"FileMaker Server 19.4.2", 19, 4, 2, "19.4.2", true, false},
        {"", 0, 0, 0, "0.0.0", false, false},
        // A missing separator leaves the later numbers 0 instead of reading
        // the same digits again.
        {"Server 12", 12, 0, 0, "12.0.0", true, false},
        {"Server 14.1", 14, 1, 0, "14.1.0", true, false},
        {"Server 8.0", 8, 0, 0, "8.0.0", false, false},
    };
    for (const auto& c : cases) {
        // The interface version stays at 56 throughout, so differing flags can only come from the
        // text.
        setFMHostConstants(56, 5, u(c.versionText));
        // Starting at 99 shows up an output that was never written, which a start at 0 would hide
        // where 0 is expected.
        std::uint16_t major = 99, minor = 99, revision = 99;
        EXPECT_EQ(fmVersion(&major, &minor, &revision), u(c.text)) << c.versionText;
        EXPECT_EQ(major, c.major) << c.versionText;
        EXPECT_EQ(minor, c.minor) << c.versionText;
        EXPECT_EQ(revision, c.revision) << c.versionText;
        EXPECT_EQ(envIsFM_8_5_Plus(), c.fm85Plus) << c.versionText;
        EXPECT_EQ(envIsFM_8_0_2_Or_8_0_3(), c.fm802Or803) << c.versionText;
    }
}

TEST_F(HostConstants, NullPointersAreSkipped)
{
    setFMHostConstants(56, 5, u("Pro 12.0v3"));
    EXPECT_EQ(fmVersion(nullptr, nullptr, nullptr), u("12.0.3"));
}

TEST_F(HostConstants, InterfaceVersionGates)
{
    // The limits are 52 and 56, each tested with the number just below. The text says 15.0.1 in
    // every case, so the false results show that it plays no part.
    const struct {
        std::int16_t apiVersion;
        bool fm11Plus;
        bool fm15Plus;
    } cases[] = {
        {0, false, false}, {50, false, false}, {51, false, false}, {52, true, false},
        {55, true, false}, {56, true, true},   {255, true, true},
    };
    for (const auto& c : cases) {
        setFMHostConstants(c.apiVersion, 5, u("Server 15.0.1"));
        EXPECT_EQ(envIsFM_11_0_Plus(), c.fm11Plus) << c.apiVersion;
        EXPECT_EQ(envIsFM_15_0_Plus(), c.fm15Plus) << c.apiVersion;
    }
}

TEST_F(HostConstants, KeptValuesReadBackAndStartAtZero)
{
    // Holds in any test order because TearDown restores the zero values.
    EXPECT_EQ(constFMAPIVersion(), 0);
    EXPECT_EQ(constFMProduct(), 0);
    EXPECT_EQ(constFMVersionStr(), ucstring());
    EXPECT_FALSE(envIsFM_8_5_Plus());
    EXPECT_FALSE(envIsFM_11_0_Plus());
    setFMHostConstants(56, 5, u("Server 15.0.1"));
    EXPECT_EQ(constFMAPIVersion(), 56);
    EXPECT_EQ(constFMProduct(), 5);
    EXPECT_EQ(constFMVersionStr(), u("Server 15.0.1"));
}

}  // namespace
