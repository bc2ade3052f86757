// The schema of an open database file as the host shows it: table
// occurrences with their IDs and base tables, fields with their IDs and
// types, layouts, and the statements that create and remove tables and
// fields.
//
// The lookups ask the host's system tables FileMaker_Tables and
// FileMaker_Fields by SQL where the host can run SQL for plug-ins (interface
// version 52 on; the table and field names and the field check from host 8.5
// on), and otherwise have the host evaluate its design functions, naming the
// file given (the calculation's own file when none is). Layouts are always
// read through calculations on the calculation's own file.
//
// File, table, field and layout names are trimmed first; messages quote them
// as given. Every function answers an error text, empty on success, unless it
// says otherwise; a true skipTableCheck, skipFieldChecks or skipLayoutCheck
// skips that existence test. Name=value lists hold one "name=value" item per
// table occurrence, field or layout, in the host's order. Errors of the host
// interface itself (std::bad_alloc, std::exception) pass to the caller.
#pragma once

#include "fmx/fmx.h"
#include "text/MoxVariableArray.h"
#include "text/ucstring.h"

// ---- Table occurrences

// "A Table named \"<name as given>\" does not exist."
ucstring sqlTableDoesNotExist(const ucstring& inTableName);
// "A Field named \"<field>\" does not exist in \"<table>\"."
ucstring sqlFieldDoesNotExist(const ucstring& field, const ucstring& tableName);

[[nodiscard]] ucstring sqlTableNames(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, ucstringlist* outResult);
// True when the file has a table occurrence of that name (ASCII case aside);
// false also when the names cannot be read.
bool sqlTableExists(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName);

// Name=ID items.
[[nodiscard]] ucstring sqlTableIDs(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, ucstringlist* outResult);
// 0 for a name that matches nothing (with the check skipped).
[[nodiscard]] ucstring sqlTableID(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                                  std::uint32_t* outResult, bool skipTableCheck);
// Name=base table items; not below interface version 52.
[[nodiscard]] ucstring sqlBaseTableNames(const fmx::ExprEnv& fmEnv, const ucstring& inFileName,
                                         ucstringlist* outResult);
[[nodiscard]] ucstring sqlBaseTableName(const fmx::ExprEnv& fmEnv, const ucstring& inFileName,
                                        const ucstring& inTableName, ucstring* outResult, bool skipTableCheck);

// ---- Tables created and removed
//
// The statements change the schema: from host 8.5 on they wait in the
// deferred queue unless safeToExecute, and report success at once; a
// statement run at once is checked against the table list afterwards.

// fields: one variable per column, its name the column's, its text the
// column's type (varchar, numeric, date, time, timestamp or longvarbinary,
// optionally followed by " global"); empty variables give no column.
[[nodiscard]] ucstring sqlAddTable(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                                   const MoxVariableArray& fields, bool safeToExecute);
[[nodiscard]] ucstring sqlRemoveTable(const fmx::ExprEnv& fmEnv, const ucstring& inFileName,
                                      const ucstring& inTableName, bool safeToExecute);

// ---- Fields

// True when the table occurrence has the field; ROWID (ASCII case aside)
// always exists. False also when the lookup fails.
bool sqlFieldExists(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                    const ucstring& inFieldName, bool skipTableCheck);
// The names of the table occurrence's own fields (related fields are left out).
[[nodiscard]] ucstring sqlFieldNames(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                                     ucstringlist* outResult, bool skipTableCheck);
// Name=ID items.
[[nodiscard]] ucstring sqlFieldIDs(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                                   ucstringlist* outResult, bool skipTableCheck);
// Written only on success; 0 for a field that matches nothing.
[[nodiscard]] ucstring sqlFieldID(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                                  const ucstring& inFieldName, std::uint32_t* outResult, bool skipTableCheck,
                                  bool skipFieldChecks);
// Name=type items; the type texts are Text, Number, Date, Time, Timestamp,
// Container, Summary or Unknown, wrapped in "Calculation (" and ")" for a
// calculation and with "Global " in front for a global field. fieldsWanted
// (null: all) limits the list.
[[nodiscard]] ucstring sqlFieldTypes(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                                     ucstringlist* outResult, const ucstringlist* fieldsWanted, bool skipTableCheck);
// ROWID is a Number without asking the host.
[[nodiscard]] ucstring sqlFieldType(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                                    const ucstring& inFieldName, ucstring* outResult, bool skipTableCheck,
                                    bool skipFieldChecks);

// ---- Fields added and removed (deferred and checked like the tables above)

// inFieldType: one of the column types of sqlAddTable.
[[nodiscard]] ucstring sqlAddField(const fmx::ExprEnv& fmEnv, const ucstring& inFileName, const ucstring& inTableName,
                                   const ucstring& inFieldName, const ucstring& inFieldType, bool skipTableCheck,
                                   bool safeToExecute);
[[nodiscard]] ucstring sqlRemoveField(const fmx::ExprEnv& fmEnv, const ucstring& inFileName,
                                      const ucstring& inTableName, const ucstring& inFieldName, bool skipTableCheck,
                                      bool skipFieldChecks, bool safeToExecute);

// ---- Layouts of the calculation's own file

bool envLayoutExists(const fmx::ExprEnv& fmEnv, const ucstring& inLayoutName);
[[nodiscard]] ucstring envLayoutNames(const fmx::ExprEnv& fmEnv, ucstringlist* outResult);
// Name=ID items.
[[nodiscard]] ucstring envLayoutIDs(const fmx::ExprEnv& fmEnv, ucstringlist* outResult);
// The first layout of that name in the host's order; 0 for none (check skipped).
[[nodiscard]] ucstring envLayoutID(const fmx::ExprEnv& fmEnv, const ucstring& inLayoutName, std::uint32_t* outResult,
                                   bool skipLayoutCheck);
[[nodiscard]] ucstring envLayoutFieldNames(const fmx::ExprEnv& fmEnv, const ucstring& inLayoutName,
                                           ucstringlist* outResult, bool skipLayoutCheck);
