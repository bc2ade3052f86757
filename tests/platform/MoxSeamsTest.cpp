// The platform layer's clock seams: each answers the clock it replaced, the
// code reads the installed clock's whole seconds, and an empty clock brings
// back the real local time.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../support/ClockTestSupport.h"
#include "platform/MoxDebug.h"
#include "platform/MoxSeams.h"
#include "text/MoxDateTime.h"

namespace {

// Exercises the replaceable clocks and the debug line writer through their setters, which answer
// whatever was installed before. The clock test takes every table row through install, replace and
// clear, while the writer test collects messages in one shared vector that it empties first.
// Installed hooks outlast the test that set them, so both tests end by taking their lambdas out
// again.
struct ClockSeamCase {
    const char* name;
    MoxClock (*set)(MoxClock);
    std::uint32_t (*readSeconds)();
};

const ClockSeamCase kClockSeams[] = {
    {"thread", &setMoxThreadClock, &moxThreadCurrentSeconds},
    {"path", &setMoxPathClock, &moxPathClockSeconds},
};

std::uint32_t realSeconds()
{
    MoxDateTime now;
    now.setToCurrent();
    return now.seconds();
}

TEST(MoxSeams, EachClockAnswersThePreviousOneAndEmptyRestoresLocalTime)
{
    for (const ClockSeamCase& c : kClockSeams) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.set([] { return clockReadingAt(1234); }));
        EXPECT_EQ(c.readSeconds(), 1234u);

        const MoxClock replaced = c.set([] { return clockReadingAt(98765); });
        ASSERT_TRUE(replaced);
        EXPECT_EQ(replaced().seconds(), 1234u);
        EXPECT_EQ(c.readSeconds(), 98765u);

        EXPECT_TRUE(c.set(nullptr));
        // Real time moves on during the test, so the reading is bracketed by two others instead of
        // matched with one. Equality passes at both ends because whole seconds often do not change
        // in between.
        const std::uint32_t before = realSeconds();
        const std::uint32_t read = c.readSeconds();
        const std::uint32_t after = realSeconds();
        EXPECT_LE(before, read);
        EXPECT_LE(read, after);
    }
}

std::vector<std::string>& captured()
{
    static std::vector<std::string> lines;
    return lines;
}

TEST(MoxSeams, TheLineWriterAnswersThePreviousWriterAndANoOpWriterDropsLines)
{
    captured().clear();
    storeDebugMode(DebugModeTypeOn);
    const DebugLineWriter real = setDebugLineWriter([](const std::string&, unsigned int, const std::string& message,
                                                       std::int8_t) { captured().push_back(message); });
    EXPECT_FALSE(real);  // the debug log itself was in use
    debugOutput("file", 1, std::string("one"), 0);

    const DebugLineWriter capture =
        setDebugLineWriter([](const std::string&, unsigned int, const std::string&, std::int8_t) {});
    ASSERT_TRUE(capture);
    debugOutput("file", 2, std::string("dropped"), 0);
    // A replaced writer can still be called. This call goes round the installed no-op, so "direct"
    // is collected although "dropped" was not.
    capture("file", 3, "direct", 0);

    setDebugLineWriter(real);
    storeDebugMode(DebugModeTypeOff);
    EXPECT_EQ(captured(), (std::vector<std::string>{"one", "direct"}));
}

}  // namespace
