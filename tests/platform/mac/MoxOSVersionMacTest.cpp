#include "MoxOSVersion_mac.h"

#include <gtest/gtest.h>

#include "MoxOSVersion.h"
#include "standin/apple/Gestalt.h"

namespace {

TEST(MacOSVersion, DecodesTheBinaryCodedAnswer)
{
    // The lowest hex digit is the patch, the next the minor, and the two above them the tens and
    // ones of the major: 0x1068 gives 10, 6, 8. A digit above 9 is still counted, so 0x0F12 gives
    // 0 * 10 + 15 = 15 as its major.
    const struct {
        SInt32 answer;
        const char* text;
        std::uint16_t major, minor, patch;
    } cases[] = {
        {0x1068, "Mac OS X 10.6.8 (Intel, 64-bit)", 10, 6, 8}, {0x0904, "Mac OS 9.0.4 (Intel, 64-bit)", 9, 0, 4},
        {0x1099, "Mac OS X 10.9.9 (Intel, 64-bit)", 10, 9, 9}, {0x1104, "Mac OS X 11.0.4 (Intel, 64-bit)", 11, 0, 4},
        {0x0F12, "Mac OS X 15.1.2 (Intel, 64-bit)", 15, 1, 2},
    };
    for (const auto& c : cases) {
        GestaltStandinSetAnswer(gestaltSystemVersion, noErr, c.answer);
        // 99 is no expected value, so an output that is never written shows up as a mismatch.
        std::uint16_t major = 99, minor = 99, patch = 99;
        EXPECT_EQ(macOSVersion(&major, &minor, &patch), c.text);
        EXPECT_EQ(major, c.major);
        EXPECT_EQ(minor, c.minor);
        EXPECT_EQ(patch, c.patch);
    }
    GestaltStandinReset();
}

TEST(MacOSVersion, FailedQueryGivesEmptyTextAndZeros)
{
    // When the query fails, the outputs must be overwritten with 0, not left at 99.
    GestaltStandinSetAnswer(gestaltSystemVersion, gestaltUndefSelectorErr, 0);
    std::uint16_t major = 99, minor = 99, patch = 99;
    EXPECT_EQ(macOSVersion(&major, &minor, &patch), "");
    EXPECT_EQ(major, 0);
    EXPECT_EQ(minor, 0);
    EXPECT_EQ(patch, 0);
    EXPECT_EQ(moxOSVersionText(), "");
    GestaltStandinReset();
    EXPECT_EQ(macOSVersion(nullptr, nullptr, nullptr), "Mac OS X 10.9.9 (Intel, 64-bit)");
}

TEST(MacOSVersion, CoreFoundationVersionComparisons)
{
    const double saved = kCFCoreFoundationVersionNumber;
    // A fraction in the current version does not break equality with a whole number: 550.52 equals
    // 550.0 and is not below it, while 549.9 is below 550.0 and not equal.
    const struct {
        double current;
        double asked;
        bool equal;
        bool below;
    } cases[] = {
        {550.0, 550.0, true, false}, {550.52, 550.0, true, false},  {551.0, 550.0, false, false},
        {549.9, 550.0, false, true}, {550.52, 550.52, true, false},
    };
    for (const auto& c : cases) {
        kCFCoreFoundationVersionNumber = c.current;
        EXPECT_EQ(macOSVersionE(c.asked), c.equal) << c.current << " vs " << c.asked;
        EXPECT_EQ(macOSVersionLT(c.asked), c.below) << c.current << " vs " << c.asked;
    }
    kCFCoreFoundationVersionNumber = saved;
}

// Runs with the default time zone set to a fixed offset, and restores the
// machine's zone after.
class FileDateInZone : public ::testing::Test {
protected:
    void useOffset(double seconds)
    {
        // Create hands over a reference that this method owns, so it is released once the zone is
        // the default.
        CFTimeZoneRef zone = CFTimeZoneCreateWithTimeIntervalFromGMT(kCFAllocatorDefault, seconds);
        CFTimeZoneSetDefault(zone);
        CFRelease(zone);
    }
    void TearDown() override
    {
        CFTimeZoneRef system = CFTimeZoneCopySystem();
        CFTimeZoneSetDefault(system);
        CFRelease(system);
    }
};

// 2013-04-05 12:00:00 UTC in seconds since 1904.
constexpr UInt64 kNoonUTC = 3448008000ULL;
// 1970-01-01 00:00:00 UTC in seconds since 1904.
constexpr UInt64 kStartOf1970 = 2082844800ULL;

TEST_F(FileDateInZone, UTCFileDateBecomesLocalAndDropsTheFraction)
{
    const struct {
        UInt64 since1904;
        double offset;
        UInt16 fraction;
        MoxDateTimeComponents local;
    } cases[] = {
        {kNoonUTC, 3600, 49152, {2013, 4, 5, 13, 0, 0, 0}},  // .750, one hour ahead
        {kNoonUTC, 0, 0, {2013, 4, 5, 12, 0, 0, 0}},
        {kNoonUTC, -13 * 3600, 65535, {2013, 4, 4, 23, 0, 0, 0}},  // the day before
        // Before 1970 a whole second stays that second, and a fraction is
        // dropped towards the earlier one.
        {kStartOf1970 - 3600, 0, 0, {1969, 12, 31, 23, 0, 0, 0}},
        {kStartOf1970 - 3600, 0, 32768, {1969, 12, 31, 23, 0, 0, 0}},
        {0, 0, 0, {1904, 1, 1, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        useOffset(c.offset);
        // The seconds are split into the upper 16 and lower 32 bits, and the fraction counts
        // 1/65536 of a second. 65535 is just short of a full second, yet the result must stay at
        // 23:00:00.
        UTCDateTime utc{static_cast<UInt16>(c.since1904 >> 32), static_cast<UInt32>(c.since1904 & 0xFFFFFFFF),
                        c.fraction};
        MoxDateTime date;
        setDateTime(date, utc);
        EXPECT_EQ(date.decodeDateTime(), c.local) << c.since1904 << " " << c.offset;
    }
}

}  // namespace
