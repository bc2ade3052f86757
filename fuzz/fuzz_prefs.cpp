// Feeds random bytes to the preferences as their file on disk: byte-order
// sniffing, the line split, the variable reader and the partial result of a
// file that stops the reader. The load must end, never crash, and report only
// the reader's own messages. A save after it loses nothing: a file the load
// could not read whole is kept beside the new one byte for byte, and what the
// save wrote loads again without an error, giving back every value the
// writer promises to keep. (Values outside that promise, such as unnamed
// arrays, are not compared.)
//
// Input: byte 0 bit 0 picks the underscore file name; the rest is the file.
#include <stdlib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzReaderMessages.h"
#include "PluginPrefs.h"
#include "platform/MoxDebug.h"
#include "runtime/PluginSeams.h"

using fuzzsupport::fail;

namespace fs = std::filesystem;

namespace {

fs::path gRoot;
fs::path gFolder;
std::vector<std::string> gLines;

void capture(const std::string&, unsigned int, const std::string& message, std::int8_t)
{
    gLines.push_back(message);
}

std::string bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The reader's message from a load's lines; false when it reported none.
bool parseError(std::string* message)
{
    static const std::string opening = "PluginPrefs::load: Error Parsing Prefs: ";
    for (const std::string& line : gLines)
        if (line.compare(0, opening.size(), opening) == 0) {
            *message = line.substr(opening.size());
            return true;
        }
    return false;
}

void resetDebug()
{
    storeDebugMode(DebugModeTypeOff);
    storeExtraDebugInfo(false);
    storeUseSystemLog(false);
}

// Every unit in hex, for a failure report: the texts may hold U+0000.
std::string unitsShown(const ucstring& text)
{
    std::string out;
    char buffer[8];
    for (unichar c : text) {
        std::snprintf(buffer, sizeof buffer, "%04X ", unsigned(c));
        out += buffer;
    }
    return out;
}

// The values a written preference gives back as they were.
bool kept(const MoxVariable& v)
{
    switch (v.type()) {
    case MoxVariableTypeString:
    case MoxVariableTypeInteger: return true;
    case MoxVariableTypeFloat: return std::isfinite(v.floatValue()) && std::trunc(v.floatValue()) != v.floatValue();
    case MoxVariableTypeList: return v.listValue().size() >= 2;
    default: return false;
    }
}

// The preferences of a set whose values and names the writer promises to give
// back as they were, in order.
std::vector<const MoxVariable*> promised(const MoxVariableArray& prefs)
{
    std::vector<const MoxVariable*> out;
    for (const MoxVariable& v : prefs)
        if (kept(v) && !v.name().empty() && MoxVariableArray::variableNameIsWritable(v.name()).empty())
            out.push_back(&v);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // In memory where there is such a folder: each save flushes its file.
    std::string pattern = fs::is_directory("/dev/shm") ? "/dev/shm/fuzz-prefs-XXXXXX" : "/tmp/fuzz-prefs-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        fail("no temporary folder", pattern);
    gRoot = pattern;
    const fs::path app = gRoot / "inst" / "a" / "b" / "c";
    fs::create_directories(app);
    setPluginPrefsAppLocation([app](MoxFileRef* out) { return out->parsePath(ucstringFromUTF8String(app.string())); });
    MoxDateTime now;
    now.setDateTimeString("6/1/2026 12:00:00");
    setPluginPrefsClock([now] { return now; });
    setDebugLineWriter(&capture);
    PluginPrefs prefs;
    if (!prefs.generateSystemPath(true))
        fail("no preferences folder", gRoot.string());
    gFolder = ucstringToUTF8String(prefs.systemPathRef().pathAsString(MoxFileRefPathStylePOSIX, true));
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(gRoot, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(gFolder))
        fs::remove_all(entry.path());
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    {
        std::ofstream out(gFolder / (data[0] & 1 ? kPluginPrefsUnderscoreFileName : kPluginPrefsFileName),
                          std::ios::binary);
        out << bytes;
    }

    gLines.clear();
    resetDebug();
    storeDebugMode(DebugModeTypeOn);
    PluginPrefs prefs;
    if (!prefs.load(true))
        fail("the file was not found", gFolder.string());
    std::string message;
    const bool stopped = parseError(&message);
    if (stopped && !fuzzsupport::isReaderAnswer(ucstringFromUTF8String(message)))
        fail("unexpected reader answer", message);

    ucstring error;
    if (!prefs.save(&error))
        fail("the save failed", ucstringToUTF8String(error));
    if (stopped) {
        bool keptAside = false;
        for (const fs::directory_entry& entry : fs::directory_iterator(gFolder))
            if (entry.path().filename() != kPluginPrefsFileName && bytesOf(entry.path()) == bytes)
                keptAside = true;
        if (!keptAside)
            fail("the file the load could not read whole was lost", message);
    }

    gLines.clear();
    PluginPrefs again;
    again.load(true);
    if (parseError(&message))
        fail("what the save wrote does not load", message);
    // In order, the values the writer promises to keep under the names it
    // promises to keep: unnamed values may repeat, and so a name does not
    // find one.
    const std::vector<const MoxVariable*> saved = promised(prefs.systemPrefs());
    const std::vector<const MoxVariable*> read = promised(again.systemPrefs());
    for (std::size_t i = 0; i < saved.size() || i < read.size(); ++i) {
        if (i >= saved.size() || i >= read.size())
            fail("the saved preferences read back as another count",
                 std::to_string(saved.size()) + " -> " + std::to_string(read.size()));
        const MoxVariable& v = *saved[i];
        const MoxVariable& back = *read[i];
        if (back.name() != v.name() || back.type() != v.type() || back.variableAsString() != v.variableAsString() ||
            back.listValue() != v.listValue())
            fail("a saved preference came back changed",
                 unitsShown(v.name()) + "type " + std::to_string(v.type()) + ": " + unitsShown(v.variableAsString()) +
                     "-> " + unitsShown(back.name()) + "type " + std::to_string(back.type()) + ": " +
                     unitsShown(back.variableAsString()));
    }
    resetDebug();
    return 0;
}
