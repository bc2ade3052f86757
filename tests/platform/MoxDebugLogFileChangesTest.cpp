// The thread's log file changed by someone else between two of its lines:
// each line goes to whatever file then stands at the file's path, just as
// when the file is looked up again for every line, though the log may keep
// it open in between.
#include "DebugLogTestFixture.h"
#include "MoxDebug.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace debuglogtest;

const char kHeader[] = "ThreadID\tFMSessionID\tTimestamp\tFile\tLineNumber\tMessage";

struct FileChange {
    const char* name;
    // What happens to the thread's file after its first line.
    std::function<void(const fs::path& file)> change;
    // The files afterwards, the renamed one and the one the log writes to,
    // each by its lines: "header" or the message.
    std::map<std::string, std::vector<std::string>> expected;
};

void PrintTo(const FileChange& c, std::ostream* os)
{
    *os << c.name;
}

void writeRaw(const fs::path& file, const std::string& text, std::ios::openmode mode)
{
    std::ofstream out(file, std::ios::binary | mode);
    out << text;
}

class DebugLogFileChangesTest : public DebugLogTest, public ::testing::WithParamInterface<FileChange> {};

TEST_P(DebugLogFileChangesTest, TheNextLineGoesToTheFileThenAtThePath)
{
    const FileChange& c = GetParam();
    const fs::path folder = besidePlugin();
    std::string fileName;
    std::map<std::string, std::vector<std::string>> found;
    // The header lines of switching the log on are the main thread's.
    const std::set<std::string> before = filesIn(folder);
    const auto startedSince = [&] {
        std::set<std::string> names = filesIn(folder);
        for (const std::string& name : before)
            names.erase(name);
        return names;
    };
    onNewThread([&] {
        debugOutput("f.cpp", 1, std::string("first"), 0);
        const std::set<std::string> started = startedSince();
        ASSERT_EQ(started.size(), 1u);
        fileName = *started.begin();
        c.change(folder / fileName);
        debugOutput("f.cpp", 2, std::string("second"), 0);
        // Read while the thread still runs, as the log may keep its file.
        for (const std::string& name : startedSince()) {
            std::vector<std::string> shown;
            for (const std::string& line : linesOf(folder / name))
                shown.push_back(line == kHeader ? std::string("header") : messageOf(line));
            const std::string key = name == fileName + ".old" ? "renamed" : "at path";
            EXPECT_EQ(found.count(key), 0u) << "a second file " << name;
            found[key] = shown;
        }
    });
    EXPECT_EQ(found, c.expected);
}

const std::string kEnd = lineEnd();

INSTANTIATE_TEST_SUITE_P(
    Changes, DebugLogFileChangesTest,
    ::testing::Values(
        // Rotated away: the old file keeps its lines, a new one starts (under
        // the same name, being free again within the same second, or another).
        FileChange{"RenamedAway",
                   [](const fs::path& file) { fs::rename(file, fs::path(file.string() + ".old")); },
                   {{"renamed", {"header", "first"}}, {"at path", {"header", "second"}}}},
        FileChange{"ReplacedByAnotherFile",
                   [](const fs::path& file) {
                       fs::rename(file, fs::path(file.string() + ".old"));
                       writeRaw(file, "a\tb\tc\td\te\tforeign" + kEnd, std::ios::trunc);
                   },
                   {{"renamed", {"header", "first"}}, {"at path", {"foreign", "second"}}}},
        FileChange{"AppendedToBySomeoneElse",
                   [](const fs::path& file) { writeRaw(file, "a\tb\tc\td\te\tforeign" + kEnd, std::ios::app); },
                   {{"at path", {"header", "first", "foreign", "second"}}}},
        FileChange{
            "EmptiedInPlace", [](const fs::path& file) { fs::resize_file(file, 0); }, {{"at path", {"second"}}}}),
    [](const ::testing::TestParamInfo<FileChange>& info) { return std::string(info.param.name); });

}  // namespace
