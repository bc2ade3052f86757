// Splitting texts into ucstringlists (at a character, with trimming, escapes
// and quoted runs; at a text; at line ends), joining them back, and looking
// items up by whole text, name part or value part.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "text/StringUtils.h"
#include "text/ucstring.h"

// What is trimmed from each piece; any other value adds no pieces at all.
enum StringListTrimLineType : int {
    StringListTrimLineTypeNone = 0,
    StringListTrimLineTypeBoth = 1,
    StringListTrimLineTypeLeft = 2,
    StringListTrimLineTypeRight = 3,
};

// Line ends for splitting and joining; any other value gives nothing.
enum StringLineEndingType : int {
    StringLineEndingTypeAny = 0,  // splitting: CR, LF or CR LF; joining: nothing between items
    StringLineEndingTypeCR = 1,
    StringLineEndingTypeLF = 2,
    StringLineEndingTypeCRLF = 3,
};

// Predicates built once from the target; the case-blind ones keep it upper-cased.
struct string_CaseInsensitiveCompare_Equal {
    explicit string_CaseInsensitiveCompare_Equal(const ucstring& compare);
    bool operator()(const ucstring& item) const;
    ucstring _compare;
};
struct string_NameCompare_Equal {
    string_NameCompare_Equal(const ucstring& compare, unichar delimiter);
    bool operator()(const ucstring& item) const;
    ucstring _compare;
    unichar _delimiter;
};
struct string_CaseInsensitiveNameCompare_Equal {
    string_CaseInsensitiveNameCompare_Equal(const ucstring& compare, unichar delimiter);
    bool operator()(const ucstring& item) const;
    ucstring _compare;
    unichar _delimiter;
};
struct string_ValueCompare_Equal {
    string_ValueCompare_Equal(const ucstring& compare, unichar delimiter);
    bool operator()(const ucstring& item) const;
    ucstring _compare;
    unichar _delimiter;
};
struct string_CaseInsensitiveValueCompare_Equal {
    string_CaseInsensitiveValueCompare_Equal(const ucstring& compare, unichar delimiter);
    bool operator()(const ucstring& item) const;
    ucstring _compare;
    unichar _delimiter;
};

// The splits add behind what outResult already holds; a null outResult does nothing.
void stringlistSplitString(ucstringlist* outResult, const ucstring& working, unichar delimiter,
                           StringListTrimLineType trimLineType, bool checkForQuotedDelimiters);
void stringlistSplitStringByLines(ucstringlist* outResult, const ucstring& working, StringLineEndingType lineEndingType,
                                  StringListTrimLineType trimLineType);
// An empty delimiter gives the whole text as one piece.
void stringlistSplitStringByStringT(ucstringlist* outResult, const ucstring& working, const ucstring& delimiter,
                                    StringListTrimLineType trimLineType);

// 8-bit forms of the splits (certificate-bundle lines); 8-bit trims use the ASCII blank set.
void stringlistSplitString(std::vector<std::string>* outResult, const std::string& working, char delimiter,
                           StringListTrimLineType trimLineType, bool checkForQuotedDelimiters);
void stringlistSplitStringByLines(std::vector<std::string>* outResult, const std::string& working,
                                  StringLineEndingType lineEndingType, StringListTrimLineType trimLineType);
void stringlistSplitStringByStringT(std::vector<std::string>* outResult, const std::string& working,
                                    const std::string& delimiter, StringListTrimLineType trimLineType);

ucstring stringlistJoinWithString(const ucstringlist& working, const ucstring& delimiter);
ucstring stringlistJoinWithCharT(const ucstringlist& working, unichar delimiter);
ucstring stringlistJoinWithLineEnding(const ucstringlist& working, StringLineEndingType lineEndingType);
// In place, what splitting at any line end and joining with CR gives: each
// CR LF and each LF becomes one CR.
void stringLineEndsToCR(ucstring* ioWorking);

// Lookups answer the first match in list order, or end(). caseSensitive true
// compares exactly; false compares ASCII upper-cased.
ucstringlist::iterator stringlistIterOfString(ucstringlist& working, const ucstring& find, bool caseSensitive);
ucstringlist::const_iterator stringlistIterOfString(const ucstringlist& working, const ucstring& find,
                                                    bool caseSensitive);
ucstringlist::iterator stringlistIterOfName(ucstringlist& working, const ucstring& name, unichar delimiter,
                                            bool caseSensitive);
ucstringlist::const_iterator stringlistIterOfName(const ucstringlist& working, const ucstring& name, unichar delimiter,
                                                  bool caseSensitive);
ucstringlist::iterator stringlistIterOfValue(ucstringlist& working, const ucstring& value, unichar delimiter,
                                             bool caseSensitive);
ucstringlist::const_iterator stringlistIterOfValue(const ucstringlist& working, const ucstring& value,
                                                   unichar delimiter, bool caseSensitive);
// Index of the first item whose name matches, or npos.
std::size_t stringlistIndexOfName(const ucstringlist& working, const ucstring& name, unichar delimiter,
                                  bool caseSensitive);

ucstring stringlistValueForName(const ucstringlist& working, const ucstring& name, unichar delimiter,
                                bool caseSensitive);
ucstring stringlistNameAtIndex(const ucstringlist& working, std::size_t index, unichar delimiter);

// The first line of `lines` continues the last item; every further line is a new item.
void stringlistAppendLines(ucstringlist* ioResult, const ucstring& lines);

// True for an empty list and for a list of exactly one empty item.
bool stringlistIsBlank(const ucstringlist& working);
