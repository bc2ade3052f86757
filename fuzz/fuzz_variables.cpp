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
//
// With bit 4 set the rest is instead names and values on trial as they are,
// untrimmed, CR, LF and "<CR>" included: fields separated by U+001F, taken in
// pairs of name and value; a value holding U+001E is a list of the pieces
// between. The name rule answers each name with nothing or its own message
// about that very name, and the writable names come back exactly with their
// values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzReaderMessages.h"
#include "text/MoxVariableArray.h"
#include "text/StringList.h"
#include "text/StringUtils.h"

namespace {

using fuzzsupport::fail;
using fuzzsupport::pieces;

void requireKnown(const ucstring& result)
{
    if (!fuzzsupport::isReaderAnswer(result))
        fail("unexpected reader answer", ucstringToUTF8String(result));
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

bool sameValue(const MoxVariable& a, const MoxVariable& b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case MoxVariableTypeString: return a.stringValue() == b.stringValue();
    case MoxVariableTypeInteger: return a.integerValue() == b.integerValue();
    case MoxVariableTypeFloat: return a.floatValue() == b.floatValue();
    default: return a.listValue() == b.listValue();
    }
}

// The lines as a file gives them back: one text, split at CR, LF and CR LF.
ucstringlist throughFile(const ucstringlist& lines)
{
    ucstring text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? ucstring() : ucstring(1, unichar('\r'))) + lines[i];
    ucstringlist back;
    stringlistAppendLines(&back, text);
    return back;
}

void requireRoundTrip(const MoxVariableArray& array, const ucstringlist& names, bool trimNames)
{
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
            const ucstring tried = trimNames ? stringTrim(*candidate) : *candidate;
            ++candidate;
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
            fail("a written value came back changed",
                 ucstringToUTF8String(v.variableAsString()) + " -> " + ucstringToUTF8String(back->variableAsString()));
        ++back;
    }
}

void namesAndValues(const std::string& rest)
{
    const std::vector<std::string> fields = pieces(rest, '\x1F');
    MoxVariableArray values;
    ucstringlist names;
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        const ucstring name = ucstringFromUTF8String(fields[i]);
        const ucstring rule = MoxVariableArray::variableNameIsWritable(name);
        if (!fuzzsupport::isNameRuleAnswer(rule, name))
            fail("unexpected name rule answer", ucstringToUTF8String(rule));
        names.push_back(name);
        MoxVariable value;
        const std::vector<std::string> items = pieces(fields[i + 1], '\x1E');
        if (items.size() >= 2) {
            ucstringlist list;
            for (const std::string& item : items)
                list.push_back(ucstringFromUTF8String(item));
            value.setListValue(list);
        } else {
            value.setStringValue(ucstringFromUTF8String(items[0]));
        }
        values.addVariable(value, true);
    }
    requireRoundTrip(values, names, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    if (flags & 16) {
        namesAndValues(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
        return 0;
    }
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
        // The record functions' reading of the same lines ends in a known way too.
        MoxVariableArray fieldValues;
        requireKnown(fieldValues.parseFieldValueLines(lines));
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
    requireRoundTrip(array, lines, true);
    return 0;
}
