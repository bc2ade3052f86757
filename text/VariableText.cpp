// The variable text syntax: the reader (parseVariables), the writer
// (copyVariablesToList) and the members of MoxVariableArray that guess a
// variable's type from its text.
#include <memory>
#include <new>
#include <unordered_set>

#include "text/MoxVariableArray.h"
#include "text/StringList.h"
#include "text/StringUtils.h"

namespace {

constexpr unichar kBlank = unichar(' ');
constexpr unichar kTab = unichar('\t');
constexpr unichar kCR = unichar('\r');
constexpr unichar kLF = unichar('\n');
constexpr unichar kBackslash = unichar('\\');
constexpr unichar kDoubleQuote = unichar('"');
constexpr unichar kSingleQuote = unichar('\'');
constexpr unichar kEquals = unichar('=');
constexpr unichar kOpenBrace = unichar('{');
constexpr unichar kCloseBrace = unichar('}');

bool isQuote(unichar c)
{
    return c == kDoubleQuote || c == kSingleQuote;
}

bool isASCIIDigit(unichar c)
{
    return c >= unichar('0') && c <= unichar('9');
}

bool holdsLineBreak(const ucstring& text)
{
    return text.find(kCR) != ucstring::npos || text.find(kLF) != ucstring::npos;
}

// The exact form of a text value: between three quotes, with CR, LF and the
// "<" of a "<CR>" escaped as well, so that the text (or, for a list, each of
// its items, separated by "<CR>") reads back exactly. An earlier reader stops
// at it instead of reading something else: two quotes followed by a third
// were an error there.
const char kCRToken[] = "<CR>";

bool holdsCRToken(const ucstring& text)
{
    return text.find(u8text(kCRToken)) != ucstring::npos;
}

// Texts that the plain quoted form does not give back: line breaks are written
// across lines, and "<CR>" comes back as a line break.
bool needsExactForm(const ucstring& text)
{
    return holdsLineBreak(text) || holdsCRToken(text);
}

void appendExact(const ucstring& text, ucstring* line)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unichar c = text[i];
        if (c == kCR) {
            *line += u8text("\\r");
        } else if (c == kLF) {
            *line += u8text("\\n");
        } else {
            if (c == kDoubleQuote || c == kBackslash || c == unichar('?') ||
                (c == unichar('<') && text.compare(i, 4, u8text(kCRToken)) == 0))
                *line += kBackslash;
            *line += c;
        }
    }
}

// Reads the body of an exact form as written above (the units between the
// three quotes, escapes not yet resolved): a text, or a list when "<CR>"
// separates items. Inside an array (crSeparates) the reader of the enclosing
// braces has already turned each "<CR>" into a CR: a CR then separates items,
// and an escaped one stands for the text "<CR>". Elsewhere a CR is one a line
// end put there, kept as text, as files have always been read.
void readExact(const ucstring& body, const ucstring& delimiters, bool crSeparates, ucstringlist* outItems,
               bool* outIsList)
{
    const ucstring token = u8text(kCRToken);
    outItems->assign(1, ucstring());
    *outIsList = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const unichar c = body[i];
        if (c == kBackslash && i + 1 < body.size()) {
            const unichar next = body[++i];
            if (next == unichar('r'))
                outItems->back() += kCR;
            else if (next == unichar('n'))
                outItems->back() += kLF;
            else if (crSeparates && next == kCR)
                outItems->back() += token;
            else if (next == unichar('<') || isQuote(next) || next == kBackslash ||
                     MoxVariableArray::isVarDelim(next, delimiters))
                outItems->back() += next;
            else
                outItems->back() += ucstring{kBackslash, next};
        } else if (c == unichar('<') && body.compare(i, token.size(), token) == 0) {
            outItems->emplace_back();
            *outIsList = true;
            i += token.size() - 1;
        } else if (crSeparates && c == kCR) {
            outItems->emplace_back();
            *outIsList = true;
        } else {
            outItems->back() += c;
        }
    }
}

