// String lists: splits, joins and lookups. The splits are templates so the
// 8-bit forms follow exactly the same piece rules as the 16-bit ones.
#include "text/StringList.h"

#include <algorithm>

namespace {

// Cuts texts into vectors of pieces, joins such vectors back into one text, and searches them by
// whole item, by the part before a delimiter or by the part after it. The public splits forward to
// templates in the unnamed namespace, which cut the text and pass each piece through trimPiece
// before adding it to the caller's vector. Lookups are linear scans that yield an iterator, and
// the index and value functions work from that iterator. No call leaves state behind for the next
// one, so the functions can be used in any order.
bool validTrim(StringListTrimLineType trimLineType)
{
    return trimLineType >= StringListTrimLineTypeNone && trimLineType <= StringListTrimLineTypeRight;
}

template <class S>
S trimPiece(const S& piece, StringListTrimLineType trimLineType)
{
    switch (trimLineType) {
    case StringListTrimLineTypeBoth: return stringTrimT(piece, true, true);
    case StringListTrimLineTypeLeft: return stringTrimT(piece, true, false);
    case StringListTrimLineTypeRight: return stringTrimT(piece, false, true);
    default: return piece;
    }
}

// Works in one of two ways, chosen by what the text contains. The plain way keeps empty pieces, so
// a text with n delimiters gives n + 1 pieces. The careful way drops empty pieces, so the number
// of pieces can't be used to count the delimiters.
template <class S>
void splitByCharT(std::vector<S>* outResult, const S& working, typename S::value_type delimiter,
                  StringListTrimLineType trimLineType, bool checkForQuotedDelimiters)
{
    using C = typename S::value_type;
    if (outResult == nullptr || !validTrim(trimLineType))
        return;
    const C backslash = static_cast<C>('\\');
    const C doubleQuote = static_cast<C>('"');
    const C singleQuote = static_cast<C>('\'');

    // A backslash anywhere in the text is enough to choose the careful form, unless the backslash
    // is itself the delimiter. Quotes choose it only when the caller asks for that. Once chosen,
    // the loop below applies both its escape and its quote handling.
    const bool careful =
        (delimiter != backslash && working.find(backslash) != S::npos) ||
        (checkForQuotedDelimiters && (working.find(doubleQuote) != S::npos || working.find(singleQuote) != S::npos));
    if (!careful) {
        std::size_t from = 0;
        for (;;) {
            const std::size_t at = working.find(delimiter, from);
            if (at == S::npos) {
                // When the text ends with the delimiter, from equals its size here; substr accepts
                // that and gives the final empty piece. An empty text likewise gives one empty
                // piece.
                outResult->push_back(trimPiece(working.substr(from), trimLineType));
                return;
            }
            outResult->push_back(trimPiece(working.substr(from, at - from), trimLineType));
            from = at + 1;
        }
    }

    // Careful form: escapes everywhere, quoted runs keep delimiters, empty pieces dropped.
    S piece;
    // Set by a backslash and lasting for exactly one following character, which is then taken
    // literally. With a comma as delimiter, a\,b,c gives the two pieces a,b and c: the first comma
    // is escaped and stays, the second cuts.
    bool escaped = false;
    C quote = 0;
    bool inQuote = false;
    for (C c : working) {
        if (inQuote) {
            // Only the kind of quote that opened the run closes it, so an apostrophe inside double
            // quotes is plain text. The closing quote goes on to the step below and stays in the
            // piece, as the opening one does.
            if (c == quote && !escaped)
                inQuote = false;
        } else {
            if (c == delimiter && !escaped) {
                // Emptiness is tested before trimming. A piece made only of blanks is therefore
                // still added, and ends up as an empty item if the trim type removes them.
                if (!piece.empty())
                    outResult->push_back(trimPiece(piece, trimLineType));
                piece.clear();
                // Skips the append below, so the delimiter that made the cut belongs to neither
                // piece.
                continue;
            }
            if ((c == doubleQuote || c == singleQuote) && !escaped) {
                inQuote = true;
                quote = c;
            }
        }
        // The escaping backslash is not copied. A doubled backslash leaves one, because the second
        // arrives with escaped set and is pushed as an ordinary character.
        if (c == backslash && !escaped) {
            escaped = true;
        } else {
            piece.push_back(c);
            escaped = false;
        }
    }
    // The last piece has no delimiter behind it to flush it. It follows the same rule as the
    // others, so a delimiter at the very end adds no empty item here.
    if (!piece.empty())
        outResult->push_back(trimPiece(piece, trimLineType));
}

template <class S>
void splitByStringT(std::vector<S>* outResult, const S& working, const S& delimiter,
                    StringListTrimLineType trimLineType)
{
    if (outResult == nullptr || !validTrim(trimLineType))
        return;
    // find would report an empty delimiter at from itself, and from would then never advance, so
    // the loop below relies on this early return.
    if (delimiter.empty()) {
        outResult->push_back(trimPiece(working, trimLineType));
        return;
    }
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = working.find(delimiter, from);
        if (at == S::npos) {
            // Also the final empty item of a text that ends with the delimiter.
            outResult->push_back(trimPiece(working.substr(from), trimLineType));
            return;
        }
        outResult->push_back(trimPiece(working.substr(from, at - from), trimLineType));
        // The search resumes behind the whole delimiter, so matches never overlap: aaa cut at aa
        // gives an empty piece and then a.
        from = at + delimiter.size();
    }
}

