/*
 * Checks that text turned into a CFString and back keeps its UTF-16 units, whether they are read
 * in place or copied out of a mutable string, and that normalizing a mutable copy gives the
 * expected units. A null reference has to read as empty text.
 */
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "text/mac/ucstring_mac.h"

namespace {

TEST(UcstringCFString, RoundTripsUnitsThroughBothCopyPaths)
{
    // A zero unit, a noncharacter and a lone surrogate would expose code that stops at zero or
    // re-encodes strictly.
    const ucstring cases[] = {U(u"Macintosh HD"), units({0xD83D, 0xDE00, 0x00, 0xFFFF, 0xD800}), ucstring()};
    for (const ucstring& text : cases) {
        CFStringRef immutable = ucstringCreateCFStringRef(text);
        ASSERT_NE(immutable, nullptr);
        EXPECT_EQ(CFStringGetLength(immutable), static_cast<CFIndex>(text.size()));
        EXPECT_EQ(ucstringFromCFStringRef(immutable), text);  // direct unit pointer

        CFMutableStringRef mutableCopy = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, immutable);
        ASSERT_NE(mutableCopy, nullptr);
        // With a direct pointer here, the next check would not reach the buffer path.
        EXPECT_EQ(CFStringGetCharactersPtr(mutableCopy), nullptr);
        EXPECT_EQ(ucstringFromCFStringRef(mutableCopy), text);  // copied through a buffer
        CFRelease(mutableCopy);
        CFRelease(immutable);
    }
    EXPECT_EQ(ucstringFromCFStringRef(nullptr), ucstring());
}

TEST(UcstringCFString, NormalizeWorksOnTheMutableCopy)
{
    CFStringRef source = ucstringCreateCFStringRef(units({'a', 0x30A, 'A', 0x30A}));
    CFMutableStringRef copy = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, source);
    CFStringNormalize(copy, kCFStringNormalizationFormC);
    EXPECT_EQ(ucstringFromCFStringRef(copy), units({0xE5, 0xC5}));
    // The copy must not share its units with the source.
    EXPECT_EQ(ucstringFromCFStringRef(source), units({'a', 0x30A, 'A', 0x30A}));
    CFStringNormalize(copy, kCFStringNormalizationFormD);
    EXPECT_EQ(ucstringFromCFStringRef(copy), units({'a', 0x30A, 'A', 0x30A}));
    CFRelease(copy);
    CFRelease(source);
}

}  // namespace
