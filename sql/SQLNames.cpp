/*
 * Quotes names and texts for SQL statements and calculations, tests whether a name can be used in
 * a schema statement, and reads the name=value lists built from the host's answers.
 * sqlPairCountedLines produces such a list from a counted answer; sqlValueForName and
 * sqlListHoldsName read one through the same search, so they agree on which item a name means. The
 * functions share no state, and faults come back as pointers to constant text that nobody has to
 * free.
 */
#include "SQLNames.h"

#include <cstdint>

#include "text/StrCat.h"
#include "text/StringUtils.h"

namespace {

ucstring doubled(const ucstring& text, unichar quote)
{
    ucstring result;
    result.reserve(text.size() + 2);
    result += quote;
    for (unichar c : text) {
        result += c;
        if (c == quote)
            result += quote;
    }
    result += quote;
    return result;
}

bool isASCII(const ucstring& text)
{
    for (unichar c : text)
        if (c > 0x7F)
            return false;
    return true;
}

}  // namespace

ucstring sqlQuotedName(const ucstring& name)
{
    return doubled(name, unichar('"'));
}

ucstring sqlQuotedText(const ucstring& text)
{
    return doubled(text, unichar('\''));
}

ucstring sqlUpperEquals(const char* column, const ucstring& name)
{
    // For the column TableName and the name Contacts the whole condition is upper("TableName") =
    // 'CONTACTS'.
    const ucstring left = StrCatSeed() + u8text("upper(") + sqlQuotedName(u8text(column)) + u8text(") = ");
    if (isASCII(name))
        return left + sqlQuotedText(stringUpperCase(name));
    return StrCatSeed() + left + u8text("upper(") + sqlQuotedText(name) + unichar(')');
}

ucstring calcTextConstant(const ucstring& text)
{
    ucstring result;
    result.reserve(text.size() + 2);
    result += unichar('"');
    for (unichar c : text) {
        // The backslash goes in before the character it protects: a"b becomes "a\"b".
        if (c == unichar('"') || c == unichar('\\') || c == unichar(0x00B6))
            result += unichar('\\');
        result += c;
    }
    result += unichar('"');
    return result;
}

ucstring calcFileArgument(const ucstring& fileName)
{
    return fileName.empty() ? u8text("Get(FileName)") : calcTextConstant(fileName);
}

const char* sqlSchemaNameFault(const ucstring& name, bool newName, bool field)
{
    const ucstring trimmed = stringTrim(name);
    if (trimmed.find(unichar(0)) != ucstring::npos)
        return "the character U+0000";
    if (newName && trimmed.find_first_of(u8text("\r\n")) != ucstring::npos)
        return "a line break";
    if (field && trimmed.find(u8text("::")) != ucstring::npos)
        return "\"::\"";
    return nullptr;
}

namespace {

// The first item named name, split at its last "=", or null.
const ucstring* itemForName(const ucstringlist& items, const ucstring& name, std::size_t* outCut)
{
    // The wanted name is compared untrimmed, while the item's name is trimmed. With duplicates the
    // first item wins.
    const ucstring wanted = stringUpperCase(name);
    for (const ucstring& item : items) {
        // An item "A=B=Text" is split into the name "A=B" and the value "Text".
        const std::size_t cut = item.rfind(unichar('='));
        if (cut == ucstring::npos)
            continue;
        if (stringUpperCase(stringTrim(item.substr(0, cut))) == wanted) {
            *outCut = cut;
            return &item;
        }
    }
    return nullptr;
}

}  // namespace

ucstring sqlValueForName(const ucstringlist& items, const ucstring& name)
{
    std::size_t cut = 0;
    const ucstring* item = itemForName(items, name, &cut);
    return item == nullptr ? ucstring() : item->substr(cut + 1);
}

bool sqlListHoldsName(const ucstringlist& items, const ucstring& name)
{
    std::size_t cut = 0;
    return itemForName(items, name, &cut) != nullptr;
}

const char* sqlPairCountedLines(const ucstringlist& lines, ucstringlist* outResult, bool skipRelated, const char* empty,
                                const char* nothing)
{
    if (lines.empty())
        return empty;
    const std::size_t count = static_cast<std::uint16_t>(stringToInteger(lines[0], 10));
    // More names and values than the count holds: the host counted past 16
    // bits, and pairing by the count would give names the wrong values.
    // Empty lines at the end are no names ("0" and two empty lists).
    std::size_t filled = lines.size();
    while (filled > 1 && lines[filled - 1].empty())
        --filled;
    // This comes before the test for zero because a count of 65536 reads as 0 in 16 bits: with
    // names present it must fail here, not pass for an empty list.
    if (filled - 1 > 2 * count)
        return "The count of names does not match the names and values returned.";
    if (count == 0)
        return nothing;
    const ucstring related = u8text("::");
    for (std::size_t i = 1; i <= count && i < lines.size(); ++i) {
        if ((skipRelated && lines[i].find(related) != ucstring::npos) || i + count >= lines.size())
            continue;
        outResult->push_back(StrCatSeed() + lines[i] + unichar('=') + lines[i + count]);
    }
    return nullptr;
}