// Cuts at every CR, LF and CR LF pair, empty pieces kept.
template <class S>
void splitAnyLineEndT(std::vector<S>* outResult, const S& working, StringListTrimLineType trimLineType)
{
    using C = typename S::value_type;
    if (outResult == nullptr || !validTrim(trimLineType))
        return;
    const C cr = static_cast<C>('\r');
    const C lf = static_cast<C>('\n');
    std::size_t from = 0;
    for (std::size_t i = 0; i < working.size(); ++i) {
        const C c = working[i];
        if (c != cr && c != lf)
            continue;
        outResult->push_back(trimPiece(working.substr(from, i - from), trimLineType));
        // Steps over the LF of a pair so that it doesn't count as a second line end. CR LF LF
        // between a and b gives a, one empty piece and b: the pair is one cut and the lone LF
        // another.
        if (c == cr && i + 1 < working.size() && working[i + 1] == lf)
            ++i;
        from = i + 1;
    }
    // Runs even when nothing is left, so a successful call adds at least one piece.
    // stringlistAppendLines depends on that when it reads the first piece without a check.
    outResult->push_back(trimPiece(working.substr(from), trimLineType));
}

// Only dispatches; the null and trim checks are made by the split it calls. The CR and LF cases go
// through splitByCharT and so take over its backslash handling, while the other two cut without
// looking at escapes.
template <class S>
void splitByLinesT(std::vector<S>* outResult, const S& working, StringLineEndingType lineEndingType,
                   StringListTrimLineType trimLineType)
{
    using C = typename S::value_type;
    switch (lineEndingType) {
    case StringLineEndingTypeAny: splitAnyLineEndT(outResult, working, trimLineType); break;
    case StringLineEndingTypeCR: splitByCharT(outResult, working, static_cast<C>('\r'), trimLineType, false); break;
    case StringLineEndingTypeLF: splitByCharT(outResult, working, static_cast<C>('\n'), trimLineType, false); break;
    case StringLineEndingTypeCRLF: {
        const C crlf[] = {static_cast<C>('\r'), static_cast<C>('\n')};
        // The array has no terminator, so its length must be passed.
        splitByStringT(outResult, working, S(crlf, 2), trimLineType);
        break;
    }
    default: break;
    }
}

// Measures first so the result is allocated once: the smallest multiple of 32 above the total.
ucstring joinT(const ucstringlist& working, const unichar* delimiter, std::size_t delimiterLength)
{
    ucstring result;
    // Must come before front(), which is undefined on an empty vector.
    if (working.empty())
        return result;
    std::size_t total = working.front().size();
    for (std::size_t i = 1; i < working.size(); ++i)
        total += delimiterLength + working[i].size();
    // Items of 2 and 3 units with a one-unit delimiter total 6 and reserve 32; a total of exactly
    // 32 reserves 64.
    result.reserve((total / 32 + 1) * 32);
    result.append(working.front());
    for (std::size_t i = 1; i < working.size(); ++i) {
        result.append(delimiter, delimiterLength);
        result.append(working[i]);
    }
    return result;
}

// List is deduced as const or non-const, so one body serves both the iterator and the
// const_iterator lookups. With no match the result is the list's own end().
template <class List, class Pred>
auto findFirst(List& working, const Pred& pred)
{
    return std::find_if(working.begin(), working.end(), pred);
}

// The two predicates have different types, but both branches return the same iterator type, which
// the auto return type requires.
template <class List>
auto iterOfNameT(List& working, const ucstring& name, unichar delimiter, bool caseSensitive)
{
    if (caseSensitive)
        return findFirst(working, string_NameCompare_Equal(name, delimiter));
    return findFirst(working, string_CaseInsensitiveNameCompare_Equal(name, delimiter));
}

template <class List>
auto iterOfValueT(List& working, const ucstring& value, unichar delimiter, bool caseSensitive)
{
    if (caseSensitive)
        return findFirst(working, string_ValueCompare_Equal(value, delimiter));
    return findFirst(working, string_CaseInsensitiveValueCompare_Equal(value, delimiter));
}

