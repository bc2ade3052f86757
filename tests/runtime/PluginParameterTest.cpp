// Host values into variables and host texts to and from ucstring, run against
// the test host's own values.
#include "PluginParameter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <new>
#include <string>

#include "Host.h"
#include "text/MoxVariable.h"
#include "../support/HostTextTestSupport.h"
#include "runtime/PluginSeams.h"

namespace {

using hosttext::assign;
using hosttext::textOf;
using hosttext::U;
using hosttext::u16;

// tm_year counts years from 1900, so for 2024 it holds 124 and the sum gives 2024. The local
// calendar is used, not UTC.
int currentYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    // The Windows form takes the destination first and the time second; localtime_r below takes
    // them the other way round.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local.tm_year + 1900;
}

// Every test starts from a host without injected failures and with the
// default text allocator.
class PluginParameterTest : public ::testing::Test {
protected:
    void SetUp() override { moxhost::Host::instance().clearFailures(); }
    // The host is one shared instance and the allocator a global hook, so both are put back here
    // too. A test that stopped early at an ASSERT then leaves nothing behind for the next one.
    void TearDown() override
    {
        moxhost::Host::instance().clearFailures();
        setTextBufferAllocator(nullptr);
    }
};

// One host value per native type, and what extract makes of it.
struct ExtractCase {
    const char* name;
    // Fills a fresh host value. The "invalid" case does nothing here, so extract sees the value
    // just as it was created.
    std::function<void(fmx::Data&)> make;
    MoxVariableType type;
    std::u16string text;  // variableAsString of the result
};

// The view carries its own length, so a U+0000 inside the text does not end it.
void setText(fmx::Data& d, std::u16string_view s)
{
    fmx::TextAutoPtr t;
    assign(*t, s);
    fmx::LocaleAutoPtr locale;
    d.SetAsText(*t, *locale);
}

// The number travels as decimal text, so values beyond 64 bits or a double's precision reach the
// host without being rounded in C++ first. The ASSERT leaves only this helper, not the calling
// test, which goes on with the value unset.
void setNumber(fmx::Data& d, const char* decimal)
{
    fmx::TextAutoPtr t;
    t->AssignUTF8(decimal, static_cast<fmx::uint32>(std::char_traits<char>::length(decimal)));
    fmx::FixPtAutoPtr n;
    ASSERT_TRUE(n->AssignText(*t));
    d.SetAsNumber(*n);
}

