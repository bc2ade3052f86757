/*
 * Checks which lines the debug functions hand to the installed writer, and with what indent. The
 * fixture installs captureLine, the tests switch the mode with storeDebugMode, and the lines land
 * in one shared list that the tests read back. That list outlives a single test, so it is emptied
 * before and after each one.
 */
#include "MoxDebug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "platform/MoxSeams.h"

namespace {

struct CapturedLine {
    std::string file;
    unsigned int line;
    std::string message;
    // Wider than the std::int8_t it is filled from, so a failed comparison prints a number and not
    // a character.
    int indent;
};

std::vector<CapturedLine>& captured()
{
    static std::vector<CapturedLine> lines;
    return lines;
}

void captureLine(const std::string& file, unsigned int line, const std::string& message, std::int8_t indent)
{
    captured().push_back({file, line, message, indent});
}

// Installs a writer that records every line, and restores the settings after.
class DebugScopeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        captured().clear();
        previous = setDebugLineWriter(&captureLine);
    }
    void TearDown() override
    {
        // Off before the old writer returns, so it gets no lines from a mode a test left on.
        storeDebugMode(DebugModeTypeOff);
        setDebugLineWriter(previous);
        captured().clear();
    }
    DebugLineWriter previous = nullptr;
};

TEST_F(DebugScopeTest, NothingIsWrittenWhileDebugModeIsOff)
{
    storeDebugMode(DebugModeTypeOff);
    debugOutput("a.cpp", 1, std::string("eight-bit"), 0);
    debugOutput("a.cpp", 2, ucstringFromUTF8CStr("sixteen-bit"), 1);
    {
        FunctionDebug scope("a.cpp", 3, "Scope");
        scope.output(4, std::string("inside"));
    }
    EXPECT_TRUE(captured().empty());
    // With the mode off there is no scope object, so callers must test the pointer before using
    // it.
    EXPECT_EQ(functionDebugScope("a.cpp", 5, "Scope"), nullptr);
}

TEST_F(DebugScopeTest, ScopeWritesEntryMessageAndExitLines)
{
    storeDebugMode(DebugModeTypeOn);
    {
        auto scope = functionDebugScope("dir/Mox_File.cpp", 10, "Outer");
        ASSERT_NE(scope, nullptr);
        scope->output(11, std::string("hello"));
        scope->output(12, ucstringFromUTF8CStr("gr\xC3\xBC\xC3\x9F"));
    }
    ASSERT_EQ(captured().size(), 4u);
    // The fourth line is written when the scope ends at the closing brace above, and carries line
    // number 0. The indents add up to 1 + 0 + 0 - 1 = 0, so the depth is back where it began.
    const CapturedLine expected[] = {
        {"dir/Mox_File.cpp", 10, "Outer:<<INDENT>>==>>", 1},
        {"dir/Mox_File.cpp", 11, "Outer: <<INDENT>>hello", 0},
        {"dir/Mox_File.cpp", 12, "Outer: <<INDENT>>gr\xC3\xBC\xC3\x9F", 0},
        {"dir/Mox_File.cpp", 0, "Outer: <<INDENT>><<==", -1},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(captured()[i].file, expected[i].file);
        EXPECT_EQ(captured()[i].line, expected[i].line);
        EXPECT_EQ(captured()[i].message, expected[i].message);
        EXPECT_EQ(captured()[i].indent, expected[i].indent);
    }
}

TEST_F(DebugScopeTest, ScopeOutputWritesNULAsDot)
{
    storeDebugMode(DebugModeTypeOn);
    FunctionDebug scope("f.cpp", 1, "F");
    captured().clear();
    // The explicit length 4 keeps both NULs; the bare literal would end at the first.
    scope.output(2, std::string("a\0b\0", 4));
    const unichar units[] = {'x', 0, 'y'};
    scope.output(3, ucstring(units, 3));
    ASSERT_EQ(captured().size(), 2u);
    EXPECT_EQ(captured()[0].message, "F: <<INDENT>>a.b.");
    EXPECT_EQ(captured()[1].message, "F: <<INDENT>>x.y");
}

TEST_F(DebugScopeTest, IndentChangeIsOneStepAtMost)
{
    storeDebugMode(DebugModeTypeOn);
    const struct {
        std::int8_t given;
        int passed;
    } cases[] = {{0, 0}, {1, 1}, {5, 1}, {127, 1}, {-1, -1}, {-7, -1}, {-128, -1}};
    // Only the sign counts: 5 and 127 arrive as 1, -7 and -128 as -1.
    for (const auto& c : cases) {
        captured().clear();
        debugOutput("f.cpp", 1, std::string("m"), c.given);
        ASSERT_EQ(captured().size(), 1u);
        EXPECT_EQ(captured()[0].indent, c.passed) << int(c.given);
    }
}

}  // namespace
