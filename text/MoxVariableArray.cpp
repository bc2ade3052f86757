/*
 * Keeps named variables in one linked list and searches it from the front, so the order of
 * insertion decides which of several equal names is found. The typed add operations go through
 * appendNamed and the typed set operations through variableToSet; both hand back a variable, into
 * which the caller then puts its value. Errors travel as text, where empty means success, and a
 * refused name leaves the list as it was. Adding does not refuse a name already present, so a set
 * or a removal by name affects just the first variable that bears it.
 */
#include "text/MoxVariableArray.h"

#include <iterator>

#include "text/StringList.h"
#include "text/StringUtils.h"

namespace {

bool isQuote(unichar c)
{
    return c == unichar('"') || c == unichar('\'');
}

// String and list texts: one pair of matching outer quotes is removed from
// the trimmed text; otherwise the text is used as passed in (so blanks stay).
ucstring applyQuoteRule(const ucstring& text)
{
    // Trimming serves to find the quotes, and blanks inside them survive: a quoted " a " with
    // blanks around it gives the three characters between the quotes. Blank text comes back
    // unchanged, which also keeps front() and back() from being called on an empty string.
    const ucstring trimmed = stringTrim(text);
    if (trimmed.empty())
        return text;
    if (isQuote(trimmed.front()) && trimmed.back() == trimmed.front()) {
        // A lone quote is its own first and last character, so it passes the test above; without
        // this case size() - 2 would wrap around for a size of 1. It yields empty text.
        if (trimmed.size() < 2)
            return ucstring();
        return trimmed.substr(1, trimmed.size() - 2);
    }
    return text;
}

ucstringlist linesOf(const ucstring& text)
{
    ucstringlist lines;
    stringlistAppendLines(&lines, text);
    return lines;
}

}  // namespace

// These are defined here, where MoxVariable is a complete type, because they create, copy and
// destroy the elements of the list.
MoxVariableArray::MoxVariableArray() = default;
MoxVariableArray::MoxVariableArray(const MoxVariableArray& other) = default;
MoxVariableArray& MoxVariableArray::operator=(const MoxVariableArray& other) = default;
MoxVariableArray::~MoxVariableArray() = default;

// Hands out the list itself, so that addArrayVariable can swap whole lists in and out. Changes
// made through it bypass the name rule.
MoxVariableArray::VariableList& MoxVariableArray::mutableVariableArray()
{
    return _variables;
}
const MoxVariableArray::VariableList& MoxVariableArray::variableArray() const
{
    return _variables;
}

void MoxVariableArray::clear()
{
    _variables.clear();
}
bool MoxVariableArray::empty() const
{
    return _variables.empty();
}
std::size_t MoxVariableArray::size() const
{
    return _variables.size();
}
MoxVariableArray::iterator MoxVariableArray::begin()
{
    return _variables.begin();
}
MoxVariableArray::iterator MoxVariableArray::end()
{
    return _variables.end();
}
MoxVariableArray::const_iterator MoxVariableArray::begin() const
{
    return _variables.begin();
}
MoxVariableArray::const_iterator MoxVariableArray::end() const
{
    return _variables.end();
}
MoxVariableArray::reverse_iterator MoxVariableArray::rbegin()
{
    return _variables.rbegin();
}
MoxVariableArray::reverse_iterator MoxVariableArray::rend()
{
    return _variables.rend();
}
MoxVariableArray::const_reverse_iterator MoxVariableArray::rbegin() const
{
    return _variables.rbegin();
}
MoxVariableArray::const_reverse_iterator MoxVariableArray::rend() const
{
    return _variables.rend();
}

// The position must refer to an element of this array and not be end(). Erasing invalidates
// iterators and pointers to that element and leaves the others usable.
void MoxVariableArray::removeVariable(iterator position)
{
    _variables.erase(position);
}

bool MoxVariableArray::isVarDelim(unichar testChar, const ucstring& delimeters)
{
    return delimeters.find(testChar) != ucstring::npos;
}

