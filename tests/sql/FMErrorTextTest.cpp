// The host error texts: the numbers that have a description, a few texts in
// full, and every other number as "Unknown Error" with its number.
#include "FMErrorText.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

namespace {

std::string utf8(const ucstring& s)
{
    return ucstringToUTF8String(s);
}

TEST(FMErrorText, TextsCarryTheirNumber)
{
    // 1631 and 1632 fix the upper edge of the last run, while 305 and 411 fall in gaps between two
    // runs. INT_MIN and INT_MAX check that the number is printed with its sign and all ten digits.
    const struct {
        std::int32_t number;
        const char* text;
    } cases[] = {
        {0, "No error (0)"},
        {1, "User canceled action (1)"},
        {401, "No records match the request (401)"},
        {1204, "Number, text constant, field name or \"(\" expected (1204)"},
        {1205, "Comment is not terminated with \"*/\" (1205)"},
        {1208, "Operator missing, function not found or \"(\" not expected (1208)"},
        {1225, "Function referred to is not supported in this context (1225)"},
        {1631, "Connection failed (1631)"},
        {1632, "Unknown Error (1632)"},
        {305, "Unknown Error (305)"},
        {411, "Unknown Error (411)"},
        {-1, "Unknown Error (-1)"},
        {INT_MIN, "Unknown Error (-2147483648)"},
        {INT_MAX, "Unknown Error (2147483647)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8(ucstringFromFMError(c.number)), c.text) << c.number;
}

// The 31 runs of numbers that have a description; every number outside them
// reads "Unknown Error", and no two descriptions are alike.
TEST(FMErrorText, ExactlyTheHostsNumbersHaveADescription)
{
    const struct {
        int first, last;
    } runs[] = {
        {0, 20},      {100, 118},   {130, 131},   {200, 218},   {300, 304},   {306, 308},   {400, 410},   {412, 417},
        {500, 513},   {600, 603},   {700, 700},   {706, 711},   {714, 727},   {729, 737},   {800, 811},   {813, 817},
        {819, 826},   {850, 852},   {900, 903},   {905, 906},   {920, 923},   {951, 951},   {954, 960},   {1200, 1225},
        {1300, 1300}, {1400, 1409}, {1413, 1414}, {1450, 1451}, {1501, 1507}, {1550, 1551}, {1626, 1631},
    };
    auto described = [&](int n) {
        for (const auto& r : runs)
            if (n >= r.first && n <= r.last)
                return true;
        return false;
    };
    std::set<std::string> texts;
    // The sweep goes past both ends of the runs, so negative numbers and numbers above 1631 are
    // covered as well as the gaps.
    for (int n = -50; n <= 2100; ++n) {
        const std::string text = utf8(ucstringFromFMError(n));
        const std::string suffix = " (" + std::to_string(n) + ")";
        // Both sizes are unsigned, so the subtraction in the next check would wrap if the text
        // were shorter than its suffix. The ASSERT ends the test before that.
        ASSERT_GT(text.size(), suffix.size()) << n;
        ASSERT_EQ(text.substr(text.size() - suffix.size()), suffix) << n;
        const std::string description = text.substr(0, text.size() - suffix.size());
        if (described(n)) {
            EXPECT_NE(description, "Unknown Error") << n;
            // insert() gives false in second when the set already holds the description, so a text
            // used for two numbers fails at the later one.
            EXPECT_TRUE(texts.insert(description).second) << n << " repeats \"" << description << "\"";
        } else {
            EXPECT_EQ(description, "Unknown Error") << n;
        }
    }
    // 236 is the sum of the run lengths: 21 for 0 to 20, 19 for 100 to 118, and so on. Changing a
    // run above changes this number too.
    EXPECT_EQ(texts.size(), 236u);
}

}  // namespace