enum ParseVariablesState {
    ParseVariablesStateItemStart = 0,
    ParseVariablesStateSkipBlanks = 1,
    ParseVariablesStateNameOrValue = 2,
    ParseVariablesStateEquals = 3,
    ParseVariablesStateValueStart = 4,
    ParseVariablesStateOpenQuote = 5,
    ParseVariablesStateValue = 6,
    ParseVariablesStateCloseQuote = 7,
    ParseVariablesStateArray = 8,
    ParseVariablesStateAfterValue = 9,
};

// Collects units and hands them to their target in runs, so names and values
// do not grow one unit at a time. Runs are appended by length: a U+0000 unit
// is a unit like any other.
class TokenBuffer {
public:
    static constexpr std::size_t kSize = 64;

    bool allocate()
    {
        _units.reset(new (std::nothrow) unichar[kSize]);
        return _units != nullptr;
    }
    void add(unichar unit, ucstring* target)
    {
        if (_count == kSize - 1)
            flush(target);
        _units[_count++] = unit;
    }
    void flush(ucstring* target)
    {
        target->append(_units.get(), _count);
        _count = 0;
    }

private:
    std::unique_ptr<unichar[]> _units;
    std::size_t _count = 0;
};

// How a bare value would be stored as a number, if it is one: digits with an
// optional sign and point, or the exponent form the writer uses for very large
// and very small floats. A value is a number only when the number's own text
// is that same text, so 007, 1.50 and digits beyond the integer range stay
// texts and every stored number writes back as it was read.
enum class NumberKind { None, Integer, Float };

NumberKind numberKindOf(const ucstring& value)
{
    if (value.empty())
        return NumberKind::None;
    const unichar first = value.front();
    if (!isASCIIDigit(first) && first != unichar('-') && first != unichar('.'))
        return NumberKind::None;
    bool integerShape = true;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const unichar c = value[i];
        if (isASCIIDigit(c))
            continue;
        if (i == 0 && c == unichar('-'))
            continue;
        integerShape = false;
        if (c != unichar('.') && c != unichar('e') && c != unichar('E') && c != unichar('+') && c != unichar('-'))
            return NumberKind::None;
    }
    if (integerShape) {
        if (ucstringFromString(stringFromInteger(stringToInteger(value, 10))) == value)
            return NumberKind::Integer;
        return NumberKind::None;
    }
    if (ucstringFromString(stringFromDoubleExact(stringToDouble(value))) == value)
        return NumberKind::Float;
    return NumberKind::None;
}

}  // namespace

// ---------------------------------------------------------------------------
// Reader

ucstring MoxVariableArray::parseVariables(const ucstring& working, bool checkForDup, bool commaIsDelim, bool eolIsDelim)
{
    return parseVariables(ucstringlist{working}, checkForDup, commaIsDelim, eolIsDelim);
}

ucstring MoxVariableArray::parseVariables(const ucstringlist& working, bool checkForDup, bool commaIsDelim,
                                          bool eolIsDelim)
{
    return parseVariables(working, checkForDup, commaIsDelim, eolIsDelim, false);
}

ucstring MoxVariableArray::parseFieldValueLines(const ucstringlist& lines)
{
    return parseVariables(lines, true, false, true, true);
}

