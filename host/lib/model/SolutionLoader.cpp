/*
 * Builds hosted files in memory from solution text. The text is cut into lines, each line into
 * tokens, and each directive becomes a call on one HostFile: SQL for tables and records, direct
 * calls for occurrences, layouts and field classes. A table is held back while its field lines
 * arrive, and is created when another directive or the end of the text shows that it is complete.
 * Errors travel outwards as text: the loader adds the line, the file step adds the path, and the
 * public functions turn exceptions into the same kind of text.
 */
#include "SolutionLoader.h"

#include "HostText.h"
#include "SqlTokenizer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace moxhost {

using namespace model;

namespace {

// A field as read, before its table exists. The type is already the SQL word that goes into CREATE
// TABLE, such as varchar; an empty fieldClass means that no class is set afterwards.
struct PendingField {
    std::u16string name;
    std::u16string type;
    bool global = false;
    std::optional<FieldClass> fieldClass;
};

// Keeps the line of the table directive, because the table is created only later and its errors
// should still point at that line.
struct PendingTable {
    std::u16string name;
    std::vector<PendingField> fields;
    size_t line = 0;
};

// Works on a file owned by the caller, which must outlive it. At most one table is pending at a
// time.
class Loader {
public:
    explicit Loader(HostFile& file) : file_(file) {}

    bool load(std::string_view text, std::u16string& error)
    {
        size_t lineNo = 0;
        size_t pos = 0;
        // The comparison includes the size, so an empty text still counts as one empty line, and a
        // text ending in a line break gets a last empty one. The break below ends the loop once a
        // line reaches the end of the text.
        while (pos <= text.size()) {
            size_t end = text.find('\n', pos);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view line = text.substr(pos, end - pos);
            // Lines ending in CR LF lose the CR here, since the split is at LF only and the file
            // is read without translation.
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            ++lineNo;
            if (!directive(utf8ToUtf16(line), lineNo, error))
                return false;
            if (end == text.size())
                break;
            pos = end + 1;
        }
        // A table at the end of the text has no directive after it that would create it.
        return flushTable(error);
    }

private:
    HostFile& file_;
    std::optional<PendingTable> table_;

    static bool fail(std::u16string& error, size_t line, const std::u16string& why)
    {
        error = u"line " + decimalText(int64_t(line)) + u": " + why;
        return false;
    }

    bool flushTable(std::u16string& error)
    {
        if (!table_)
            return true;
        // The pending table is taken out and cleared before the SQL runs, so no later flush can
        // create it a second time.
        PendingTable t = std::move(*table_);
        table_.reset();
        if (t.fields.empty())
            return fail(error, t.line, u"table \"" + t.name + u"\" has no fields");
        std::u16string sql = u"CREATE TABLE " + sqlQuotedName(t.name) + u" (";
        for (size_t i = 0; i < t.fields.size(); ++i) {
            if (i)
                sql += u", ";
            // For a table "T" with the lines field "Name" text and field "Rate" number global, the
            // statement becomes CREATE TABLE "T" ("Name" varchar, "Rate" numeric global).
            sql += sqlQuotedName(t.fields[i].name) + u" " + t.fields[i].type + (t.fields[i].global ? u" global" : u"");
        }
        sql += u")";
        HostRows rows;
        std::u16string engine;
        // The calls on the file answer a value that counts as failure when it is not zero; the
        // reason is then in engine.
        if (file_.executeSQL(sql, {}, rows, engine))
            return fail(error, t.line, engine);
        // The class of a field has no place in the CREATE TABLE text, so it is set once the table
        // exists.
        for (const auto& f : t.fields)
            if (f.fieldClass && file_.setFieldClass(t.name, f.name, *f.fieldClass, engine))
                return fail(error, t.line, engine);
        return true;
    }

    // Without the spaces, each part of a directive has a fixed index, such as the verb at 0 and
    // the name at 1. The tokens keep their offsets in the line, which restAfter needs.
    static std::vector<SqlToken> significant(const std::vector<SqlToken>& all)
    {
        std::vector<SqlToken> out;
        for (const auto& t : all)
            if (t.kind != SqlTokenKind::Space)
                out.push_back(t);
        return out;
    }

    static bool isName(const SqlToken& t) { return t.kind == SqlTokenKind::QuotedName; }

