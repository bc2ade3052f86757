// Feeds random bytes to the preferences as their file on disk: byte-order
// sniffing, the line split, the variable reader and the partial result of a
// file that stops the reader. The load must end, never crash, and report only
// the reader's own messages. A save after it loses nothing: a file the load
// could not read whole is kept beside the new one byte for byte, and what the
// save wrote loads again without an error, giving back every preference with
// its name, type and value, the children of arrays included (a list of one
// item or none comes back as a text).
//
// Two hand-edited forms cannot be written back whole: an array whose braces
// were balanced only by a child that a repeated name replaced or emptied, and
// a name read from a quoted value that holds "?" or its own quote. For a set
// holding one of them the save must fail, naming the preference, with the old
// file left as it was and nothing else in the folder.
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

// Whether two values are the same, as a save and a load give them back.
bool sameValue(const MoxVariable& written, const MoxVariable& back);

bool sameChildren(const MoxVariableArray& written, const MoxVariableArray& back)
{
    if (written.size() != back.size())
        return false;
    auto b = back.begin();
    for (const MoxVariable& w : written) {
        if (w.name() != b->name() || !sameValue(w, *b))
            return false;
        ++b;
    }
    return true;
}

bool sameValue(const MoxVariable& written, const MoxVariable& back)
{
    if (written.type() == MoxVariableTypeList && written.listValue().size() < 2)
        return back.type() == MoxVariableTypeString && back.stringValue() == written.variableAsString();
    if (written.type() != back.type())
        return false;
    switch (written.type()) {
    case MoxVariableTypeString: return written.stringValue() == back.stringValue();
    case MoxVariableTypeInteger: return written.integerValue() == back.integerValue();
    case MoxVariableTypeFloat:
        return written.floatValue() == back.floatValue() ||
               (std::isnan(written.floatValue()) && std::isnan(back.floatValue()));
    case MoxVariableTypeList: return written.listValue() == back.listValue();
    case MoxVariableTypeArray: return sameChildren(written.arrayValue(), back.arrayValue());
    default: return written.variableAsString() == back.variableAsString();
    }
}

// A name read from a quoted value (its quotes kept) that holds "?" or its own
// quote between them: written, it no longer reads as one quoted value.
bool isUnwritableQuotedName(const ucstring& name)
{
    if (name.size() < 2 || (name.front() != unichar('"') && name.front() != unichar('\'')))
        return false;
    const ucstring inside = name.substr(1, name.size() - 2);
    return inside.find(unichar('?')) != ucstring::npos || inside.find(name.front()) != ucstring::npos;
}

// Adds the braces that the value's texts (and its children's) hold to
// *depth, the count of open braces of the array it sits in; true when that
// count came down to 0 within the value: the array's braces were balanced
// only by a child that is no longer there.
bool textBracesCloseEarly(const ucstring& text, long* depth)
{
    for (unichar c : text) {
        if (c == unichar('{'))
            ++*depth;
        else if (c == unichar('}') && --*depth <= 0)
            return true;
    }
    return false;
}

bool bracesCloseEarly(const MoxVariable& v, long* depth)
{
    if (textBracesCloseEarly(v.name(), depth))
        return true;
    switch (v.type()) {
    case MoxVariableTypeString: return textBracesCloseEarly(v.stringValue(), depth);
    case MoxVariableTypeList:
        for (const ucstring& item : v.listValue())
            if (textBracesCloseEarly(item, depth))
                return true;
        return false;
    case MoxVariableTypeArray:
        if (v.arrayValue().empty())
            return false;
        ++*depth;
        for (const MoxVariable& child : v.arrayValue())
            if (bracesCloseEarly(child, depth))
                return true;
        return --*depth <= 0;
    default: return false;
    }
}

// Whether the value (a preference or a child, at any depth) holds one of the
// two forms.
bool holdsUnwritableForm(const MoxVariable& v)
{
    if (isUnwritableQuotedName(v.name()))
        return true;
    if (v.type() != MoxVariableTypeArray)
        return false;
    long depth = 1;
    for (const MoxVariable& child : v.arrayValue())
        if (bracesCloseEarly(child, &depth))
            return true;
    if (depth != 1)
        return true;
    for (const MoxVariable& child : v.arrayValue())
        if (holdsUnwritableForm(child))
            return true;
    return false;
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

    const std::string fileName = data[0] & 1 ? kPluginPrefsUnderscoreFileName : kPluginPrefsFileName;
    bool expectFailure = false;
    for (const MoxVariable& v : prefs.systemPrefs())
        expectFailure = expectFailure || holdsUnwritableForm(v);

    ucstring error;
    if (!prefs.save(&error)) {
        const std::string text = ucstringToUTF8String(error);
        static const std::string opening = "Could not Save Prefs: The preference ";
        if (!expectFailure)
            fail("the save failed", text);
        if (text.compare(0, opening.size(), opening) != 0 || text.find(" would not read back") == std::string::npos)
            fail("the save failed, but not for what the load would make of it", text);
        std::size_t files = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(gFolder)) {
            ++files;
            if (entry.path().filename() != fileName || bytesOf(entry.path()) != bytes)
                fail("a save that failed changed the folder", entry.path().filename().string());
        }
        if (files != 1)
            fail("a save that failed changed the folder", std::to_string(files) + " files");
        resetDebug();
        return 0;
    }
    if (expectFailure)
        fail("a set holding a form that cannot be written back was saved", "");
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
    const MoxVariableArray& saved = prefs.systemPrefs();
    const MoxVariableArray& read = again.systemPrefs();
    if (saved.size() != read.size())
        fail("the saved preferences read back as another count",
             std::to_string(saved.size()) + " -> " + std::to_string(read.size()));
    auto back = read.begin();
    for (const MoxVariable& v : saved) {
        if (back->name() != v.name() || !sameValue(v, *back))
            fail("a saved preference came back changed",
                 unitsShown(v.name()) + "type " + std::to_string(v.type()) + ": " + unitsShown(v.variableAsString()) +
                     "-> " + unitsShown(back->name()) + "type " + std::to_string(back->type()) + ": " +
                     unitsShown(back->variableAsString()));
        ++back;
    }
    resetDebug();
    return 0;
}