ucstring MoxVariableArray::parseVariables(const ucstringlist& working, bool checkForDup, bool commaIsDelim,
                                          bool eolIsDelim, bool asWritten)
{
    if (working.empty())
        return ucstring();

    TokenBuffer token;
    if (!token.allocate())
        return u8text("Could not allocate memory for buffer.");

    ucstring delimiters = u8text("?");
    if (commaIsDelim)
        delimiters += unichar(',');

    // The duplicate check looks names up here instead of walking the list for
    // every item, which made a long preferences file quadratic to read.
    std::unordered_set<ucstring> keys;
    if (checkForDup) {
        keys.reserve(size() + working.size());
        for (const MoxVariable& variable : *this)
            if (!variable.nameUppercase().empty())
                keys.insert(variable.nameUppercase());
    }

    std::size_t lineIndex = 0;
    ucstring line = stringTrim(working[0]) + kBlank;
    std::size_t position = 0;
    unichar unit = 0;
    bool usedUp = false;
    bool lastOfLine = false;
    ParseVariablesState state = ParseVariablesStateItemStart;
    ParseVariablesState afterBlanks = ParseVariablesStateItemStart;
    bool again = false;
    ucstring name;
    ucstring value;
    // Whether the value is quoted, and by which quote; kept apart so that no
    // unit (U+0000 included) can stand for "none".
    bool quoted = false;
    unichar quote = 0;
    // The value is in the exact form; `value` holds its body as written.
    bool exact = false;
    int depth = 0;
    bool escaped = false;
    // asWritten: the value opened with an escaped quote and is taken as written.
    bool literal = false;
    // The next units of the current line are two more of the value's quote.
    auto twoQuotesFollow = [&]() {
        return position + 1 < line.size() && line[position] == quote && line[position + 1] == quote;
    };

    auto endsItem = [&]() { return usedUp || isVarDelim(unit, delimiters) || (lastOfLine && eolIsDelim); };
    auto isDelimiterUnit = [&]() { return isVarDelim(unit, delimiters) || (lastOfLine && eolIsDelim); };
    auto startItem = [&]() {
        name.clear();
        value.clear();
        quoted = false;
        quote = 0;
        exact = false;
        depth = 0;
        escaped = false;
        literal = false;
    };
    auto named = [&](const char* prefix) { return u8text(prefix) + name + unichar('.'); };
    auto unnamed = [&](const char* prefix) { return u8text(prefix) + value + unichar('.'); };

    for (;;) {
        if (!again) {
            if (position >= line.size()) {
                if (lineIndex + 1 < working.size()) {
                    ++lineIndex;
                    line = stringTrim(working[lineIndex]) + kBlank;
                    position = 0;
                    if (state == ParseVariablesStateValue)
                        token.add(kCR, &value);
                } else {
                    usedUp = true;
                    line.clear();
                    position = 0;
                }
            }
            if (!usedUp) {
                unit = line[position++];
                lastOfLine = position == line.size();
            }
        }
        again = false;

        switch (state) {
        case ParseVariablesStateItemStart:
            if (usedUp)
                return ucstring();
            startItem();
            if (unit == kOpenBrace)
                state = ParseVariablesStateArray;
            else if (isQuote(unit))
                state = ParseVariablesStateOpenQuote;
            else
                state = ParseVariablesStateNameOrValue;
            again = true;
            break;

        case ParseVariablesStateSkipBlanks:
            if (!usedUp && (unit == kBlank || unit == kTab) && !(lastOfLine && eolIsDelim))
                break;
            state = afterBlanks;
            again = true;
            break;

        case ParseVariablesStateNameOrValue:
            if (endsItem()) {
                token.flush(&name);
                value.swap(name);
                name.clear();
                state = ParseVariablesStateAfterValue;
                again = true;
            } else if (unit == kEquals) {
                token.flush(&name);
                name = stringTrim(name);
                ucstring error = variableNameIsValid(name, false);
                if (!error.empty())
                    return error;
                if (checkForDup && keys.count(stringNormalize(name)) != 0)
                    return duplicateNameMessage(name);
                state = ParseVariablesStateEquals;
                again = true;
            } else {
                token.add(unit, &name);
            }
            break;

        case ParseVariablesStateEquals: state = ParseVariablesStateValueStart; break;

        case ParseVariablesStateValueStart:
            // A value starts afresh: whatever came before "=" was not its quote.
            quoted = false;
            quote = 0;
            exact = false;
            escaped = false;
            literal = false;
            if (endsItem()) {
                value.clear();
                state = ParseVariablesStateAfterValue;
            } else if (unit == kOpenBrace) {
                depth = 0;
                state = ParseVariablesStateArray;
            } else if (isQuote(unit)) {
                state = ParseVariablesStateOpenQuote;
            } else {
                state = ParseVariablesStateValue;
            }
            again = true;
            break;

        case ParseVariablesStateOpenQuote:
            quoted = true;
            quote = unit;
            if (twoQuotesFollow()) {
                position += 2;
                lastOfLine = position == line.size();
                exact = true;
            } else {
                token.add(unit, &value);
            }
            state = ParseVariablesStateValue;
            break;

        case ParseVariablesStateValue:
            // The caller's backslash at the end of a line is a backslash
            // (the exact form keeps its body as written anyway); the line
            // end still ends the value.
            if (asWritten && escaped && lastOfLine) {
                if (!exact)
                    token.add(kBackslash, &value);
                escaped = false;
            }
            if (usedUp || (!escaped && isDelimiterUnit())) {
                token.flush(&value);
                if (quoted)
                    return name.empty() ? unnamed("Ending Quote not Found for Unnamed Variable ")
                                        : named("Ending Quote not Found for Variable named ");
                state = ParseVariablesStateAfterValue;
                again = true;
            } else if (exact) {
                // The body is kept as written; readExact resolves it.
                if (escaped) {
                    escaped = false;
                    token.add(unit, &value);
                } else if (unit == quote && twoQuotesFollow()) {
                    position += 2;
                    lastOfLine = position == line.size();
                    token.flush(&value);
                    state = ParseVariablesStateSkipBlanks;
                    afterBlanks = ParseVariablesStateAfterValue;
                } else {
                    escaped = unit == kBackslash;
                    token.add(unit, &value);
                }
            } else if (escaped) {
                if (asWritten && !quoted && isQuote(unit)) {
                    token.flush(&value);
                    if (stringTrim(value).empty())
                        literal = true;
                }
                if (!isQuote(unit) && unit != kBackslash && !isDelimiterUnit())
                    token.add(kBackslash, &value);
                token.add(unit, &value);
                escaped = false;
            } else if (quoted && unit == quote) {
                state = ParseVariablesStateCloseQuote;
                again = true;
            } else if (unit == kBackslash) {
                escaped = true;
            } else {
                token.add(unit, &value);
            }
            break;

        case ParseVariablesStateCloseQuote:
            token.add(unit, &value);
            token.flush(&value);
            state = ParseVariablesStateSkipBlanks;
            afterBlanks = ParseVariablesStateAfterValue;
            break;

        case ParseVariablesStateArray:
            if (usedUp) {
                token.flush(&value);
                return name.empty()
                           ? unnamed("The number of closing Curly Brackets does not Match the number of opening "
                                     "Curly Brackets for Unnamed Variable ")
                           : named("The number of closing Curly Brackets does not Match the number of opening "
                                   "Curly Brackets for Variable named ");
            }
            if (unit == kOpenBrace || unit == kCloseBrace) {
                depth += unit == kOpenBrace ? 1 : -1;
                if (depth > kMaxBraceDepth) {
                    // Each level is read by a nested reader; the limit bounds that.
                    token.flush(&value);
                    return name.empty() ? unnamed("Curly Brackets are nested more than 100 deep for Unnamed Variable ")
                                        : named("Curly Brackets are nested more than 100 deep for Variable named ");
                }
                token.add(unit, &value);
                if (depth < 1) {
                    token.flush(&value);
                    state = ParseVariablesStateSkipBlanks;
                    afterBlanks = ParseVariablesStateAfterValue;
                }
            } else {
                token.add(unit, &value);
            }
            break;

        case ParseVariablesStateAfterValue:
            token.flush(&value);
            if (endsItem()) {
                ucstring error;
                if (exact) {
                    error = commitExact(name, value, delimiters, !eolIsDelim, checkForDup);
                } else if (literal) {
                    stringReplaceAllInPlace(&value, u8text(kCRToken), ucstring(1, kCR), false);
                    error = commitAsWritten(name, value, checkForDup);
                } else {
                    stringReplaceAllInPlace(&value, u8text(kCRToken), ucstring(1, kCR), false);
                    if (name.empty())
                        error = addVariable(ucstring(), value, false);
                    else if (checkForDup)
                        error = addVariable(name, value, true);
                    else
                        error = setVariable(name, value);
                }
                if (!error.empty())
                    return error;
                if (checkForDup && !name.empty() && !_variables.empty() && !_variables.back().nameUppercase().empty())
                    keys.insert(_variables.back().nameUppercase());
                if (usedUp)
                    return ucstring();
                state = ParseVariablesStateSkipBlanks;
                afterBlanks = ParseVariablesStateItemStart;
            } else if (unit == kEquals) {
                if (!name.empty())
                    return named("Unexpected Equals after the Value for the Variable named ");
                // A quoted or braced value before "=" is taken as the name, unchecked.
                name.swap(value);
                value.clear();
                exact = false;
                state = ParseVariablesStateValueStart;
            } else {
                return name.empty() ? unnamed("Expected a Delimiter after the Value ")
                                    : named("Expected a Semicolon after the Value for the Variable named ");
            }
            break;
        }
    }
}

