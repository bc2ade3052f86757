// Feeds random line lists and reader flags to the variable text reader. The
// reader must end, must not crash, and must answer either the empty text or
// one of its own messages, whole: the fixed opening and the fixed close around
// the name or value it quotes. Whatever it read is written as the preferences
// are and read back; that must end in a known way too, and the values the
// writer promises to give back (any text, line breaks and "<CR>" included,
// integers, non-integral floats, lists of two or more items) come back
// exactly, also through a file's line breaks. So do the names that
// variableNameIsWritable lets through, the trimmed texts of the input's lines
// on trial as names.
//
// Input: the first byte holds the flags (bit 0 checkForDup, bit 1
// commaIsDelim, bit 2 eolIsDelim, bit 3 read the rest as one text instead of
// lines); the rest is UTF-8, lines separated by LF.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "text/MoxVariableArray.h"
#include "text/StringList.h"
#include "text/StringUtils.h"

namespace {

// A message is its opening, then the name or value it quotes (nothing for the
// fixed ones), then its close.
struct Message {
    const char* opening;
    const char* close;
    bool fixed;
};

const char* const kForbidden = "; Variable Names cannot contain the following: \",',$,{,},;";

const Message kMessages[] = {
    {"Could not allocate memory for buffer.", "", true},
    {"Variable Name was blank.", "", true},
    {"Ending Quote not Found for Variable named ", ".", false},
    {"Ending Quote not Found for Unnamed Variable ", ".", false},
    {"The number of closing Curly Brackets does not Match the number of opening Curly Brackets for Variable named ",
     ".", false},
    {"The number of closing Curly Brackets does not Match the number of opening Curly Brackets for Unnamed Variable ",
     ".", false},
    {"Unexpected Equals after the Value for the Variable named ", ".", false},
    {"Expected a Semicolon after the Value for the Variable named ", ".", false},
    {"Expected a Delimiter after the Value ", ".", false},
    {"Invalid Variable Name: ", kForbidden, false},
    {"Duplicate Variable Name: ", "", false},
    {"Ending Quote Not Found or Not Matched for String Variable named ", ".", false},
    {"Closing Curly Bracket Not Found for Array Variable named ", ".", false},
    {"Start and End Curly Brackets not found for Array Variable", ".", false},
    {"Curly Brackets are nested more than 100 deep for Variable named ", ".", false},
    {"Curly Brackets are nested more than 100 deep for Unnamed Variable ", ".", false},
};

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

bool matches(const std::string& text, const Message& m) {
    const std::string opening = m.opening, close = m.close;
    if (m.fixed)
        return text == opening;
    return text.size() >= opening.size() + close.size() && text.compare(0, opening.size(), opening) == 0 &&
           text.compare(text.size() - close.size(), close.size(), close) == 0;
}

void requireKnown(const ucstring& result) {
    if (result.empty())
        return;
    const std::string text = ucstringToUTF8String(result);
    for (const Message& message : kMessages)
        if (matches(text, message))
            return;
    fail("unexpected reader answer", text);
}

// The values a written preference gives back as they were.
bool kept(const MoxVariable& v) {
    switch (v.type()) {
    case MoxVariableTypeString:
    case MoxVariableTypeInteger:
        return true;
    case MoxVariableTypeFloat:
        return std::isfinite(v.floatValue()) && std::trunc(v.floatValue()) != v.floatValue();
    case MoxVariableTypeList:
        return v.listValue().size() >= 2;
    default:
        return false;
    }
}

bool sameValue(const MoxVariable& a, const MoxVariable& b) {
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case MoxVariableTypeString:
        return a.stringValue() == b.stringValue();
    case MoxVariableTypeInteger:
        return a.integerValue() == b.integerValue();
    case MoxVariableTypeFloat:
        return a.floatValue() == b.floatValue();
    default:
        return a.listValue() == b.listValue();
    }
}

// The lines as a file gives them back: one text, split at CR, LF and CR LF.
ucstringlist throughFile(const ucstringlist& lines) {
    ucstring text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? ucstring() : ucstring(1, unichar('\r'))) + lines[i];
    ucstringlist back;
    stringlistAppendLines(&back, text);
    return back;
}

void requireRoundTrip(const MoxVariableArray& array, const ucstringlist& names) {
    // Names of our own unless a candidate is writable and not taken yet, so
    // that a refused name never hides a value on trial.
    MoxVariableArray source;
    auto candidate = names.begin();
    for (const MoxVariable& v : array) {
        if (!kept(v))
            continue;
        MoxVariable copy(v);
        ucstring name = ucstringFromString("v" + std::to_string(source.size()));
        if (candidate != names.end()) {
            const ucstring tried = stringTrim(*candidate++);
            MoxVariableArray::const_iterator taken;
            if (!tried.empty() && MoxVariableArray::variableNameIsWritable(tried).empty() &&
                !source.variableWithName(tried, &taken))
                name = tried;
        }
        if (source.variableWithName(name, nullptr))
            continue;
        copy.setName(name);
        source.addVariable(copy, true);
    }
    if (source.empty())
        return;
    ucstringlist written;
    source.copyVariablesToList(&written, true, false);
    MoxVariableArray reread;
    const ucstring error = reread.parseVariables(throughFile(written), true, false, true);
    if (!error.empty())
        fail("written values do not read back", ucstringToUTF8String(error));
    if (reread.size() != source.size())
        fail("written values read back as another count", std::to_string(reread.size()));
    auto back = reread.begin();
    for (const MoxVariable& v : source) {
        if (back->name() != v.name() || !sameValue(*back, v))
            fail("a written value came back changed", ucstringToUTF8String(v.variableAsString()) + " -> " +
                                                           ucstringToUTF8String(back->variableAsString()));
        ++back;
    }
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
    ucstringlist lines;
    if (oneText) {
        result = array.parseVariables(ucstringFromUTF8String(rest), checkForDup, commaIsDelim, eolIsDelim);
    } else {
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
    requireRoundTrip(array, lines);
    return 0;
}