namespace {

// The lookups, once for the read-only and once for the writable list.
template <class List, class Iterator>
bool firstWithKey(List& variables, const ucstring& name, Iterator* outVariable)
{
    for (Iterator it = variables.begin(); it != variables.end(); ++it) {
        // The stored uppercase key is compared with the name as the caller wrote it, so callers
        // need not normalise first.
        if (stringNormalizesTo(name, it->nameUppercase())) {
            // Callers that just want to know whether a name exists pass null, as
            // variableNameIsValid does.
            if (outVariable)
                *outVariable = it;
            return true;
        }
    }
    return false;
}

template <class List, class Iterator>
bool atIndex(List& variables, uint64_t index, Iterator* outVariable)
{
    // Checked before advancing, since moving a list iterator past end() is undefined. With three
    // variables, index 2 gives the last and index 3 returns false. The check also keeps the cast
    // below within range.
    if (index >= variables.size())
        return false;
    Iterator it = variables.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(index));
    if (outVariable)
        *outVariable = it;
    return true;
}

}  // namespace

bool MoxVariableArray::variableWithName(const ucstring& name, const_iterator* outVariable) const
{
    return firstWithKey(_variables, name, outVariable);
}

bool MoxVariableArray::mutableVariableWithName(const ucstring& name, iterator* outVariable)
{
    return firstWithKey(_variables, name, outVariable);
}

bool MoxVariableArray::variableAtIndex(uint64_t index, const_iterator* outVariable) const
{
    return atIndex(_variables, index, outVariable);
}

bool MoxVariableArray::variableAtIndex(uint64_t index, iterator* outVariable)
{
    return atIndex(_variables, index, outVariable);
}

// Tests the normalised name but quotes the caller's spelling in the message. An empty name passes,
// as variables may be nameless.
ucstring MoxVariableArray::variableNameIsValid(const ucstring& name, bool checkForDup) const
{
    const ucstring key = stringNormalize(name);
    static const ucstring forbidden = ucstringFromUTF8CStr("$;'\"{}");
    if (key.find_first_of(forbidden) != ucstring::npos)
        return ucstringFromUTF8CStr("Invalid Variable Name: ") + name +
               ucstringFromUTF8CStr("; Variable Names cannot contain the following: \",',$,{,},;");
    // Nameless variables are exempt from the duplicate check, so an array can hold several of
    // them.
    if (checkForDup && !key.empty() && variableWithName(key, nullptr))
        return duplicateNameMessage(name);
    return ucstring();
}

ucstring MoxVariableArray::duplicateNameMessage(const ucstring& name)
{
    return ucstringFromUTF8CStr("Duplicate Variable Name: ") + name;
}

// The name check runs before anything is appended, so a refusal needs no undoing. A blank name is
// accepted and skips the check. Duplicates are not looked for, hence the false. The returned
// pointer stays good while other variables come and go, because list nodes do not move.
MoxVariable* MoxVariableArray::appendNamed(const ucstring& newName, bool skipNameCheck, ucstring* outError)
{
    const ucstring trimmed = stringTrim(newName);
    if (!trimmed.empty() && !skipNameCheck) {
        ucstring error = variableNameIsValid(trimmed, false);
        if (!error.empty()) {
            *outError = std::move(error);
            return nullptr;
        }
    }
    _variables.emplace_back();
    MoxVariable& added = _variables.back();
    added.setName(trimmed);
    return &added;
}

// Reuses the first match in its present position, or appends when there is none. Callers must work
// out the new value before calling: the match is cleared here, and a value passed by reference may
// live in that very variable.
MoxVariable* MoxVariableArray::variableToSet(const ucstring& name, ucstring* outError)
{
    const ucstring trimmed = stringTrim(name);
    // A blank name is refused here, though appendNamed accepts one, because a set has to identify
    // the variable it replaces.
    if (trimmed.empty()) {
        *outError = ucstringFromUTF8CStr("Variable Name was blank.");
        return nullptr;
    }
    iterator found;
    if (mutableVariableWithName(trimmed, &found)) {
        // The name is rewritten as well, so the latest spelling wins: setting "port" over "Port"
        // leaves the variable named "port". The trimmed copy is used because the argument may
        // refer to the name being overwritten.
        found->setName(trimmed);
        found->clear(false);
        return &*found;
    }
    _variables.emplace_back();
    MoxVariable& added = _variables.back();
    added.setName(trimmed);
    return &added;
}

