// MoxVariableArray: the ordered collection of MoxVariables that configuration
// stores, preferences, parameters, nested array values and SQL rows are held
// in. Lookup by trimmed, ASCII-case-blind name (first match wins) and by
// position; typed add operations append, typed set operations replace the
// first variable of a name or append. The text syntax (parseVariables,
// copyVariablesToList and the members that guess a type from text) lives in
// VariableText.cpp.
#pragma once

#include <cstdint>
#include <list>

#include "text/MoxDateTime.h"
#include "text/ucstring.h"

class MoxVariable;

class MoxVariableArray {
public:
    // A linked list, so that a position from a lookup stays valid while other
    // variables are added or removed.
    using VariableList = std::list<MoxVariable>;
    using iterator = VariableList::iterator;
    using const_iterator = VariableList::const_iterator;
    using reverse_iterator = VariableList::reverse_iterator;
    using const_reverse_iterator = VariableList::const_reverse_iterator;

    MoxVariableArray();
    MoxVariableArray(const MoxVariableArray& other);
    MoxVariableArray& operator=(const MoxVariableArray& other);
    virtual VariableList& mutableVariableArray();
    virtual const VariableList& variableArray() const;
    virtual ~MoxVariableArray();

    void clear();
    bool empty() const;
    std::size_t size() const;
    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;
    reverse_iterator rbegin();
    reverse_iterator rend();
    const_reverse_iterator rbegin() const;
    const_reverse_iterator rend() const;
    void removeVariable(iterator position);

    // True when testChar occurs in delimeters.
    static bool isVarDelim(unichar testChar, const ucstring& delimeters);

    // Lookups: true and the position of the first variable whose key equals the
    // normalised name; false with outVariable untouched.
    bool variableWithName(const ucstring& name, const_iterator* outVariable) const;
    bool mutableVariableWithName(const ucstring& name, iterator* outVariable);
    // Zero-based in insertion order; false when index is not below the count.
    bool variableAtIndex(uint64_t index, const_iterator* outVariable) const;
    bool variableAtIndex(uint64_t index, iterator* outVariable);

    // The name rule; the message or empty text.
    ucstring variableNameIsValid(const ucstring& name, bool checkForDup) const;

    // Adding: each appends one variable and returns empty text or the message.
    ucstring addVariable(const MoxVariable& newValue, bool skipNameCheck = false);
    ucstring addStringVariable(const ucstring& newName, const ucstring& newValue, bool skipNameCheck = false);
    ucstring addListVariable(const ucstring& newName, const ucstring& newValue, bool skipNameCheck = false);
    ucstring addListVariable(const ucstring& newName, const ucstringlist& newValue, bool skipNameCheck = false);
    ucstring addIntegerVariable(const ucstring& newName, const ucstring& newValue, bool skipNameCheck = false);
    ucstring addIntegerVariable(const ucstring& newName, int64_t newValue, bool skipNameCheck = false);
    ucstring addFloatVariable(const ucstring& newName, const ucstring& newValue, bool skipNameCheck = false);
    ucstring addArrayVariable(const ucstring& newName, const MoxVariableArray& newValue, bool skipNameCheck = false);
    // The same, taking newValue's variables instead of copying them; newValue
    // is left empty, or keeps them when the name is refused.
    ucstring addArrayVariable(const ucstring& newName, MoxVariableArray&& newValue, bool skipNameCheck = false);
    ucstring addDateVariable(const ucstring& newName, const MoxDateTime& newValue, bool skipNameCheck = false);
    // Kept as an integer variable (type 2); read back with pointerValue().
    ucstring addPointerVariable(const ucstring& newName, void* newValue, bool skipNameCheck = false);

    // Setting: replaces the first variable of the name in place, or appends.
    ucstring setStringVariable(const ucstring& name, const ucstring& newValue);
    ucstring setListVariable(const ucstring& name, const ucstring& newValue);
    ucstring setIntegerVariable(const ucstring& name, const ucstring& newValue);
    ucstring setIntegerVariable(const ucstring& name, int64_t newValue);
    ucstring setFloatVariable(const ucstring& name, const ucstring& newValue);