    bool directive(const std::u16string& line, size_t lineNo, std::u16string& error)
    {
        size_t first = line.find_first_not_of(u" \t");
        // Comment lines are dropped before the tokenizer sees them, so they may hold text that
        // does not tokenize.
        if (first == std::u16string::npos || line[first] == u'#')
            return true;
        std::vector<SqlToken> all;
        std::u16string tokError;
        if (!tokenizeSql(line, all, tokError))
            return fail(error, lineNo, tokError);
        const auto t = significant(all);
        if (t.empty())
            return true;
        const std::u16string verb = t[0].kind == SqlTokenKind::Word ? t[0].value : u"";
        // Cuts from the original line rather than joining tokens, so SQL written after the
        // directive reaches the engine with its own spacing.
        auto restAfter = [&](const SqlToken& tok) { return line.substr(tok.offset + tok.text.size()); };

        if (verb == u"FIELD") {
            if (!table_)
                return fail(error, lineNo, u"field outside a table");
            if (t.size() < 3 || !isName(t[1]) || t[2].kind != SqlTokenKind::Word)
                return fail(error, lineNo, u"expected: field \"Name\" type [global] [calculated|summary]");
            static const std::pair<const char16_t*, const char16_t*> types[] = {
                {u"TEXT", u"varchar"}, {u"NUMBER", u"numeric"},      {u"DATE", u"date"},
                {u"TIME", u"time"},    {u"TIMESTAMP", u"timestamp"}, {u"CONTAINER", u"blob"}};
            PendingField f;
            f.name = t[1].value;
            for (auto& [word, sqlType] : types)
                if (t[2].value == word)
                    f.type = sqlType;
            if (f.type.empty())
                return fail(error, lineNo, u"unknown field type " + t[2].text);
            // Options may come in either order. When both calculated and summary are given, the
            // later one stays.
            for (size_t i = 3; i < t.size(); ++i) {
                if (t[i].value == u"GLOBAL")
                    f.global = true;
                else if (t[i].value == u"CALCULATED")
                    f.fieldClass = FieldClass::Calculated;
                else if (t[i].value == u"SUMMARY")
                    f.fieldClass = FieldClass::Summary;
                else
                    return fail(error, lineNo, u"unknown field option " + t[i].text);
            }
            table_->fields.push_back(std::move(f));
            return true;
        }
        // Any directive but field ends the pending table. It has to exist before this line is
        // carried out, since a record, layout or occurrence may refer to it.
        if (!flushTable(error))
            return false;

        if (verb == u"TABLE") {
            if (t.size() != 2 || !isName(t[1]))
                return fail(error, lineNo, u"expected: table \"Name\"");
            table_ = PendingTable{t[1].value, {}, lineNo};
            return true;
        }
        std::u16string engine;
        if (verb == u"OCCURRENCE") {
            if (t.size() != 4 || !isName(t[1]) || t[2].value != u"OF" || !isName(t[3]))
                return fail(error, lineNo, u"expected: occurrence \"Name\" of \"Table\"");
            if (file_.addTableOccurrence(t[1].value, t[3].value, engine))
                return fail(error, lineNo, engine);
            return true;
        }
        if (verb == u"LAYOUT") {
            if (t.size() < 4 || !isName(t[1]) || t[2].value != u"ON" || !isName(t[3]))
                return fail(error, lineNo, u"expected: layout \"Name\" on \"Occurrence\" [fields \"A\", \"B\"]");
            std::vector<std::u16string> fields;
            if (t.size() > 4) {
                if (t[4].value != u"FIELDS")
                    return fail(error, lineNo, u"expected fields after the occurrence");
                for (size_t i = 5; i < t.size(); ++i) {
                    // The list begins at token 5 and alternates: in fields "A", "B" the tokens 5
                    // and 7 must be names and token 6 the comma.
                    const bool wantName = (i - 5) % 2 == 0;
                    if (wantName ? !isName(t[i]) : t[i].text != u",")
                        return fail(error, lineNo, u"expected a list of quoted field names separated by commas");
                    if (wantName)
                        fields.push_back(t[i].value);
                }
            }
            if (file_.addLayout(t[1].value, t[3].value, fields, engine))
                return fail(error, lineNo, engine);
            return true;
        }
        HostRows rows;
        if (verb == u"RECORD") {
            if (t.size() < 3 || !isName(t[1]) || t[2].value != u"VALUES")
                return fail(error, lineNo, u"expected: record \"Occurrence\" values v1, v2, ...");
            // The values are put between the parentheses as written: record "T" values 'Ann', 12.5
            // gives INSERT INTO "T" VALUES ( 'Ann', 12.5).
            const std::u16string sql =
                u"INSERT INTO " + sqlQuotedName(t[1].value) + u" VALUES (" + restAfter(t[2]) + u")";
            if (file_.executeSQL(sql, {}, rows, engine))
                return fail(error, lineNo, engine);
            return true;
        }
        if (verb == u"SQL") {
            if (file_.executeSQL(restAfter(t[0]), {}, rows, engine))
                return fail(error, lineNo, engine);
            return true;
        }
        return fail(error, lineNo, u"unknown directive " + t[0].text);
    }
};

// Going through u8string makes the path read the bytes as UTF-8 on every platform, where a plain
// string would be read in the system's own encoding on Windows.
std::filesystem::path fsPath(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Answers null with errorText set when a directive fails; the half-built file is then released
// with its pointer.
std::unique_ptr<HostFile> fromText(std::string_view utf8Text, std::u16string name, std::u16string path,
                                   std::u16string& errorText)
{
    auto file = HostFile::createInMemory(std::move(name), std::move(path));
    if (!file) {
        errorText = u"Could not create a database for the file";
        return nullptr;
    }
    Loader loader(*file);
    if (!loader.load(utf8Text, errorText))
        return nullptr;
    return file;
}

std::unique_ptr<HostFile> fromFile(const std::string& utf8Path, std::u16string& errorText)
{
    const std::filesystem::path p = fsPath(utf8Path);
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        errorText = u"Cannot open solution file " + utf8ToUtf16(utf8Path);
        return nullptr;
    }
    std::ostringstream content;
    content << in.rdbuf();
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(p, ec);
    if (ec)
        absolute = p;
    // The file is named by the stem, so Sales.mxsolution is hosted as Sales. Its path is the
    // absolute one, or the path as given when that cannot be worked out.
    auto file = fromText(content.str(), p.stem().u16string(), absolute.u16string(), errorText);
    if (!file)
        errorText = utf8ToUtf16(utf8Path) + u": " + errorText;
    return file;
}

std::vector<std::unique_ptr<HostFile>> fromPath(const std::string& utf8Path, std::u16string& errorText)
{
    std::vector<std::unique_ptr<HostFile>> files;
    const std::filesystem::path p = fsPath(utf8Path);
    std::error_code ec;
    // A path that does not exist also counts as no directory, and fromFile then reports that it
    // cannot be opened.
    if (!std::filesystem::is_directory(p, ec)) {
        auto file = fromFile(utf8Path, errorText);
        if (file)
            files.push_back(std::move(file));
        return files;
    }
    std::vector<std::filesystem::path> sources;
    // When the folder cannot be opened, the iterator is at its end at once and ec tells why after
    // the loop. An error while stepping through the folder throws instead and becomes text in
    // loadSolution.
    for (const auto& entry : std::filesystem::directory_iterator(p, ec))
        if (entry.path().extension() == kSolutionFileExtension)
            sources.push_back(entry.path());
    if (ec) {
        errorText = u"Cannot read solution folder " + utf8ToUtf16(utf8Path);
        return {};
    }
    if (sources.empty()) {
        errorText = u"No " + ascii16(kSolutionFileExtension) + u" files in solution folder " + utf8ToUtf16(utf8Path);
        return {};
    }
    // The order in which a folder lists its entries is not defined; sorting makes the order of the
    // files the same on each run.
    std::sort(sources.begin(), sources.end());
    for (const auto& source : sources) {
        const std::u8string u8 = source.u8string();
        auto file = fromFile(std::string(u8.begin(), u8.end()), errorText);
        // It is all or nothing: one file that fails discards those already loaded.
        if (!file)
            return {};
        for (const auto& other : files)
            if (hostNamesEqual(other->name(), file->name())) {
                errorText = u"Two solution files are named " + file->name();
                return {};
            }
        files.push_back(std::move(file));
    }
    return files;
}

}  // namespace

