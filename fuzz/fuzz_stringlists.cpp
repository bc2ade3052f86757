// Any bytes load as a string list in every character set without failing;
// what loads saves and loads back the same (a trailing empty line aside,
// which the format cannot hold), in UTF-16 and as 8-bit lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/platform/StreamTestSupport.h"
#include "MoxStringListFile.h"

namespace {

template <class List>
List withoutTrailingEmptyLine(List list)
{
    if (!list.empty() && list.back().empty())
        list.pop_back();
    return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (short charSet : {kCharSetUTF8, kCharSetUTF16}) {
        streamtest::MemoryStream input(bytes);
        ucstringlist lines;
        if (!stringlistLoadFromStream(&lines, &input, false, false, charSet).empty())
            std::abort();
        streamtest::MemoryStream output;
        if (!stringlistSaveToStream(lines, &output, StringLineEndingTypeCRLF, kCharSetUTF16, true).empty())
            std::abort();
        streamtest::MemoryStream reread(output.data);
        ucstringlist back;
        if (!stringlistLoadFromStream(&back, &reread, false, false, kCharSetUTF8).empty())
            std::abort();
        if (back != withoutTrailingEmptyLine(lines))
            std::abort();
    }

    streamtest::MemoryStream input(bytes);
    std::vector<std::string> raw;
    if (!stringlistLoadFromStream(&raw, &input).empty())
        std::abort();
    streamtest::MemoryStream output;
    if (!stringlistSaveToStream(raw, &output, StringLineEndingTypeLF).empty())
        std::abort();
    streamtest::MemoryStream reread(output.data);
    std::vector<std::string> back;
    if (!stringlistLoadFromStream(&back, &reread).empty() || back != withoutTrailingEmptyLine(raw))
        std::abort();
    return 0;
}
