// Turns one statement of the host's SQL dialect into SQLite: typed literals,
// `+` beside a text as concatenation, CAST to the host's types, the host's
// ALTER TABLE ADD/DROP and index forms, and table occurrences to their base
// tables. Works on tokens (SqlTokenizer), so string literals and quoted names
// pass through untouched.
#pragma once

#include "HostFile.h"
#include "SqlTokenizer.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace moxhost::model {

// What the translator needs to know about the file.
class DialectSchema {
public:
    virtual ~DialectSchema() = default;
    // The base table behind a table occurrence; nullopt when there is none.
    virtual std::optional<std::u16string> baseTableOf(std::u16string_view occurrence) const = 0;
    virtual bool isTextField(std::u16string_view baseTable, std::u16string_view field) const = 0;
};

enum class StatementKind { Query, Insert, Update, Delete, CreateTable, AlterAdd, AlterDrop, DropTable, CreateIndex, DropIndex };

struct ColumnDef {
    std::u16string name;
    FieldType type = FieldType::Text;
    bool global = false;
};

struct TranslatedStatement {
    StatementKind kind = StatementKind::Query;
    std::u16string sqlite;               // the statement to hand to SQLite
    std::u16string table;                // DDL, Insert: the table (occurrence) named, unquoted
    std::vector<ColumnDef> columns;      // CreateTable: all; AlterAdd: the one added
    std::u16string column;               // AlterDrop, CreateIndex, DropIndex: the field named
    std::vector<std::u16string> targets; // Insert: the fields of its column list, unquoted
};

// Answers false with a message naming the offending text when the statement
// cannot be translated (an unterminated literal, a malformed typed literal, an
// unknown field type, a statement kind the host does not run).
bool translateSql(std::u16string_view sql, const DialectSchema& schema, TranslatedStatement& out,
                  std::u16string& errorText);

// True when the statement's verb is CREATE, DROP or ALTER: a change of the
// schema, whatever follows. False also when the text cannot be split.
bool isSchemaStatement(std::u16string_view sql);

// The declared SQLite type of a column of each field type. Each one gives the
// column the affinity that keeps its canonical values, and lets result cells
// be typed from sqlite3_column_decltype.
const char16_t* sqliteDeclType(FieldType type);
std::optional<FieldType> fieldTypeOfDeclType(std::string_view declType);

} // namespace moxhost::model