ucstring MoxVariableArray::commitExact(const ucstring& name, const ucstring& body, const ucstring& delimiters,
                                       bool insideBraces, bool checkForDup)
{
    ucstringlist items;
    bool isList = false;
    readExact(body, delimiters, insideBraces, &items, &isList);
    MoxVariable variable;
    variable.setName(name);
    if (isList)
        variable.setListValue(items);
    else
        variable.setStringValue(items.front());
    return commitVariable(std::move(variable), checkForDup);
}

ucstring MoxVariableArray::commitAsWritten(const ucstring& name, const ucstring& value, bool checkForDup)
{
    MoxVariable variable;
    variable.setName(name);
    if (holdsLineBreak(value)) {
        ucstringlist lines;
        stringlistAppendLines(&lines, value);
        variable.setListValue(lines);
    } else {
        variable.setStringValue(value);
    }
    return commitVariable(std::move(variable), checkForDup);
}

ucstring MoxVariableArray::commitVariable(MoxVariable&& variable, bool checkForDup)
{
    const bool named = !variable.name().empty();
    if (!named || checkForDup)
        return addVariable(variable, named);
    iterator found;
    if (mutableVariableWithName(variable.name(), &found))
        found->copyFromVariable(variable);
    else
        _variables.push_back(std::move(variable));
    return ucstring();
}