// The trimmed name is used for the check alone; the variable is appended as a copy of newValue
// rather than being rebuilt under the trimmed name.
ucstring MoxVariableArray::addVariable(const MoxVariable& newValue, bool skipNameCheck)
{
    const ucstring trimmed = stringTrim(newValue.name());
    if (!trimmed.empty() && !skipNameCheck) {
        ucstring error = variableNameIsValid(trimmed, false);
        if (!error.empty())
            return error;
    }
    _variables.push_back(newValue);
    return ucstring();
}

ucstring MoxVariableArray::addStringVariable(const ucstring& newName, const ucstring& newValue, bool skipNameCheck)
{
    const ucstring value = applyQuoteRule(newValue);
    ucstring error;
    // appendNamed fills in the error exactly when it returns null, so returning the error
    // afterwards gives empty text on success.
    if (MoxVariable* v = appendNamed(newName, skipNameCheck, &error))
        v->setStringValue(value);
    return error;
}

ucstring MoxVariableArray::addListVariable(const ucstring& newName, const ucstring& newValue, bool skipNameCheck)
{
    // Quotes come off before the text is split into lines, so one pair encloses the whole list and
    // not each item.
    const ucstringlist lines = linesOf(applyQuoteRule(newValue));
    ucstring error;
    if (MoxVariable* v = appendNamed(newName, skipNameCheck, &error))
        v->setListValue(lines);
    return error;
}

// The items are stored as given, with no quote rule applied.
ucstring MoxVariableArray::addListVariable(const ucstring& newName, const ucstringlist& newValue, bool skipNameCheck)
{
    ucstring error;
    if (MoxVariable* v = appendNamed(newName, skipNameCheck, &error))
        v->setListValue(newValue);
    return error;
}

// Numeric text is trimmed but does not go through the quote rule that string and list texts get.
ucstring MoxVariableArray::addIntegerVariable(const ucstring& newName, const ucstring& newValue, bool skipNameCheck)
{
    return addIntegerVariable(newName, stringToInteger(stringTrim(newValue), 10), skipNameCheck);
}

ucstring MoxVariableArray::addIntegerVariable(const ucstring& newName, int64_t newValue, bool skipNameCheck)
{
    ucstring error;
    if (MoxVariable* v = appendNamed(newName, skipNameCheck, &error))
        v->setIntegerValue(newValue);
    return error;
}

ucstring MoxVariableArray::addFloatVariable(const ucstring& newName, const ucstring& newValue, bool skipNameCheck)
{
    const double value = stringToDouble(stringTrim(newValue));
    ucstring error;
    if (MoxVariable* v = appendNamed(newName, skipNameCheck, &error))
        v->setFloatValue(value);
    return error;
}

ucstring MoxVariableArray::addArrayVariable(const ucstring& newName, const MoxVariableArray& newValue,
                                            bool skipNameCheck)
{
    // Copied before appending: the source may be this very array.
    MoxVariableArray copy;
    copy.copyFromVariableArray(newValue);
    ucstring error;
    if (MoxVariable* v = appendNamed(newName, skipNameCheck, &error)) {
        // The setter receives an empty array and the children are then swapped into its slot,
        // which exchanges list nodes and spares a second copy of every child.
        v->setArrayValue(MoxVariableArray());
        v->mutableArrayValue().mutableVariableArray().swap(copy.mutableVariableArray());
    }
    return error;
}

