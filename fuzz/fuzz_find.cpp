// Feeds random find criteria, result fields and sort fields to the SELECT
// builder over a fixed list of field types. The builder must end, never
// crash, and fail only with one of its own messages. What it builds must be
// one statement that nothing in the input reshaped, read by the test host's
// own tokenizer: SELECT, the columns asked for, FROM the table asked for,
// one WHERE term per criterion joined by "and", ORDER BY the sort fields;
// every name a quoted name the input gave, every value a literal, and only
// the builder's own words between them.
//
// Input: byte 0 holds the flags (bit 0 caseSensitive, bit 1 includeRowID,
// bit 2 skipFieldChecks, bit 3 a host below interface version 52, which
// doubles backslashes too). The rest is four sections separated by U+001D:
// the table name; the criteria, fields separated by U+001F taken in pairs of
// name and value (a value holding U+001E is a list of the pieces between, one
// starting with U+0001 a whole number, one starting with U+0002 a date read
// from the rest); the result fields, separated by U+001F; the sort fields, in
// pairs of name and direction.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "HostConstants.h"
#include "SQLFind.h"
#include "SqlTokenizer.h"
#include "fmx/fmx.h"
#include "text/StringUtils.h"

using fuzzsupport::fail;
using fuzzsupport::pieces;

namespace {

const char16_t* const kFieldTypes[] = {u"Name=Text", u"City=Text",      u"Age=Number",    u"Due=Date",
                                       u"At=Time",   u"When=Timestamp", u"Pic=Container", u"Sum=Calculation (Number)",
                                       u"a\"b=Text", u"Select=Text"};

ucstring u(std::u16string_view text)
{
    return ucstring(text.begin(), text.end());
}

std::u16string u16(const ucstring& text)
{
    return std::u16string(text.begin(), text.end());
}

std::string utf8(const ucstring& text)
{
    return ucstringToUTF8String(text);
}

bool knownError(const ucstring& error, const ucstring& table)
{
    static const char* const fixed[] = {
        "You must specify the Name of the Table to Find Records in.",
        "You can only use Contains-Value with Text fields.",
        "You can only use Begins-With, Ends-With, and Contains with Text fields.",
    };
    for (const char* text : fixed)
        if (error == ucstringFromUTF8CStr(text))
            return true;
    const std::u16string e = u16(error), close = u"\" does not exist in \"" + u16(table) + u"\".";
    return e.rfind(u"A Field named \"", 0) == 0 && e.size() >= 15 + close.size() &&
           e.compare(e.size() - close.size(), close.size(), close) == 0;
}

// The words the builder writes itself, as the tokenizer gives them.
bool builderWord(const std::u16string& word)
{
    static const std::set<std::u16string> words = {
        u"SELECT",  u"FROM", u"WHERE", u"AND",       u"OR",    u"UPPER", u"LIKE", u"IN",   u"CAST", u"AS",
        u"NUMERIC", u"DATE", u"TIME",  u"TIMESTAMP", u"ORDER", u"BY",    u"ASC",  u"DESC", u"ROWID"};
    return words.count(word) != 0;
}

MoxVariable criterion(const std::string& name, const std::string& value)
{
    MoxVariable v;
    const std::vector<std::string> items = pieces(value, '\x1E');
    if (!value.empty() && value[0] == '\x01') {
        v.setIntegerValue(stringToInteger(ucstringFromUTF8String(value.substr(1)), 10));
    } else if (!value.empty() && value[0] == '\x02') {
        MoxDateTime when;
        when.setDateTimeString(value.substr(1));
        v.setDateValue(when);
    } else if (items.size() >= 2) {
        ucstringlist list;
        for (const std::string& item : items)
            list.push_back(ucstringFromUTF8String(item));
        v.setListValue(list);
    } else {
        v.setStringValue(ucstringFromUTF8String(value));
    }
    v.setName(ucstringFromUTF8String(name));
    return v;
}

// The names a criterion's field may stand for: the name behind its prefix.
std::u16string fieldOf(const ucstring& name)
{
    std::u16string n = u16(name);
    for (const char16_t* prefix : {u"::CONTAINS::", u"::CONTAINS-VALUE::", u"::BEGINS-WITH::", u"::ENDS-WITH::"}) {
        const std::u16string p = prefix;
        if (n.size() >= p.size() && moxhost::model::asciiUpper(n.substr(0, p.size())) == p)
            return n.substr(p.size());
    }
    return n;
}

void checkStatement(const ucstring& statement, const ucstring& table, const MoxVariableArray& criteria,
                    const ucstringlist& fields, const MoxVariableArray& sort)
{
    using moxhost::model::SqlToken;
    using moxhost::model::SqlTokenKind;
    std::vector<SqlToken> all;
    std::u16string error;
    if (!moxhost::model::tokenizeSql(u16(statement), all, error))
        fail("the statement does not split", utf8(statement));
    std::vector<SqlToken> t;
    for (SqlToken& token : all)
        if (token.kind != SqlTokenKind::Space)
            t.push_back(std::move(token));

    std::set<std::u16string> names = {u16(stringTrim(table))};
    std::size_t terms = 0;
    for (const MoxVariable& c : criteria)
        if (!c.name().empty()) {
            names.insert(fieldOf(c.name()));
            ++terms;
        }
    for (const ucstring& f : fields)
        names.insert(u16(f));
    for (const MoxVariable& s : sort)
        names.insert(u16(s.name()));

    if (t.empty() || t[0].value != u"SELECT")
        fail("the statement does not begin with SELECT", utf8(statement));
    std::size_t from = 0, where = 0, depth = 0, ands = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const SqlToken& token = t[i];
        switch (token.kind) {
        case SqlTokenKind::Word:
            if (!builderWord(token.value))
                fail("a word the builder does not write", utf8(statement));
            if (token.value == u"FROM" && depth == 0 && from == 0)
                from = i;
            if (token.value == u"WHERE" && depth == 0)
                where = i;
            if (token.value == u"AND" && depth == 0 && where != 0)
                ++ands;
            break;
        case SqlTokenKind::QuotedName:
            if (!names.count(token.value))
                fail("a name the input did not give", utf8(statement));
            break;
        case SqlTokenKind::Symbol:
            if (token.text == u";")
                fail("a second statement", utf8(statement));
            if (token.text == u"(")
                ++depth;
            if (token.text == u")") {
                if (depth == 0)
                    fail("a closing bracket without its opening", utf8(statement));
                --depth;
            }
            break;
        case SqlTokenKind::Parameter: fail("a parameter in the statement", utf8(statement));
        default: break;
        }
    }
    if (depth != 0)
        fail("brackets left open", utf8(statement));
    if (from == 0 || from + 1 >= t.size() || t[from + 1].kind != SqlTokenKind::QuotedName ||
        t[from + 1].value != u16(stringTrim(table)))
        fail("not FROM the table asked for", utf8(statement));
    if ((where != 0) != (terms != 0) || (terms != 0 && ands + 1 != terms))
        fail("not one WHERE term per criterion", utf8(statement));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    const bool caseSensitive = flags & 1, includeRowID = flags & 2, skipFieldChecks = flags & 4;
    setFMHostConstants(flags & 8 ? 50 : 56, 3, ucstringFromUTF8CStr("Server 19.6.3"));

