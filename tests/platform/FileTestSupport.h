/*
 * Builds a small known folder tree for each test and removes it afterwards. Tests name items by
 * paths relative to root; at turns such a name into a full path and refTo parses that path's
 * native text into a MoxFileRef. Contents are written and read as raw bytes, and stateOf tells
 * what stands at a path after an operation.
 */
#pragma once
// A fresh temporary folder per test, holding f.txt, d/, d/sub/ and
// d/inner.txt, and references to items in it parsed from their native paths.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "MoxFileRef.h"

namespace filetest {

namespace fs = std::filesystem;

inline ucstring U8(const std::string& text)
{
    return ucstringFromUTF8String(text, false);
}

inline std::string utf8(const ucstring& text)
{
    return ucstringToUTF8String(text);
}

inline ucstring nativeText(const fs::path& path)
{
    // Normalised first, then given the platform's separators: "d/../f.txt" becomes "f.txt", and
    // "d/sub" has a backslash on Windows.
    const std::u8string u8 = path.lexically_normal().make_preferred().u8string();
    return U8(std::string(u8.begin(), u8.end()));
}

inline fs::path pathOf(const std::string& utf8Text)
{
    return fs::path(std::u8string(utf8Text.begin(), utf8Text.end()));
}

inline void writeFile(const fs::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

enum class State { file, folder, gone };

inline State stateOf(const fs::path& path)
{
    std::error_code ec;
    // Looks at the item itself and does not follow links, so a link counts as a file even when it
    // leads to a folder or its target is missing.
    const fs::file_status status = fs::symlink_status(path, ec);
    // A path that cannot be examined also counts as gone.
    if (ec || !fs::exists(status))
        return State::gone;
    return fs::is_directory(status) ? State::folder : State::file;
}

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::atomic<unsigned> counter{0};
        std::random_device random;
        // The counter separates tests within one process, the random number separates processes
        // running at the same time.
        root = fs::temp_directory_path() / ("moxfiles-" + std::to_string(random()) + "-" + std::to_string(counter++));
        fs::create_directories(root / "d" / "sub");
        writeFile(root / "f.txt", "file data");
        writeFile(root / "d" / "inner.txt", "inner data");
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // The native path of an item below the folder ("" for the folder itself;
    // "/" separates levels).
    fs::path at(const std::string& relative) const
    {
        return relative.empty() ? root : (root / pathOf(relative)).lexically_normal();
    }

    MoxFileRef refTo(const std::string& relative) const
    {
        MoxFileRef ref;
        // A path that fails to parse is reported with its error text, but the test goes on with
        // the reference as it is.
        EXPECT_TRUE(ref.parsePath(nativeText(at(relative)))) << utf8(ref.errorString());
        return ref;
    }

    fs::path root;
};

}  // namespace filetest