// ---------------------------------------------------------------------------
// Writer

ucstring MoxVariableArray::variableNameIsWritable(const ucstring& name)
{
    ucstring error = MoxVariableArray().variableNameIsValid(name, false);
    if (!error.empty())
        return error;
    static const ucstring cutting = ucstring{kCR, kLF, kEquals, unichar('?')};
    if (name.find_first_of(cutting) != ucstring::npos)
        return u8text("Invalid Variable Name: ") + name +
               u8text("; Variable Names cannot contain the following: <CR>,<LF>,=,?");
    if (stringTrim(name) != name)
        return u8text("Invalid Variable Name: ") + name + u8text("; Variable Names cannot begin or end with blanks");
    return ucstring();
}

namespace {

// A name inside an array: a CR there was read from "<CR>", which the reader of
// the enclosing braces turns into a CR again.
void appendChildName(const ucstring& name, ucstring* line)
{
    for (unichar c : name) {
        if (c == kCR)
            *line += u8text(kCRToken);
        else
            *line += c;
    }
}

// The value of one variable as its line holds it, after "name=".
void appendWrittenValue(const MoxVariable& variable, bool quoteStrings, ucstring* line)
{
    const bool isString = variable.type() == MoxVariableTypeString;
    const bool isList = variable.type() == MoxVariableTypeList;
    if (isString || isList) {
        const ucstring text =
            isList ? stringlistJoinWithString(variable.listValue(), u8text("<CR>")) : variable.stringValue();
        bool exact = false;
        if (quoteStrings) {
            if (isList) {
                for (const ucstring& item : variable.listValue())
                    exact = exact || needsExactForm(item);
            } else {
                exact = needsExactForm(text);
            }
        }
        if (exact) {
            const ucstring quotes(3, kDoubleQuote);
            *line += quotes;
            if (isList) {
                bool first = true;
                for (const ucstring& item : variable.listValue()) {
                    if (!first)
                        *line += u8text(kCRToken);
                    first = false;
                    appendExact(item, line);
                }
            } else {
                appendExact(text, line);
            }
            *line += quotes;
        } else if (quoteStrings) {
            // Backslash and "?" are escaped as well as the quote, so the
            // reader gives the text back instead of cutting the line.
            *line += kDoubleQuote;
            for (unichar c : text) {
                if (c == kDoubleQuote || c == kBackslash || c == unichar('?'))
                    *line += kBackslash;
                *line += c;
            }
            *line += kDoubleQuote;
        } else {
            *line += text;
        }
    } else if (variable.type() == MoxVariableTypeArray) {
        // Each child as a line of its own would be written, separated by the
        // reader's delimiter. Empty, its text would be empty, which reads
        // back as an empty string: the braces keep it an array.
        if (variable.arrayValue().empty()) {
            if (quoteStrings)
                *line += u8text("{}");
            return;
        }
        *line += kOpenBrace;
        bool first = true;
        for (const MoxVariable& child : variable.arrayValue()) {
            if (!first)
                *line += unichar('?');
            first = false;
            if (!child.name().empty()) {
                appendChildName(child.name(), line);
                *line += kEquals;
            }
            appendWrittenValue(child, quoteStrings, line);
        }
        *line += kCloseBrace;
    } else {
        *line += variable.variableAsString();
    }
}

}  // namespace

