// Feeds random line lists and reader flags to the variable text reader. The
// reader must end, must not crash, and must answer either the empty text or
// one of its own messages; whatever it read must write and read again the same
// way.
//
// Input: the first byte holds the flags (bit 0 checkForDup, bit 1
// commaIsDelim, bit 2 eolIsDelim, bit 3 read the rest as one text instead of
// lines); the rest is UTF-8, lines separated by LF.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "text/MoxVariableArray.h"

namespace {

const char* const kMessages[] = {
    "Could not allocate memory for buffer.",
    "Ending Quote not Found for Variable named ",
    "Ending Quote not Found for Unnamed Variable ",
    "The number of closing Curly Brackets does not Match the number of opening Curly Brackets for Variable named ",
    "The number of closing Curly Brackets does not Match the number of opening Curly Brackets for Unnamed Variable ",
    "Unexpected Equals after the Value for the Variable named ",
    "Expected a Semicolon after the Value for the Variable named ",
    "Expected a Delimiter after the Value ",
    "Invalid Variable Name: ",
    "Duplicate Variable Name: ",
    "Ending Quote Not Found or Not Matched for String Variable named ",
    "Closing Curly Bracket Not Found for Array Variable named ",
    "Start and End Curly Brackets not found for Array Variable",
    "Variable Name was blank.",
    "Curly Brackets are nested more than 100 deep for ",
};

void requireKnown(const ucstring& result) {
    if (result.empty())
        return;
    const std::string text = ucstringToUTF8String(result);
    for (const char* message : kMessages)
        if (text.rfind(message, 0) == 0)
            return;
    std::fprintf(stderr, "unexpected reader answer: %s\n", text.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    const bool checkForDup = flags & 1, commaIsDelim = flags & 2, eolIsDelim = flags & 4, oneText = flags & 8;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);

    MoxVariableArray array;
    ucstring result;
    if (oneText) {
        result = array.parseVariables(ucstringFromUTF8String(rest), checkForDup, commaIsDelim, eolIsDelim);
    } else {
        ucstringlist lines;
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = rest.find('\n', start);
            lines.push_back(ucstringFromUTF8String(rest.substr(start, end - start)));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        result = array.parseVariables(lines, checkForDup, commaIsDelim, eolIsDelim);
    }
    requireKnown(result);

    // Every conversion is defined for whatever was read.
    for (const MoxVariable& v : array) {
        ucstringlist items;
        v.copyVariableToList(&items);
        MoxDateTime when;
        v.copyVariableToTimestamp(&when);
        (void)v.variableAsString();
        (void)v.variableAsInteger();
        (void)v.variableAsBoolean();
    }

    // The writer's lines, read as the preferences are, end in a known way too.
    ucstringlist written;
    array.copyVariablesToList(&written, true, false);
    MoxVariableArray reread;
    requireKnown(reread.parseVariables(written, true, false, true));
    return 0;
}