ucstring MoxVariableArray::addArrayVariable(const ucstring& newName, MoxVariableArray&& newValue, bool skipNameCheck)
{
    // Taken before appending, as the copying form copies first.
    VariableList taken;
    // This makes moving an array into itself work: an array of two variables is emptied here,
    // gains the new variable, and ends with that one variable holding the two as children.
    taken.swap(newValue.mutableVariableArray());
    ucstring error;
    if (MoxVariable* v = appendNamed(newName, skipNameCheck, &error)) {
        v->setArrayValue(MoxVariableArray());
        v->mutableArrayValue().mutableVariableArray().swap(taken);
    } else {
        // On refusal nothing was appended, so swapping back returns the caller's variables
        // untouched.
        newValue.mutableVariableArray().swap(taken);
    }
    return error;
}

ucstring MoxVariableArray::addDateVariable(const ucstring& newName, const MoxDateTime& newValue, bool skipNameCheck)
{
    ucstring error;
    if (MoxVariable* v = appendNamed(newName, skipNameCheck, &error))
        v->setDateValue(newValue);
    return error;
}

// Stores just the address, as an integer. The array neither owns the object nor extends its life,
// so the caller must keep it alive for as long as the pointer may be read back and used.
ucstring MoxVariableArray::addPointerVariable(const ucstring& newName, void* newValue, bool skipNameCheck)
{
    ucstring error;
    if (MoxVariable* v = appendNamed(newName, skipNameCheck, &error))
        v->setIntegerValue(static_cast<int64_t>(reinterpret_cast<intptr_t>(newValue)));
    return error;
}

ucstring MoxVariableArray::setStringVariable(const ucstring& name, const ucstring& newValue)
{
    // Computed before variableToSet, which clears the variable it finds; newValue may refer to
    // that variable's own text.
    const ucstring value = applyQuoteRule(newValue);
    ucstring error;
    if (MoxVariable* v = variableToSet(name, &error))
        v->setStringValue(value);
    return error;
}

ucstring MoxVariableArray::setListVariable(const ucstring& name, const ucstring& newValue)
{
    const ucstringlist lines = linesOf(applyQuoteRule(newValue));
    ucstring error;
    if (MoxVariable* v = variableToSet(name, &error))
        v->setListValue(lines);
    return error;
}

ucstring MoxVariableArray::setIntegerVariable(const ucstring& name, const ucstring& newValue)
{
    return setIntegerVariable(name, stringToInteger(stringTrim(newValue), 10));
}

ucstring MoxVariableArray::setIntegerVariable(const ucstring& name, int64_t newValue)
{
    ucstring error;
    if (MoxVariable* v = variableToSet(name, &error))
        v->setIntegerValue(newValue);
    return error;
}

ucstring MoxVariableArray::setFloatVariable(const ucstring& name, const ucstring& newValue)
{
    const double value = stringToDouble(stringTrim(newValue));
    ucstring error;
    if (MoxVariable* v = variableToSet(name, &error))
        v->setFloatValue(value);
    return error;
}

void MoxVariableArray::removeVariable(const ucstring& name)
{
    const ucstring trimmed = stringTrim(name);
    // Without this return, a blank name could match a nameless variable and remove it.
    if (trimmed.empty())
        return;
    iterator found;
    // Removes one variable at most; a later one with the same name is then the first, and lookups
    // find it.
    if (mutableVariableWithName(trimmed, &found))
        _variables.erase(found);
}

// Replaces the whole content. If copying a variable throws, this array still holds what it had,
// because the swap comes last.
void MoxVariableArray::copyFromVariableArray(const MoxVariableArray& newVariableArray)
{
    if (&newVariableArray == this)
        return;
    // Built aside and swapped in: the source may be nested inside this array.
    VariableList copies;
    for (const MoxVariable& source : newVariableArray) {
        copies.emplace_back();
        copies.back().copyFromVariable(source);
    }
    // The former variables are now in the local list and are destroyed on return. Iterators and
    // pointers to them end there, and so does the source itself if it was nested in this array.
    _variables.swap(copies);
}