void MoxVariableArray::copyVariablesToList(ucstringlist* outResult, bool quoteStrings, bool skipListVars) const
{
    if (outResult == nullptr || empty())
        return;
    outResult->clear();
    for (const MoxVariable& variable : *this) {
        if (skipListVars && variable.type() == MoxVariableTypeList)
            continue;
        ucstring line;
        if (!variable.name().empty()) {
            line += variable.name();
            line += kEquals;
        }
        appendWrittenValue(variable, quoteStrings, &line);
        outResult->push_back(std::move(line));
    }
}

// ---------------------------------------------------------------------------
// Text-taking members

ucstring MoxVariableArray::addVariable(const ucstring& newName, const ucstring& newValue, bool skipNameCheck)
{
    const ucstring name = stringTrim(newName);
    const ucstring value = stringTrim(newValue);
    if (name.empty() && value.empty())
        return addStringVariable(ucstring(), ucstring(), true);
    if (value.empty())
        return addStringVariable(name, ucstring(), skipNameCheck);
    if (!skipNameCheck) {
        ucstring error = variableNameIsValid(name, false);
        if (!error.empty())
            return error;
    }
    const unichar first = value.front();
    if (isQuote(first)) {
        if (value.back() != first)
            return u8text("Ending Quote Not Found or Not Matched for String Variable named ") + name + unichar('.');
        return holdsLineBreak(value) ? addListVariable(name, value, true) : addStringVariable(name, value, true);
    }
    if (first == kOpenBrace) {
        if (value.back() != kCloseBrace)
            return u8text("Closing Curly Bracket Not Found for Array Variable named ") + name + unichar('.');
        return addArrayVariable(name, value, true);
    }
    switch (numberKindOf(value)) {
    case NumberKind::Integer: return addIntegerVariable(name, value, true);
    case NumberKind::Float: return addFloatVariable(name, value, true);
    case NumberKind::None: break;
    }
    if (holdsLineBreak(value))
        return addListVariable(name, value, true);
    return addStringVariable(name, newValue, true);
}

