// A hosted database file of the test host: a SQLite database plus the
// FileMaker model around it (base tables, table occurrences, fields with
// type/class/global flag/ID, layouts, record IDs = rowid). SQL in the host's
// dialect is translated to SQLite here; the system tables FileMaker_Tables,
// FileMaker_Fields, FileMaker_BaseTables and FileMaker_BaseTableFields are
// answered from the model and follow every DDL.
//
// Every member is safe to call from several host threads at once: one file
// serialises its own work behind an internal mutex. Names of table
// occurrences, fields and layouts are matched the way the host matches them:
// ASCII letters case-insensitively, every other code unit exactly.
//
// In SQL, = and LIKE compare text with its case (LIKE 'a%' does not match
// "Ann"); upper() upper-cases every letter that has a one-character capital,
// accented and other alphabets included, so upper("Name") = upper('crème')
// finds "Crème". Layouts may share a name. A field name holding "::" is
// refused by CREATE TABLE and ALTER TABLE ... ADD; INSERT and UPDATE refuse
// calculation and summary fields and the record ID (rowid) as targets (201).
#pragma once

#include "../HostValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moxhost {

enum class FieldType { Text, Number, Date, Time, Timestamp, Container };
enum class FieldClass { Normal, Calculated, Summary };

struct FieldInfo {
    std::u16string name;
    FieldType type = FieldType::Text;
    FieldClass fieldClass = FieldClass::Normal;
    bool global = false;
    uint32_t id = 0;      // unique within its base table, from 1
    int repetitions = 1;  // FieldReps
};

struct TableOccurrenceInfo {
    std::u16string name;
    uint32_t id = 0;  // unique within the file
    std::u16string baseTable;
};

struct LayoutInfo {
    std::u16string name;
    uint32_t id = 0;
    std::u16string tableOccurrence;
    // Field names as placed on the layout: a field of the layout's own table
    // occurrence by its name, a related one as "TO::Field".
    std::vector<std::u16string> fields;
};

// Host error numbers this file answers with (0 = success).
namespace hosterror {
constexpr int32_t None = 0;
constexpr int32_t NameNotValid = 11;
constexpr int32_t NameExists = 12;
constexpr int32_t FileMissing = 100;
constexpr int32_t RecordMissing = 101;
constexpr int32_t FieldCannotBeModified = 201;
constexpr int32_t CommandUnavailable = 3;
constexpr int32_t FieldMissing = 102;
constexpr int32_t LayoutMissing = 105;
constexpr int32_t TableMissing = 106;
constexpr int32_t ParameterMissing = 958;
constexpr int32_t UnableToOpen = 802;
constexpr int32_t Unexpected = 951;
constexpr int32_t SQLError = 8310;  // the SQL engine refused or failed the statement
}  // namespace hosterror

class HostFile {
public:
    // An empty file held in memory. name is the file name without extension
    // (what Get(FileName) gives); path is the file's location, kept for
    // Get(FilePath) and messages. Null only when SQLite cannot open a database.
    static std::unique_ptr<HostFile> createInMemory(std::u16string name, std::u16string path = {});

    // A file built from solution text (see SolutionLoader.h for the format).
    // Null on failure, with errorText saying which line is wrong and why.
    static std::unique_ptr<HostFile> fromSolutionText(std::string_view utf8Text, std::u16string name,
                                                      std::u16string path, std::u16string& errorText);

    // A file built from one solution text file on disk (UTF-8 path). The name
    // is the file's name without its extension, the path its absolute path.
    static std::unique_ptr<HostFile> openSolutionFile(const std::string& utf8Path, std::u16string& errorText);

    ~HostFile();
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;

    const std::u16string& name() const;
    const std::u16string& path() const;

    // True for a statement that changes the schema (CREATE, DROP or ALTER).
    static bool changesSchema(std::u16string_view sql);

    // Runs one statement in the host's SQL dialect (see SqlDialect.h) with `?`
    // markers bound from params in order (containers as blobs; an empty text
    // is NULL, as the host keeps no empty texts). rows is emptied first, then
    // holds the result rows, each cell typed by its field's type (expressions
    // by their value); an empty cell is empty text in a text field and Empty in
    // any other. Containers come back with the file name they were stored
    // with. Answers 0, or a host error number with the engine's text in
    // errorText (rows then stays empty). DDL keeps the model and the system
    // tables in step. A new record never gets a record ID given out before.
    int32_t executeSQL(std::u16string_view sql, const std::vector<HostValue>& params, HostRows& rows,
                       std::u16string& errorText);
    // The same, with each row handed to eachRow as it is read instead of being
    // kept (the row may be taken; it is refilled for the next one), so that a
    // caller that only composes from the rows does not hold them all. On a
    // failure some rows may have been handed over already. An exception from
    // eachRow ends the statement as a failure of its own would.
    using RowSink = std::function<void(HostRow&)>;
    int32_t executeSQL(std::u16string_view sql, const std::vector<HostValue>& params, const RowSink& eachRow,
                       std::u16string& errorText);

    // A statement whose result grows past this many rows fails instead of
    // exhausting memory (default 1000000).
    void setMaxResultRows(size_t rows);

    // Schema building beyond SQL (the loader and tests use these). A table
    // created by SQL gets a table occurrence of its own name automatically.
    int32_t addTableOccurrence(std::u16string_view name, std::u16string_view baseTableOrOccurrence,
                               std::u16string& errorText);
    int32_t addLayout(std::u16string_view name, std::u16string_view tableOccurrence,
                      const std::vector<std::u16string>& fields, std::u16string& errorText);
    // Marks an existing field as calculated or summary (the host cannot create
    // those through SQL).
    int32_t setFieldClass(std::u16string_view tableOccurrence, std::u16string_view field, FieldClass fieldClass,
                          std::u16string& errorText);

    // Model queries; lists come in creation order.
    std::vector<TableOccurrenceInfo> tableOccurrences() const;
    std::optional<TableOccurrenceInfo> findTableOccurrence(std::u16string_view name) const;
    // The fields of the base table behind a table occurrence; nullopt when
    // there is no such occurrence.
    std::optional<std::vector<FieldInfo>> fieldsOfTableOccurrence(std::u16string_view tableOccurrence) const;
    std::optional<FieldInfo> findField(std::u16string_view tableOccurrence, std::u16string_view field) const;

    std::vector<LayoutInfo> layouts() const;
    std::optional<LayoutInfo> findLayout(std::u16string_view name) const;
    // A layout field "TO::Field" or "Field" (the layout's own occurrence)
    // resolved to its field; nullopt when it no longer exists.
    std::optional<FieldInfo> findLayoutField(std::u16string_view layout, std::u16string_view field) const;

    bool recordExists(std::u16string_view tableOccurrence, int64_t recordId) const;
    // Record IDs of a table occurrence in ascending order (empty when none or
    // no such occurrence).
    std::vector<int64_t> recordIDs(std::u16string_view tableOccurrence) const;

    struct Impl;

private:
    explicit HostFile(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Host-style name comparison: ASCII letters case-insensitively, the rest exactly.
bool hostNamesEqual(std::u16string_view a, std::u16string_view b);

}  // namespace moxhost