TEST_F(PluginParameterTest, EveryHostTypeBecomesTheMatchingVariable)
{
    const ExtractCase cases[] = {
        {"text", [](fmx::Data& d) { setText(d, u"Ann\rArcher"); }, MoxVariableTypeString, u"Ann\rArcher"},
        {"empty text", [](fmx::Data& d) { setText(d, u""); }, MoxVariableTypeString, u""},
        {"whole number", [](fmx::Data& d) { setNumber(d, "7"); }, MoxVariableTypeInteger, u"7"},
        {"fraction", [](fmx::Data& d) { setNumber(d, "-12.5"); }, MoxVariableTypeFloat, u"-12.5"},
        {"boolean true", [](fmx::Data& d) { d.SetAsBoolean(true); }, MoxVariableTypeInteger, u"1"},
        {"boolean false", [](fmx::Data& d) { d.SetAsBoolean(false); }, MoxVariableTypeInteger, u"0"},
        {"date",
         [](fmx::Data& d) {
             fmx::DateTimeAutoPtr dt;
             // The order is month, day, year, which is why 5, 1, 1983 is expected back as
             // 05/01/1983.
             dt->SetNormalizedDate(5, 1, 1983);
             d.SetAsDate(*dt);
         },
         MoxVariableTypeDate, u"05/01/1983"},
        {"timestamp",
         [](fmx::Data& d) {
             fmx::DateTimeAutoPtr dt;
             dt->SetNormalizedDate(12, 31, 2024);
             // The last part is in microseconds: 42000 is 42 ms. The expected text ends at the
             // seconds and does not show it.
             dt->SetNormalizedTime(23, 5, 9, 42000);
             d.SetAsTimeStamp(*dt);
         },
         MoxVariableTypeTimestamp, u"12/31/2024 23:05:09"},
        {"container",
         [](fmx::Data& d) {
             // The container holds a name and three bytes; the variable is expected to get the
             // name as its text, not the bytes.
             fmx::TextAutoPtr name;
             assign(*name, u"photo.jpg");
             fmx::QuadCharAutoPtr type('J', 'P', 'E', 'G');
             const unsigned char bytes[] = {1, 2, 3};
             fmx::BinaryDataAutoPtr b(*name, *type, sizeof bytes, bytes);
             d.SetBinaryData(*b, true);
         },
         MoxVariableTypeString, u"photo.jpg"},
        {"empty date", [](fmx::Data& d) { d.Clear(fmx::kDTDate); }, MoxVariableTypeNone, u""},
        {"empty timestamp", [](fmx::Data& d) { d.Clear(fmx::kDTTimeStamp); }, MoxVariableTypeNone, u""},
        {"empty time", [](fmx::Data& d) { d.Clear(fmx::kDTTime); }, MoxVariableTypeNone, u""},
        {"invalid", [](fmx::Data&) {}, MoxVariableTypeNone, u""},
    };
    // One parameter serves every row, so its buffer is reused. The empty text comes right after
    // "Ann\rArcher" and must not bring back the characters still in the buffer.
    PluginParameter parameter;
    for (const ExtractCase& c : cases) {
        SCOPED_TRACE(c.name);
        fmx::DataAutoPtr data;
        c.make(*data);
        MoxVariable var;
        // The variable starts with a name and a value, so an extract that merely left it alone
        // would fail, above all in the rows that expect no type and an empty text.
        var.setName(U(u"Left over"));
        var.setStringValue(U(u"old value"));
        parameter.extract(*data, &var);
        EXPECT_EQ(var.type(), c.type);
        EXPECT_EQ(u16(var.variableAsString()), c.text);
        EXPECT_TRUE(var.name().empty());
    }
}

// A whole number that fits 64 bits arrives exact, as an integer (a double
// holds 53 bits); any other number is the double nearest to it.
TEST_F(PluginParameterTest, WholeNumbersArriveExactAndOthersAsTheirNearestDouble)
{
    // The flag picks which expected field counts; the other is 0. The edges are 2^53 + 1, which a
    // double cannot hold, and the two ends of the 64-bit range. One step past either end the
    // result becomes a double: 9223372036854775808 is exactly 2^63, while -9223372036854775809
    // rounds to -2^63.
    const struct {
        const char* decimal;
        bool whole;
        std::int64_t integer;
        double number;
    } cases[] = {
        {"7", true, 7, 0},
        {"-7", true, -7, 0},
        {"0", true, 0, 0},
        {"9007199254740993", true, 9007199254740993LL, 0},
        {"9223372036854775807", true, INT64_MAX, 0},
        {"-9223372036854775808", true, INT64_MIN, 0},
        {"9223372036854775808", false, 0, 9223372036854775808.0},
        {"-9223372036854775809", false, 0, -9223372036854775809.0},
        {"123456789012345678901234567890", false, 0, 123456789012345678901234567890.0},
        {"-12.5", false, 0, -12.5},
        {"0.1", false, 0, 0.1},
        {"9007199254740993.5", false, 0, 9007199254740993.5},
    };
    PluginParameter parameter;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decimal);
        fmx::DataAutoPtr data;
        setNumber(*data, c.decimal);
        MoxVariable var;
        parameter.extract(*data, &var);
        if (c.whole) {
            EXPECT_EQ(var.type(), MoxVariableTypeInteger);
            EXPECT_EQ(var.integerValue(), c.integer);
        } else {
            EXPECT_EQ(var.type(), MoxVariableTypeFloat);
            // The comparison is exact on purpose. Doubles just above 2^53 lie 2 apart, so
            // 9007199254740993.5 must become 9007199254740994, and a neighbouring double would
            // fail.
            EXPECT_EQ(var.floatValue(), c.number);
        }
    }
}

