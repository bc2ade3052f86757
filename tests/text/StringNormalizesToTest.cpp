// The lookups' comparison against a normalised name, made without building
// the normalised text: it must agree with stringNormalize on every kind of
// blank, letter and length.
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "text/StringUtils.h"

namespace {

TEST(StringNormalizesTo, AgreesWithStringNormalize)
{
    const char16_t* texts[] = {u"",
                               u" ",
                               u"a",
                               u"A",
                               u" pluginprefs ",
                               u"PluginPrefs",
                               u"PLUGINPREFS",
                               u"\tPlugin\tPrefs\r\n",
                               u"\u3000debugmode",
                               u"\u00e9t\u00e9",
                               u"\u00c9T\u00c9",
                               u"a b",
                               u"ab ",
                               u"{z}",
                               u"`@[",
                               u"  x",
                               u"\u00a0x\u00a0"};
    for (const char16_t* working : texts)
        for (const char16_t* other : texts) {
            const ucstring key = stringNormalize(U(other));
            EXPECT_EQ(stringNormalizesTo(U(working), key), stringNormalize(U(working)) == key)
                << "working \"" << ucstringToUTF8String(U(working)) << "\" key \"" << ucstringToUTF8String(key) << "\"";
        }
}

TEST(StringNormalizesTo, KeyMustBeWhollyEqual)
{
    // A key that is a prefix, one unit longer, or of another case is no match.
    EXPECT_TRUE(stringNormalizesTo(U(u" Color "), U(u"COLOR")));
    EXPECT_FALSE(stringNormalizesTo(U(u"Color"), U(u"COLO")));
    EXPECT_FALSE(stringNormalizesTo(U(u"Colo"), U(u"COLOR")));
    EXPECT_FALSE(stringNormalizesTo(U(u"Color"), U(u"Color")));
    EXPECT_TRUE(stringNormalizesTo(U(u"   "), ucstring()));
}

}  // namespace
