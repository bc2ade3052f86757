// Records of one table occurrence added, updated and removed: by record ID
// (the host's rowid) or by find (criteria as in SQLFind.h, the first match or
// all). Values become literals by their field's type (sqlFieldValueLiteral).
//
// None of these statements changes the schema, so each runs at once unless a
// caller forces it into the deferred queue; an added record waits behind a
// pending schema change. Names are trimmed; messages quote them as given
// unless noted. Every function answers an error text, empty on success.
// Errors of the host interface itself (std::bad_alloc, std::exception) pass
// to the caller.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fmx/fmx.h"
#include "text/MoxVariableArray.h"
#include "text/ucstring.h"

// ---- Record IDs

// A record ID a caller gives (a calculation's FMRecID, Configure's record
// ID): the host reads it as a signed 32-bit number, so only 1..2147483647
// names a record.
bool sqlRecordIDIsValid(std::int64_t recID);
// A record ID as a caller passes it (a calculation's FMRecID, Configure's
// record ID): the host's value and the variable made of it. A number is read
// as its integer (2.9 is 2); no value, or an empty or blank one, is 0: none
// given. Any other value (a text, a container, a date ...) must be, trimmed,
// wholly decimal digits ("17abc", "1e5", "-1" and "1,5" are not); digits
// beyond the 64-bit range read as its largest value. A container that holds
// data is not empty, however blank its text. False, *outRecID untouched, when
// it is not a number: such a value names no record, and no default record
// may stand in for it.
bool sqlRecordIDFromArgument(const fmx::Data& hostValue, const MoxVariable& given, std::int64_t* outRecID);
// An ID the host answered: a whole decimal in 1..2^32-1, nothing else (no
// sign, blanks or other text). False leaves *outRecID untouched.
bool sqlRecordIDFromText(const ucstring& idText, std::uint32_t* outRecID);
// "A Record with the ID <n> does not exist."
ucstring sqlRecordDoesNotExist(std::int64_t recID);
// Asks the host whether the table occurrence (trimmed) holds the record:
// "Error checking if record exists: " and the host's reason, or the text
// above; empty when it is there.
[[nodiscard]] ucstring sqlCheckRecordExists(const fmx::ExprEnv& fmEnv, const ucstring& inFileName,
                                            const ucstring& inTableName, std::uint32_t recID);

// ---- Adding

// Queued behind the newest deferred statement while that is pending.
[[nodiscard]] ucstring sqlAddRecord(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                                    const MoxVariableArray& inFields, bool skipTableCheck, bool skipFieldChecks,
                                    const ucstringlist* prequeriedFieldTypes);

// ---- Changing every match of a find

// Up to this many matches, the all-matches UPDATE and DELETE (and the
// removal's confirming SELECT) name them as rowid=<n> or rowid=<m> ...; more
// go in one rowid IN (<n>,<m>,...) term.
inline constexpr std::size_t kMostRowidOrTerms = 16;

// ---- Updating

// recID 0 names no record and is refused: it would update every record.
[[nodiscard]] ucstring sqlUpdateRecordByID(const fmx::ExprEnv& fmEnv, const ucstring& inFileName,
                                           const ucstring& inTableName, std::uint32_t recID,
                                           const MoxVariableArray& inFields, bool skipTableCheck, bool skipRecordCheck,
                                           bool skipFieldChecks, bool forceQueue);
// Criteria without a term are refused; the first match is the lowest ID.
[[nodiscard]] ucstring sqlUpdateRecordByFind(const fmx::ExprEnv& fmEnv, const ucstring& inFileName,
                                             const ucstring& inTableName, const MoxVariableArray& findCriteria,
                                             const MoxVariableArray& inFields, bool allowMultiple, bool skipTableCheck,
                                             bool skipFieldChecks, bool caseSensitive,
                                             const ucstringlist* prequeriedFieldTypes);

// ---- Removing

// Unless skipConfirm, asks for the record again after the DELETE.
[[nodiscard]] ucstring sqlRemoveRecordByID(const fmx::ExprEnv& fmEnv, const ucstring& inFileName,
                                           const ucstring& inTableName, std::uint32_t recID, bool skipTableCheck,
                                           bool skipRecordCheck, bool skipConfirm);
// Criteria without a term are refused; the first match is the lowest ID.
[[nodiscard]] ucstring sqlRemoveRecordByFind(const fmx::ExprEnv& fmEnv, const ucstring& inFileName,
                                             const ucstring& inTableName, const MoxVariableArray& findCriteria,
                                             bool allowMultiple, bool skipTableCheck, bool skipFieldChecks,
                                             bool skipConfirm, bool caseSensitive,
                                             const ucstringlist* prequeriedFieldTypes);