    std::vector<std::string> sections = pieces(std::string(reinterpret_cast<const char*>(data + 1), size - 1), '\x1D');
    sections.resize(4);
    const ucstring table = ucstringFromUTF8String(sections[0]);
    MoxVariableArray criteria;
    const std::vector<std::string> c = pieces(sections[1], '\x1F');
    for (std::size_t i = 0; i + 1 < c.size(); i += 2)
        criteria.addVariable(criterion(c[i], c[i + 1]), true);
    ucstringlist fields;
    if (!sections[2].empty())
        for (const std::string& f : pieces(sections[2], '\x1F'))
            fields.push_back(ucstringFromUTF8String(f));
    MoxVariableArray sort;
    const std::vector<std::string> s = pieces(sections[3], '\x1F');
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        MoxVariable v;
        v.setName(ucstringFromUTF8String(s[i]));
        v.setStringValue(ucstringFromUTF8String(s[i + 1]));
        sort.addVariable(v, true);
    }

    ucstringlist types;
    for (const char16_t* type : kFieldTypes)
        types.push_back(u(type));
    static fmx::ExprEnvAutoPtr env;
    ucstring statement;
    const ucstring error = sqlBuildSelectStatment(*env, ucstring(), table, criteria, &statement, &fields, &types, &sort,
                                                  true, skipFieldChecks, includeRowID, caseSensitive);
    if (!error.empty()) {
        if (!knownError(error, table))
            fail("unexpected builder answer", utf8(error));
        if (!statement.empty())
            fail("a statement beside an error", utf8(statement));
        return 0;
    }
    checkStatement(statement, table, criteria, fields, sort);
    return 0;
}
