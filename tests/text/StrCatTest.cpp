/*
 * Checks a concatenation chain that starts at StrCatSeed(), takes strings, literals, single
 * characters and even a null pointer through operator+, and converts to a string at the end. The
 * fixture installs a recording assert handler before each test, so a test can compare the joined
 * text and also the reports made on the way. The list of reports is a function-local static shared
 * by the tests, so SetUp empties it each time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "text/MoxTextSeams.h"
#include "text/StrCat.h"

namespace {

// Records the chain's reports; the chain must go on and return its string.
class StrCatTest : public testing::Test {
protected:
    void SetUp() override
    {
        reports().clear();
        // The handler outlives a single test, so the one replaced here is kept for TearDown to put
        // back, even after a test that sets it to null.
        previous_ = setStrCatAssertHandler(&record);
    }
    void TearDown() override { setStrCatAssertHandler(previous_); }

    static std::vector<std::string>& reports()
    {
        static std::vector<std::string> r;
        return r;
    }
    static void record(const char* function, const char* assertion)
    {
        reports().push_back(std::string(function) + ": " + assertion);
    }

private:
    StrCatAssertHandler previous_ = nullptr;
};

TEST_F(StrCatTest, JoinsPiecesInOrderFor16BitText)
{
    const ucstring name = U(u"Table");
    const ucstring empty;
    const unichar literal[] = {' ', 'o', 'k', 0};
    const ucstring result = StrCatSeed() + U(u"count(") + name + unichar(')') + empty + literal + '!';
    EXPECT_EQ(result, U(u"count(Table) ok!"));
    EXPECT_EQ(result.find(unichar('?')), ucstring::npos);
    EXPECT_TRUE(reports().empty());
}

TEST_F(StrCatTest, JoinsPiecesInOrderFor8BitText)
{
    const std::string version = "2.1";
    const std::string result = StrCatSeed() + "Mac OS X " + version + '.' + std::string("0") + " (Intel, " + "64-bit)";
    EXPECT_EQ(result, "Mac OS X 2.1.0 (Intel, 64-bit)");
    const std::string single = StrCatSeed() + 'x';
    EXPECT_EQ(single, "x");
}

TEST_F(StrCatTest, EmptyChainsGiveEmptyStrings)
{
    const ucstring empty;
    const ucstring a = StrCatSeed() + empty;
    EXPECT_TRUE(a.empty());
    const std::string b = StrCatSeed() + "" + std::string() + static_cast<const char*>(nullptr);
    EXPECT_TRUE(b.empty());
    EXPECT_TRUE(reports().empty());
}

TEST_F(StrCatTest, MeasuresWhatItWritesForLongChains)
{
    const ucstring piece = units({0xE9, 'x', 0xFFFF});
    const ucstring result = StrCatSeed() + piece + piece + unichar(0x20AC) + piece + piece + piece + piece + piece +
                            piece + unichar('-') + piece + piece + piece;
    // Eleven pieces of three units and two single characters give 11 * 3 + 2 = 35 units; unit 6 is
    // the 0x20AC right behind the first two pieces.
    EXPECT_EQ(result.size(), 11 * piece.size() + 2);
    EXPECT_EQ(result.find(unichar('?')), ucstring::npos);
    EXPECT_EQ(result.substr(6, 1), units({0x20AC}));
    EXPECT_TRUE(reports().empty());
}

TEST_F(StrCatTest, APieceHoldingNulIsReportedAndReturnedWhole)
{
    const ucstring withNul = units({'a', 0, 'b'});
    const ucstring result = StrCatSeed() + U(u"x") + withNul + unichar('y');
    EXPECT_EQ(result, units({'x', 'a', 0, 'b', 'y'}));
    ASSERT_EQ(reports().size(), 1u);
    // The result holds 5 units, but a count that stops at the first NUL finds only 'x' and 'a', so
    // the lengths differ and one report follows.
    EXPECT_EQ(reports()[0], "operator basic_string: result.length() == traits_type::length(&begin)");

    const std::string narrow = StrCatSeed() + std::string("a\0b", 3) + '\0';
    EXPECT_EQ(narrow, std::string("a\0b\0", 4));
    EXPECT_EQ(reports().size(), 2u);
}

TEST_F(StrCatTest, ANulPieceWithoutHandlerStillReturns)
{
    setStrCatAssertHandler(nullptr);
    const ucstring result = StrCatSeed() + unichar(0) + U(u"z");
    EXPECT_EQ(result, units({0, 'z'}));
}

TEST_F(StrCatTest, ABrokenSlotIsReportedNotFatal)
{
    StrCatData<std::string> broken;
    // The value 7 matches no kind of slot, so both calls report: length gives 0, and write returns
    // its pointer unmoved.
    broken._dataType = 7;
    EXPECT_EQ(broken.length(), 0u);
    char out[1] = {'k'};
    EXPECT_EQ(broken.write(out), out);
    EXPECT_EQ(out[0], 'k');
    ASSERT_EQ(reports().size(), 2u);
    EXPECT_EQ(reports()[0].rfind("length: _dataType == StrCatDataTypeSeed", 0), 0u);
    EXPECT_EQ(reports()[1].rfind("write: _dataType == StrCatDataTypeSeed", 0), 0u);
}

}  // namespace