template <class List>
auto iterOfStringT(List& working, const ucstring& find, bool caseSensitive)
{
    if (caseSensitive)
        return std::find(working.begin(), working.end(), find);
    return findFirst(working, string_CaseInsensitiveCompare_Equal(find));
}

}  // namespace

string_CaseInsensitiveCompare_Equal::string_CaseInsensitiveCompare_Equal(const ucstring& compare)
    : _compare(stringUpperCase(compare))
{
}
// Upper-casing changes single units and never the length, so items of another size are ruled out
// before a copy is made.
bool string_CaseInsensitiveCompare_Equal::operator()(const ucstring& item) const
{
    return item.size() == _compare.size() && stringUpperCase(item) == _compare;
}

string_NameCompare_Equal::string_NameCompare_Equal(const ucstring& compare, unichar delimiter)
    : _compare(compare), _delimiter(delimiter)
{
}
// stringName trims the item's name but the target is compared as given, so a target with blanks
// around it finds nothing. An item without the delimiter has an empty name and therefore matches
// an empty target.
bool string_NameCompare_Equal::operator()(const ucstring& item) const
{
    return stringName(item, _delimiter) == _compare;
}

string_CaseInsensitiveNameCompare_Equal::string_CaseInsensitiveNameCompare_Equal(const ucstring& compare,
                                                                                 unichar delimiter)
    : _compare(stringUpperCase(compare)), _delimiter(delimiter)
{
}
bool string_CaseInsensitiveNameCompare_Equal::operator()(const ucstring& item) const
{
    return stringUpperCase(stringName(item, _delimiter)) == _compare;
}

string_ValueCompare_Equal::string_ValueCompare_Equal(const ucstring& compare, unichar delimiter)
    : _compare(compare), _delimiter(delimiter)
{
}
// The value is everything behind the first delimiter, untrimmed: with an equals sign, the item a=
// b matches a target of blank b, not of b alone.
bool string_ValueCompare_Equal::operator()(const ucstring& item) const
{
    return stringValue(item, _delimiter) == _compare;
}

string_CaseInsensitiveValueCompare_Equal::string_CaseInsensitiveValueCompare_Equal(const ucstring& compare,
                                                                                   unichar delimiter)
    : _compare(stringUpperCase(compare)), _delimiter(delimiter)
{
}
bool string_CaseInsensitiveValueCompare_Equal::operator()(const ucstring& item) const
{
    return stringUpperCase(stringValue(item, _delimiter)) == _compare;
}

void stringlistSplitString(ucstringlist* outResult, const ucstring& working, unichar delimiter,
                           StringListTrimLineType trimLineType, bool checkForQuotedDelimiters)
{
    splitByCharT(outResult, working, delimiter, trimLineType, checkForQuotedDelimiters);
}

void stringlistSplitStringByLines(ucstringlist* outResult, const ucstring& working, StringLineEndingType lineEndingType,
                                  StringListTrimLineType trimLineType)
{
    splitByLinesT(outResult, working, lineEndingType, trimLineType);
}

void stringlistSplitStringByStringT(ucstringlist* outResult, const ucstring& working, const ucstring& delimiter,
                                    StringListTrimLineType trimLineType)
{
    splitByStringT(outResult, working, delimiter, trimLineType);
}

void stringlistSplitString(std::vector<std::string>* outResult, const std::string& working, char delimiter,
                           StringListTrimLineType trimLineType, bool checkForQuotedDelimiters)
{
    splitByCharT(outResult, working, delimiter, trimLineType, checkForQuotedDelimiters);
}

void stringlistSplitStringByLines(std::vector<std::string>* outResult, const std::string& working,
                                  StringLineEndingType lineEndingType, StringListTrimLineType trimLineType)
{
    splitByLinesT(outResult, working, lineEndingType, trimLineType);
}

void stringlistSplitStringByStringT(std::vector<std::string>* outResult, const std::string& working,
                                    const std::string& delimiter, StringListTrimLineType trimLineType)
{
    splitByStringT(outResult, working, delimiter, trimLineType);
}

ucstring stringlistJoinWithString(const ucstringlist& working, const ucstring& delimiter)
{
    return joinT(working, delimiter.data(), delimiter.size());
}

ucstring stringlistJoinWithCharT(const ucstringlist& working, unichar delimiter)
{
    // The parameter is a local copy, so its address stays valid for the whole join and can stand
    // as a one-unit text.
    return joinT(working, &delimiter, 1);
}

ucstring stringlistJoinWithLineEnding(const ucstringlist& working, StringLineEndingType lineEndingType)
{
    static const unichar crlf[] = {'\r', '\n'};
    switch (lineEndingType) {
    // With a length of 0 nothing is read from crlf; it only supplies a valid pointer.
    case StringLineEndingTypeAny: return joinT(working, crlf, 0);
    case StringLineEndingTypeCR: return stringlistJoinWithCharT(working, '\r');
    case StringLineEndingTypeLF: return stringlistJoinWithCharT(working, '\n');
    case StringLineEndingTypeCRLF: return joinT(working, crlf, 2);
    default: return ucstring();
    }
}