ucstring MoxVariableArray::setVariable(const ucstring& newName, const ucstring& newValue)
{
    const ucstring name = stringTrim(newName);
    if (name.empty())
        return u8text("Variable Name was blank.");
    const ucstring value = stringTrim(newValue);
    if (value.empty()) {
        iterator found;
        if (mutableVariableWithName(name, &found)) {
            const MoxVariableType type = found->type();
            found->clear(false);
            found->setType(type);
        }
        return ucstring();
    }
    const unichar first = value.front();
    if (isQuote(first)) {
        if (value.back() != first)
            return u8text("Ending Quote Not Found or Not Matched for String Variable named ") + name + unichar('.');
        return holdsLineBreak(value) ? setListVariable(name, value) : setStringVariable(name, value);
    }
    if (first == kOpenBrace) {
        if (value.back() != kCloseBrace)
            return u8text("Closing Curly Bracket Not Found for Array Variable named ") + name + unichar('.');
        return setArrayVariable(name, value);
    }
    switch (numberKindOf(value)) {
    case NumberKind::Integer: return setIntegerVariable(name, value);
    case NumberKind::Float: return setFloatVariable(name, value);
    case NumberKind::None: break;
    }
    if (holdsLineBreak(value))
        return setListVariable(name, value);
    return setStringVariable(name, newValue);
}

namespace {

// The array text rule: "{...}" is read with all three flags off into
// *outParsed. False with *outError set when the text is not braced (the
// caller words that message) or does not parse.
bool parseArrayText(const ucstring& text, MoxVariableArray* outParsed, bool* outNotBraced, ucstring* outError)
{
    *outNotBraced = false;
    const ucstring trimmed = stringTrim(text);
    if (trimmed.empty())
        return true;
    if (trimmed.size() < 2 || trimmed.front() != kOpenBrace || trimmed.back() != kCloseBrace) {
        *outNotBraced = true;
        return false;
    }
    const ucstring inner = stringTrim(trimmed.substr(1, trimmed.size() - 2));
    if (inner.empty())
        return true;
    *outError = outParsed->parseVariables(inner, false, false, false);
    return outError->empty();
}

}  // namespace

ucstring MoxVariableArray::addArrayVariable(const ucstring& newName, const ucstring& newValue, bool skipNameCheck)
{
    MoxVariableArray parsed;
    bool notBraced = false;
    ucstring error;
    if (!parseArrayText(newValue, &parsed, &notBraced, &error)) {
        if (!notBraced)
            return error;
        const ucstring name = stringTrim(newName);
        ucstring message = u8text("Start and End Curly Brackets not found for Array Variable");
        if (!name.empty())
            message += u8text(" named ") + name;
        return message + unichar('.');
    }
    return addArrayVariable(newName, parsed, skipNameCheck);
}

ucstring MoxVariableArray::setArrayVariable(const ucstring& newName, const ucstring& newValue)
{
    const ucstring name = stringTrim(newName);
    MoxVariableArray parsed;
    bool notBraced = false;
    ucstring error;
    if (!parseArrayText(newValue, &parsed, &notBraced, &error)) {
        if (!notBraced)
            return error;
        return u8text("Start and End Curly Brackets not found for Array Variable named ") + name + unichar('.');
    }
    MoxVariable* target = variableToSet(name, &error);
    if (target == nullptr)
        return error;
    target->setArrayValue(MoxVariableArray());
    target->mutableArrayValue().mutableVariableArray().swap(parsed.mutableVariableArray());
    return ucstring();
}