    void removeVariable(const ucstring& name);
    void copyFromVariableArray(const MoxVariableArray& newVariableArray);

    // --- The variable text syntax (VariableText.cpp) ---

    // Adds the variables of the lines (each trimmed, a blank standing for its
    // end) after those already here; empty text or the first error message.
    // Variables committed before an error stay.
    ucstring parseVariables(const ucstringlist& working, bool checkForDup, bool commaIsDelim, bool eolIsDelim);
    ucstring parseVariables(const ucstring& working, bool checkForDup, bool commaIsDelim, bool eolIsDelim);
    // The "FieldName=FieldValue" lines a caller hands the record functions,
    // read as parseVariables(lines, true, false, true) reads them but keeping
    // what the caller wrote: a value that opens with an escaped quote is text
    // as written (\' alone is one quote, never the empty text), and a
    // backslash at the end of a line is a backslash, the value and the line
    // ending there instead of running on into the next line.
    ucstring parseFieldValueLines(const ucstringlist& lines);
    // One line per variable; does nothing when outResult is null or the array
    // is empty. With quoteStrings, a text (or list) that the quoted form would
    // not give back, one holding CR, LF or "<CR>", is written in the exact
    // form between three quotes, which parseVariables reads back as it was.
    // An array is written between braces, its children separated by "?", each
    // as "name=" (when named) and its value written as a line writes it.
    void copyVariablesToList(ucstringlist* outResult, bool quoteStrings, bool skipListVars) const;

    // Whether a name written by copyVariablesToList reads back whole as that
    // name: the name rule's message for the characters it forbids, a message
    // of the same form for line breaks, "=" and "?" (which end a name in the
    // text) and for blanks at either end (which reading trims), else empty.
    [[nodiscard]] static ucstring variableNameIsWritable(const ucstring& name);

    // Append or set a variable whose type is guessed from the text.
    ucstring addVariable(const ucstring& newName, const ucstring& newValue, bool skipNameCheck = false);
    ucstring setVariable(const ucstring& name, const ucstring& newValue);
    // The variable becomes an array of the variables read from "{...}".
    ucstring addArrayVariable(const ucstring& newName, const ucstring& newValue, bool skipNameCheck = false);
    ucstring setArrayVariable(const ucstring& name, const ucstring& newValue);

    // Braces nest at most this deep in the text syntax.
    static constexpr int kMaxBraceDepth = 100;

private:
    ucstring parseVariables(const ucstringlist& working, bool checkForDup, bool commaIsDelim, bool eolIsDelim,
                            bool asWritten);
    // Commits an item the reader found in the exact form (its body as
    // written): a text, or a list when "<CR>" separates items (inside braces,
    // where "<CR>" already reads as a CR, a CR).
    ucstring commitExact(const ucstring& name, const ucstring& body, const ucstring& delimiters, bool insideBraces,
                         bool checkForDup);
    // Commits a text the reader took as written: a list when it holds line
    // breaks, else a text, with no quote rule or type guessed.
    ucstring commitAsWritten(const ucstring& name, const ucstring& value, bool checkForDup);
    ucstring commitVariable(MoxVariable&& variable, bool checkForDup);
    // The name rule's text for a name already in the array.
    static ucstring duplicateNameMessage(const ucstring& name);
    // Appends a default variable named `trimmedName` after the name check;
    // null with the message in *outError when the name is refused.
    MoxVariable* appendNamed(const ucstring& newName, bool skipNameCheck, ucstring* outError);
    // The first variable of the name, or a new one appended; null and the
    // message for a blank name.
    MoxVariable* variableToSet(const ucstring& name, ucstring* outError);

    VariableList _variables;
};

// MoxVariable is complete wherever the array is, so that copies of the list
// can be made in any file that includes only this header.
#include "text/MoxVariable.h"
