// Fuzzes parsePath with every notation over fixed volume lists of both forms'
// shapes: the parse must end, never crash, fail only with one of its own
// messages, and the canonical text must be stable: from the second round on,
// parsing what style 0 rendered gives the same items (the first round may
// still change the root and a U+F000 in a name).
//
// Input: byte 0 picks the volume list (bits 0-1), raw UTF-16 instead of UTF-8
// (bit 2) and whether relative host paths have an anchor (bit 3); the rest is
// the path text.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MoxFileRef.h"
#include "MoxSeams.h"
#include "standin/apple/CarbonVolumes.h"

namespace {

const char* const kMacVolumes[] = {"Boot=",
                                   "Boot=",
                                   "Data=/Volumes/Data",
                                   "My Disk=/Volumes/MyDisk",
                                   "Caf\xC3\xA9=/Volumes/Cafe",
                                   "Slash/Name=/Volumes/Slash:Name"};
const char* const kWinVolumes[] = {"OS=C", "A=A", "OS=C", "Data=D", "data (2)=E", "F=F"};
const char* const kWinVolumesWithoutC[] = {"", "Data=D", "Backup=E"};

int gVolumeChoice = 0;
bool gAnchored = false;

ucstringlist listOf(const char* const* entries, std::size_t count)
{
    ucstringlist out;
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(ucstringFromUTF8CStr(entries[i], false));
    return out;
}

short fuzzVolumes(ucstringlist* out)
{
    ucstringlist list;
    switch (gVolumeChoice) {
    case 0:
    case 3: list = listOf(kMacVolumes, sizeof kMacVolumes / sizeof *kMacVolumes); break;
    case 1: list = listOf(kWinVolumes, sizeof kWinVolumes / sizeof *kWinVolumes); break;
    default: list = listOf(kWinVolumesWithoutC, sizeof kWinVolumesWithoutC / sizeof *kWinVolumesWithoutC); break;
    }
    short count = static_cast<short>(list.size() - 1);
    if (out)
        *out = std::move(list);
    return count;
}

[[noreturn]] void fail(const char* what, const ucstring& input)
{
    std::fprintf(stderr, "fuzz_paths: %s; input (UTF-8): %s\n", what, ucstringToUTF8String(input).c_str());
    std::abort();
}

bool knownError(const ucstring& error)
{
    static const char* const known[] = {
        "No path or file name was specified.",
        "Could not get Volume Names.",
        "UNC Path does not appear to be complete (missing server name and share name).",
        "Path does not start with / or ~",
    };
    for (const char* text : known)
        if (error == ucstringFromUTF8CStr(text, false))
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setMoxVolumeSource(fuzzVolumes);
    standin::setHomeFolderForTesting("/Users/fuzz");
    setMoxRelativePathAnchors(
        [](MoxFileRef* out) { return gAnchored && out->parsePath(ucstringFromUTF8CStr("/Volumes/Data/db/f.fmp12")); },
        [](MoxFileRef* out) { return gAnchored && out->parsePath(ucstringFromUTF8CStr("~/Apps/host")); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    gVolumeChoice = data[0] & 3;
    gAnchored = (data[0] & 8) != 0;
    ucstring input;
    if (data[0] & 4) {
        for (std::size_t i = 1; i + 1 < size; i += 2)
            input.push_back(static_cast<unichar>(data[i] | (data[i + 1] << 8)));
    } else {
        input = _ucstringFromUTF8String(reinterpret_cast<const char*>(data + 1), size - 1, false);
    }

    MoxFileRef first;
    bool ok = first.parsePath(input);
    if (ok != first.defined())
        fail("result and defined differ", input);
    if (!ok) {
        if (!knownError(first.errorString()))
            fail("unknown error text", input);
        return 0;
    }
    if (!first.errorString().empty())
        fail("success with an error text", input);

    // The other renderings must not crash; their texts are not re-read here.
    for (int style = 1; style <= 4; ++style) {
        first.pathAsString(static_cast<MoxFileRefPathStyle>(style), true);
        first.pathAsString(static_cast<MoxFileRefPathStyle>(style), false);
    }
    first.getLastItem(MoxFileRefPathStylePOSIX);

    ucstring text1 = first.pathAsString(MoxFileRefPathStyleCanonical, true);
    MoxFileRef second(text1);
    if (!second.defined())
        fail("canonical text does not parse", input);
    ucstring text2 = second.pathAsString(MoxFileRefPathStyleCanonical, true);
    MoxFileRef third(text2);
    if (!third.defined())
        fail("second canonical text does not parse", input);
    if (third.pathList() != second.pathList())
        fail("items change from the second round on", input);
    if (third.pathAsString(MoxFileRefPathStyleCanonical, true) != text2)
        fail("canonical text changes from the second round on", input);
    return 0;
}