void stringLineEndsToCR(ucstring* ioWorking)
{
    if (ioWorking == nullptr)
        return;
    ucstring& text = *ioWorking;
    // Host texts end their lines with CR: most hold no LF and are left alone.
    std::size_t from = text.find(unichar('\n'));
    if (from == ucstring::npos)
        return;
    std::size_t to = from;
    // The scan starts at the first LF, so the unit before it has to be looked at here to know
    // whether that LF completes a pair.
    bool afterCR = from > 0 && text[from - 1] == unichar('\r');
    // Compacts in place with a read index and a write index. to never passes from, so no unit is
    // overwritten before it is read. For a CR LF b LF c, to starts at 2, the LF is skipped, b
    // moves to 2, CR goes to 3 and c to 4.
    for (; from < text.size(); ++from) {
        const unichar c = text[from];
        if (c == unichar('\n') && afterCR) {
            afterCR = false;  // the CR already stands for the pair
            continue;
        }
        // Taken from the unit that was read, not the one written. Otherwise the second of two LFs
        // would see the CR just stored for the first and be swallowed.
        afterCR = c == unichar('\r');
        text[to++] = c == unichar('\n') ? unichar('\r') : c;
    }
    // Cuts off the leftover tail, one unit for each CR LF pair that was merged.
    text.resize(to);
}

ucstringlist::iterator stringlistIterOfString(ucstringlist& working, const ucstring& find, bool caseSensitive)
{
    return iterOfStringT(working, find, caseSensitive);
}

ucstringlist::const_iterator stringlistIterOfString(const ucstringlist& working, const ucstring& find,
                                                    bool caseSensitive)
{
    return iterOfStringT(working, find, caseSensitive);
}

ucstringlist::iterator stringlistIterOfName(ucstringlist& working, const ucstring& name, unichar delimiter,
                                            bool caseSensitive)
{
    return iterOfNameT(working, name, delimiter, caseSensitive);
}

ucstringlist::const_iterator stringlistIterOfName(const ucstringlist& working, const ucstring& name, unichar delimiter,
                                                  bool caseSensitive)
{
    return iterOfNameT(working, name, delimiter, caseSensitive);
}

ucstringlist::iterator stringlistIterOfValue(ucstringlist& working, const ucstring& value, unichar delimiter,
                                             bool caseSensitive)
{
    return iterOfValueT(working, value, delimiter, caseSensitive);
}

ucstringlist::const_iterator stringlistIterOfValue(const ucstringlist& working, const ucstring& value,
                                                   unichar delimiter, bool caseSensitive)
{
    return iterOfValueT(working, value, delimiter, caseSensitive);
}

std::size_t stringlistIndexOfName(const ucstringlist& working, const ucstring& name, unichar delimiter,
                                  bool caseSensitive)
{
    const auto it = stringlistIterOfName(working, name, delimiter, caseSensitive);
    return it == working.end() ? npos : static_cast<std::size_t>(it - working.begin());
}

// A missing name and a name with an empty value both give an empty string; stringlistIndexOfName
// tells them apart. The value keeps its leading and trailing blanks.
ucstring stringlistValueForName(const ucstringlist& working, const ucstring& name, unichar delimiter,
                                bool caseSensitive)
{
    const auto it = stringlistIterOfName(working, name, delimiter, caseSensitive);
    return it == working.end() ? ucstring() : stringValue(*it, delimiter);
}

ucstring stringlistNameAtIndex(const ucstringlist& working, std::size_t index, unichar delimiter)
{
    if (index >= working.size())
        return ucstring();
    return stringName(working[index], delimiter);
}

void stringlistAppendLines(ucstringlist* ioResult, const ucstring& lines)
{
    if (ioResult == nullptr)
        return;
    // The text is fully copied into pieces before the list changes, so lines may refer to an item
    // of the same list.
    ucstringlist pieces;
    splitAnyLineEndT(&pieces, lines, StringListTrimLineTypeNone);
    auto next = pieces.begin();
    // An empty list has no last item to continue, so the first line becomes its first item. Adding
    // cd LF ef to a list holding ab gives abcd and ef. Text ending in a line end leaves an empty
    // last item, which the next call then fills.
    if (ioResult->empty())
        ioResult->push_back(std::move(*next));
    else
        ioResult->back().append(*next);
    ++next;
    ioResult->insert(ioResult->end(), std::make_move_iterator(next), std::make_move_iterator(pieces.end()));
}

// Nothing is trimmed, so a single item holding one space is not blank, and neither is a list of
// two empty items.
bool stringlistIsBlank(const ucstringlist& working)
{
    return working.empty() || (working.size() == 1 && working.front().empty());
}
