/*
 * Checks that text keeps its UTF-16 units on the way to a runtime string and back, and pins down
 * which input the runtime's own Normalize rejects.
 */
#include <gtest/gtest.h>

#include "TextTestSupport.h"
#include "text/win/ucstring_win.h"

namespace {

TEST(UcstringSystemString, RoundTripsUnits)
{
    const ucstring cases[] = {U(u"C:\\Program Files"), units({0xD83D, 0xDE00, 0x00, 0xFFFF, 0xD800}), ucstring()};
    for (const ucstring& text : cases) {
        const clr::String system = ucstringCreateSystemString(text);
        // Length() counts UTF-16 units, so a surrogate pair adds two.
        EXPECT_EQ(system.Length(), static_cast<int>(text.size()));
        EXPECT_EQ(ucstringFromSystemString(system), text);
    }
}

TEST(UcstringSystemString, RuntimeNormalizeRefusesLoneSurrogatesAndNoncharacters)
{
    // The runtime throws here; stringNormalizeUnicode must not (see the shared tests).
    for (const ucstring& refused :
         {units({'a', 0xD800}), units({'a', 0xFFFE}), units({'a', 0xFDD0}), units({'a', 0xD83F, 0xDFFF})})
        EXPECT_THROW(ucstringCreateSystemString(refused).Normalize(clr::NormalizationForm::FormC),
                     clr::ArgumentException);
    // Valid input still composes: 'a' and the combining ring 0x30A become the single unit 0xE5.
    EXPECT_EQ(ucstringFromSystemString(
                  ucstringCreateSystemString(units({'a', 0x30A})).Normalize(clr::NormalizationForm::FormC)),
              units({0xE5}));
}

}  // namespace