TEST_F(PluginParameterTest, ATimeLiesOnNewYearsDay)
{
    PluginParameter parameter;
    MoxVariable var;

    fmx::DataAutoPtr time;
    fmx::DateTimeAutoPtr dt;
    // A host time has no date, so the date parts checked below can come only from extract. The
    // 250000 microseconds are read back as 250 milliseconds.
    dt->SetNormalizedTime(13, 45, 30, 250000);
    time->SetAsTime(*dt);
    parameter.extract(*time, &var);
    ASSERT_EQ(var.type(), MoxVariableTypeTime);
    const MoxDateTimeComponents c = var.timestampValue().decodeDateTime();
    EXPECT_EQ(c.hour, 13);
    EXPECT_EQ(c.minute, 45);
    EXPECT_EQ(c.second, 30);
    EXPECT_EQ(c.millisecond, 250);
    EXPECT_EQ(c.month, 1);
    EXPECT_EQ(c.day, 1);
    EXPECT_EQ(c.year, currentYear());

    parameter.extract(*time, nullptr);  // nothing to fill: nothing happens
}

// The rows run in order on one parameter, each starting from the capacity the last one left. One
// unit beyond the text is always needed: 255 fits in 256, but 256 asks for 512. For 1000 units the
// next step is 1024, and the 511 after it keeps that.
TEST_F(PluginParameterTest, TheBufferGrowsInStepsOf256AndNeverShrinks)
{
    const struct {
        std::size_t length;
        unsigned int capacityAfter;
    } steps[] = {{0, 256}, {255, 256}, {256, 512}, {10, 512}, {1000, 1024}, {511, 1024}};
    PluginParameter parameter;
    // Nothing is allocated before the first text. The first row then shows that even an empty text
    // gets a buffer of 256.
    EXPECT_EQ(parameter.buffer(), nullptr);
    EXPECT_EQ(parameter.bufferSize(), 0u);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.length);
        std::u16string text(s.length, u'x');
        // A repeating alphabet instead of one letter makes a shifted or misplaced copy visible,
        // not just a wrong length.
        for (std::size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>(u'a' + i % 26);
        fmx::TextAutoPtr host;
        assign(*host, text);
        const unsigned int capacityBefore = parameter.bufferSize();
        const unsigned short* bufferBefore = parameter.buffer();
        EXPECT_EQ(u16(parameter.extractText(*host)), text);
        EXPECT_EQ(parameter.bufferSize(), s.capacityAfter);
        EXPECT_NE(parameter.buffer(), nullptr);
        if (capacityBefore == s.capacityAfter) {
            EXPECT_EQ(parameter.buffer(), bufferBefore);  // a text that fits allocates nothing
        }
    }
}

TEST_F(PluginParameterTest, ATextHoldingU0000KeepsItsWholeLength)
{
    // The length 6 is given because the constructor without it would stop at the first U+0000 and
    // keep only "ab". The second U+0000 is the last unit, so a trimmed end would show as well.
    const std::u16string withNul(u"ab\0cd\0", 6);
    fmx::TextAutoPtr host;
    assign(*host, withNul);
    PluginParameter parameter;
    EXPECT_EQ(u16(parameter.extractText(*host)), withNul);
    EXPECT_EQ(u16(ucstringFromFMXText(*host)), withNul);

    fmx::DataAutoPtr data;
    setText(*data, withNul);
    MoxVariable var;
    parameter.extract(*data, &var);
    EXPECT_EQ(var.stringValue().size(), withNul.size());
}

// The number of coming requests failingAllocator refuses. Set to 1, it refuses the next request
// and serves the ones after it, so a test can watch both the failure and the recovery.
int gAllocationsToFail = 0;
unsigned short* failingAllocator(std::size_t units)
{
    if (gAllocationsToFail > 0) {
        --gAllocationsToFail;
        return nullptr;
    }
    // The nothrow form reports real exhaustion as null, the same way as a refusal made up by the
    // counter.
    return new (std::nothrow) unsigned short[units];
}