// Loading runs at the host's start and in tests: a failure of the file system
// or of memory becomes an error text here, never an exception.

std::unique_ptr<HostFile> HostFile::fromSolutionText(std::string_view utf8Text, std::u16string name,
                                                     std::u16string path, std::u16string& errorText)
{
    errorText.clear();
    try {
        return fromText(utf8Text, std::move(name), std::move(path), errorText);
    } catch (const std::exception& e) {
        errorText = u"Cannot load the solution text: " + utf8ToUtf16(e.what());
        return nullptr;
    }
}

std::unique_ptr<HostFile> HostFile::openSolutionFile(const std::string& utf8Path, std::u16string& errorText)
{
    errorText.clear();
    try {
        return fromFile(utf8Path, errorText);
    } catch (const std::exception& e) {
        errorText = u"Cannot open solution file " + utf8ToUtf16(utf8Path) + u": " + utf8ToUtf16(e.what());
        return nullptr;
    }
}

std::vector<std::unique_ptr<HostFile>> loadSolution(const std::string& utf8Path, std::u16string& errorText)
{
    errorText.clear();
    try {
        return fromPath(utf8Path, errorText);
    } catch (const std::exception& e) {
        errorText = u"Cannot load solution " + utf8ToUtf16(utf8Path) + u": " + utf8ToUtf16(e.what());
        return {};
    }
}

}  // namespace moxhost
