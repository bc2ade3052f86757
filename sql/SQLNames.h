// How the schema lookups write names into text for the host, so that the host
// always reads exactly the name and never more, and how they read the
// name=value lists the host's answers become.
#pragma once

#include "text/ucstring.h"

// An SQL identifier: between double quotes, each inner double quote doubled.
ucstring sqlQuotedName(const ucstring& name);
// An SQL character literal: between single quotes, each inner one doubled.
ucstring sqlQuotedText(const ucstring& text);
// The condition that the host's upper of the column equals the name upper-
// cased. An ASCII name is upper-cased here (a to z); a name with any unit above
// U+007F is upper-cased by the host too, whose upper knows more letters:
// upper("TableName") = upper('Crème').
ucstring sqlUpperEquals(const char* column, const ucstring& name);

// A text constant of the calculation language: between double quotes, with a
// backslash before each double quote, backslash and pilcrow.
ucstring calcTextConstant(const ucstring& text);
// The file argument of a design function: the named file as a text constant,
// or Get(FileName) (the calculation's own file) when no name is given.
ucstring calcFileArgument(const ucstring& fileName);

// What keeps a name, trimmed, out of a schema statement, in words for a
// message ("a line break", "the character U+0000", "\"::\""), or null when
// nothing does. U+0000 always: the host refuses it in any statement. With
// newName a line break: the host's lists of names would show such a name as
// two, and it could never be found again. With field "::", which the host
// takes for the mark of a related field.
const char* sqlSchemaNameFault(const ucstring& name, bool newName, bool field);

// The value of the first name=value item whose name (trimmed) equals name,
// ASCII case aside; empty when none does. Items are split at their last "=":
// the values (IDs, type texts) never hold one, names may.
ucstring sqlValueForName(const ucstringlist& items, const ucstring& name);
// True when an item of that name (split and compared as above) is there.
bool sqlListHoldsName(const ucstringlist& items, const ucstring& name);

// A design calculation's answer of the count N, N names and N values, paired
// by position into name=value items: name line i with value line i + N; with
// skipRelated, names holding "::" are left out with their value line. N is
// read in 16 bits, as the host's design functions count; the walk stops at
// the lines there are, whatever N says, and more lines than N accounts for
// (a count past 16 bits) fail. Answers null on success, else the message for
// no lines (empty), for lines beyond the count, or for N = 0 (nothing).
const char* sqlPairCountedLines(const ucstringlist& lines, ucstringlist* outResult, bool skipRelated, const char* empty,
                                const char* nothing);
