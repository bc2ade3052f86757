// The messages the variable text reader and the name rule answer, so that a
// fuzz target can tell the system's own texts from anything else: each is a
// fixed opening, then the name or value it quotes (nothing for the fixed
// ones), then a fixed close.
#pragma once

#include <string>

#include "FuzzSupport.h"
#include "text/ucstring.h"

namespace fuzzsupport {

struct ReaderMessage {
    const char* opening;
    const char* close;
    bool fixed;
};

inline constexpr char kForbiddenNameClose[] = "; Variable Names cannot contain the following: \",',$,{,},;";
inline constexpr char kCuttingNameClose[] = "; Variable Names cannot contain the following: <CR>,<LF>,=,?";
inline constexpr char kBlankNameClose[] = "; Variable Names cannot begin or end with blanks";

inline constexpr ReaderMessage kReaderMessages[] = {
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
    {"Invalid Variable Name: ", kForbiddenNameClose, false},
    {"Duplicate Variable Name: ", "", false},
    {"Ending Quote Not Found or Not Matched for String Variable named ", ".", false},
    {"Closing Curly Bracket Not Found for Array Variable named ", ".", false},
    {"Start and End Curly Brackets not found for Array Variable", ".", false},
    {"Curly Brackets are nested more than 100 deep for Variable named ", ".", false},
    {"Curly Brackets are nested more than 100 deep for Unnamed Variable ", ".", false},
};

inline bool matchesMessage(const std::string& text, const ReaderMessage& m)
{
    const std::string opening = m.opening, close = m.close;
    if (m.fixed)
        return text == opening;
    return text.size() >= opening.size() + close.size() && text.compare(0, opening.size(), opening) == 0 &&
           text.compare(text.size() - close.size(), close.size(), close) == 0;
}

// The empty text or one of the reader's messages, whole.
inline bool isReaderAnswer(const ucstring& result)
{
    if (result.empty())
        return true;
    const std::string text = ucstringToUTF8String(result);
    for (const ReaderMessage& message : kReaderMessages)
        if (matchesMessage(text, message))
            return true;
    return false;
}

// What the name rule answers for `name`: empty, or "Invalid Variable Name: "
// and the name itself followed by one of the rule's three closes.
inline bool isNameRuleAnswer(const ucstring& result, const ucstring& name)
{
    if (result.empty())
        return true;
    const ucstring opening = ucstringFromUTF8CStr("Invalid Variable Name: ") + name;
    for (const char* close : {kForbiddenNameClose, kCuttingNameClose, kBlankNameClose})
        if (result == opening + ucstringFromUTF8CStr(close))
            return true;
    return false;
}

}  // namespace fuzzsupport