TEST_F(PluginParameterTest, AFailedAllocationDoesNotLeaveTheCapacityRaised)
{
    setTextBufferAllocator(&failingAllocator);
    fmx::TextAutoPtr shortText, longText;
    assign(*shortText, u"abc");
    // 300 units do not fit the first step of 256, so this text forces the buffer to grow.
    assign(*longText, std::u16string(300, u'L'));

    // The first buffer cannot be had: the text is empty, and the next text
    // tries again instead of finding a capacity without a buffer.
    PluginParameter first;
    gAllocationsToFail = 1;
    EXPECT_TRUE(first.extractText(*shortText).empty());
    EXPECT_EQ(first.bufferSize(), 0u);
    EXPECT_EQ(u16(first.extractText(*shortText)), u"abc");
    EXPECT_EQ(first.bufferSize(), 256u);

    // Growing fails: the old buffer is gone, so the capacity is 0 again.
    gAllocationsToFail = 1;
    EXPECT_TRUE(first.extractText(*longText).empty());
    EXPECT_EQ(first.bufferSize(), 0u);
    EXPECT_EQ(first.buffer(), nullptr);
    EXPECT_EQ(u16(first.extractText(*shortText)), u"abc");

    // The free function is held to the same rule without a parameter object: one refusal gives an
    // empty text, and the next call works.
    gAllocationsToFail = 1;
    EXPECT_TRUE(ucstringFromFMXText(*shortText).empty());
    EXPECT_EQ(u16(ucstringFromFMXText(*shortText)), u"abc");
}

TEST_F(PluginParameterTest, HostErrorsAreRaisedAsTheirExceptions)
{
    fmx::TextAutoPtr host;
    assign(*host, u"abc");
    PluginParameter parameter;
    // The last argument is the error code the host reports. Code 1 must arrive as std::bad_alloc,
    // code 2 below as some other standard exception.
    moxhost::Host::instance().injectFailure("FM_Text_GetSize", 1, 1);
    EXPECT_THROW(parameter.extractText(*host), std::bad_alloc);
    moxhost::Host::instance().injectFailure("FM_Text_GetUnicode", 1, 2);
    // The handler for std::bad_alloc has to stand before the one for std::exception, its base
    // class, which would otherwise catch it and let a wrong mapping of code 2 pass.
    try {
        ucstringFromFMXText(*host);
        ADD_FAILURE() << "no exception";
    } catch (const std::bad_alloc&) {
        ADD_FAILURE() << "code 2 is not an allocation failure";
    } catch (const std::exception&) {
    }
    // No clearFailures comes before this, so the injected failure must be used up, and the
    // parameter must still work after the exception it raised.
    EXPECT_EQ(u16(parameter.extractText(*host)), u"abc");
}

TEST_F(PluginParameterTest, TextsAndListsGoIntoHostTexts)
{
    const struct {
        const char* name;
        ucstringlist list;
        std::u16string stored;
    } cases[] = {
        {"empty list leaves the text", {}, u"kept"},
        {"one empty item leaves the text", {ucstring()}, u"kept"},
        {"one item", {U(u"one")}, u"one"},
        {"two items, one CR", {U(u"one"), U(u"two")}, u"one\rtwo"},
        {"empty items keep their places", {U(u"a"), ucstring(), U(u"c")}, u"a\r\rc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fmx::TextAutoPtr host;
        // The host text starts as "kept", which tells a text left alone from one overwritten with
        // nothing. A list with a single empty item joins to an empty text and so counts as nothing
        // to store.
        assign(*host, u"kept");
        ucstringlistToFMXText(c.list, host);
        EXPECT_EQ(textOf(*host), c.stored);
    }

    fmx::TextAutoPtr host;
    assign(*host, u"kept");
    ucstringToFMXText(ucstring(), host);
    EXPECT_EQ(textOf(*host), u"kept");
    // Four units go in and the same four must come out: U+0000 does not end the text, and U+00B6
    // is not turned into a carriage return.
    ucstringToFMXText(U(std::u16string_view(u"x\0y\u00B6", 4)), host);
    EXPECT_EQ(textOf(*host), std::u16string(u"x\0y\u00B6", 4));
}

}  // namespace
