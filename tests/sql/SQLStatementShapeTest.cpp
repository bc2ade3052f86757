// Statements that input cannot reshape: names and values holding both
// quotes, a backslash, a pilcrow, CR, U+0000 and SQL keywords go through every
// builder of statements (records added, updated, found and removed, fields
// and tables added and removed). Each statement the host received is split
// by the host's own tokenizer and must be one statement of the builder's own
// words, with exactly the table and column names intended and each value one
// literal; what it did to the data must be what was asked, and no more.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "SQLFind.h"
#include "SQLRecords.h"
#include "SQLRecordsTestSupport.h"
#include "SQLSchema.h"
#include "SqlTokenizer.h"

using namespace sqltest;
using moxhost::model::SqlToken;
using moxhost::model::SqlTokenKind;

namespace {

// Texts that would end a literal or a name early, or start a second
// statement, if a builder wrote them as they are.
const std::vector<std::u16string> kAwkward = {
    u"O'Brien",
    u"say \"hi\"",
    u"back\\slash\\",
    u"\\'",
    u"para\u00B6graph",
    u"line\rbreak",
    std::u16string(u"nul\0mid", 7),
    u"'; DROP TABLE \"Contacts\"; --",
    u"\" OR 1=1 --",
    u"x' OR 'a'='a",
    u"\\\"; DELETE FROM \"Contacts\" WHERE ''='",
    u"SELECT",
};

// The words the builders write themselves, as the tokenizer gives them.
const std::set<std::u16string> kBuilderWords = {
    u"INSERT", u"INTO", u"VALUES", u"UPDATE", u"SET", u"WHERE", u"DELETE", u"FROM",    u"SELECT", u"ROWID",
    u"AND",    u"OR",   u"UPPER",  u"LIKE",   u"IN",  u"CAST",  u"AS",     u"NUMERIC", u"ORDER",  u"BY",
    u"ASC",    u"DESC", u"ALTER",  u"TABLE",  u"ADD", u"DROP",  u"CREATE", u"VARCHAR"};

struct Shape {
    std::u16string verb;                // the first word
    std::vector<std::u16string> names;  // every quoted name, in order
    std::vector<std::u16string> texts;  // every text literal, in order
};

std::string shown(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : "<" + std::to_string(unsigned(c)) + ">";
    return out;
}

// The statement as the host reads it, against the shape intended.
void expectShape(const std::u16string& sql, const Shape& intended)
{
    SCOPED_TRACE(shown(sql));
    std::vector<SqlToken> tokens;
    std::u16string error;
    ASSERT_TRUE(moxhost::model::tokenizeSql(sql, tokens, error)) << shown(error);
    Shape read;
    for (const SqlToken& t : tokens) {
        switch (t.kind) {
        case SqlTokenKind::Word:
            if (read.verb.empty())
                read.verb = t.value;
            EXPECT_TRUE(kBuilderWords.count(t.value)) << "a word the builder does not write: " << shown(t.text);
            break;
        case SqlTokenKind::QuotedName: read.names.push_back(t.value); break;
        case SqlTokenKind::String: read.texts.push_back(t.value); break;
        case SqlTokenKind::Symbol: EXPECT_NE(t.text, u";") << "a second statement"; break;
        case SqlTokenKind::Parameter: ADD_FAILURE() << "a parameter"; break;
        default: break;
        }
    }
    EXPECT_EQ(read.verb, intended.verb);
    EXPECT_EQ(read.names, intended.names);
    EXPECT_EQ(read.texts, intended.texts);
}

class StatementShapeTest : public RecordsFixture {
protected:
    // The last statement the host received that begins with the verb.
    std::u16string lastSent(std::u16string_view verb)
    {
        const std::vector<std::u16string> sent = sqlReceived();
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->compare(0, verb.size(), verb) == 0)
                return *it;
        ADD_FAILURE() << "no statement " << shown(std::u16string(verb)) << " was sent";
        return {};
    }

    // One column of Contacts (or its rowid) in rowid order, as host texts.
    std::vector<std::u16string> contacts(std::u16string_view field)
    {
        moxhost::HostRows rows;
        const std::u16string column = field == u"rowid" ? std::u16string(field) : u16(sqlQuotedName(U(field)));
        const std::u16string sql = u"SELECT " + column + u" FROM \"Contacts\" ORDER BY rowid";
        const moxhost::HostAnswer a = host().executeSQL(session, sql, u"Crm", rows);
        EXPECT_EQ(a.error, 0) << moxhost::hostUtf8(a.errorText);
        std::vector<std::u16string> out;
        for (const auto& row : rows)
            out.push_back(row.empty() ? std::u16string() : moxhost::hostValueText(row[0]));
        return out;
    }

    const ucstringlist types = contactTypes();
};

TEST_F(StatementShapeTest, RecordStatementsKeepTheirShapeAndTouchOnlyTheirRecord)
{
    for (const std::u16string& v : kAwkward) {
        SCOPED_TRACE(shown(v));
        const std::vector<std::u16string> before = contacts(u"Name");

        // Added: one INSERT of two literals into the two columns named. The
        // host takes no U+0000 in a statement: that add fails whole.
        host().clearRecord();
        const std::string answer = utf8(sqlAddRecord(
            env, U(u""), U(u"Contacts"), array({text(u"Name", v), text(u"City", v)}), false, false, nullptr));
        expectShape(lastSent(u"INSERT"), {u"INSERT", {u"Contacts", u"Name", u"City"}, {v, v}});
        if (v.find(u'\0') != std::u16string::npos) {
            EXPECT_EQ(answer.rfind("Error Adding Record: ", 0), 0u) << answer;
            EXPECT_EQ(contacts(u"Name"), before);
            continue;
        }
        ASSERT_EQ(answer, "");
        std::vector<std::u16string> names = contacts(u"Name");
        ASSERT_EQ(names.size(), before.size() + 1);
        EXPECT_EQ(names.back(), v);
        EXPECT_EQ(contacts(u"City").back(), v);
        const std::uint32_t added = std::stoul(moxhost::hostUtf8(contacts(u"rowid").back()));

        // Found: one SELECT with one term, which finds the record added.
        host().clearRecord();
        const ucstringlist rowid{U(u"rowid")};
        ucstringlist found;
        ASSERT_EQ(utf8(sqlFindRecords(env, U(u""), U(u"Contacts"), array({text(u"City", v)}), &found, &rowid, &types,
                                      nullptr, unichar(','), unichar('\r'), true, false, true)),
                  "");
        expectShape(lastSent(u"SELECT"), {u"SELECT", {u"Contacts", u"City"}, {v}});
        EXPECT_EQ(found, ucstringlist{ucstringFromString(std::to_string(added))});

        // Updated by ID and by find: the one record, the one column.
        host().clearRecord();
        ASSERT_EQ(utf8(sqlUpdateRecordByID(env, U(u""), U(u"Contacts"), added, array({text(u"Tags", v)}), false, false,
                                           false, false)),
                  "");
        expectShape(lastSent(u"UPDATE"), {u"UPDATE", {u"Contacts", u"Tags"}, {v}});
        host().clearRecord();
        ASSERT_EQ(utf8(sqlUpdateRecordByFind(env, U(u""), U(u"Contacts"), array({text(u"Tags", v)}),
                                             array({text(u"a\"b", v)}), false, false, false, true, &types)),
                  "");
        expectShape(lastSent(u"SELECT rowid FROM \"Contacts\" WHERE"), {u"SELECT", {u"Contacts", u"Tags"}, {v}});
        expectShape(lastSent(u"UPDATE"), {u"UPDATE", {u"Contacts", u"a\"b"}, {v}});
        const std::vector<std::u16string> tags = contacts(u"Tags"), ab = contacts(u"a\"b");
        EXPECT_EQ(tags.back(), v);
        EXPECT_EQ(ab.back(), v);
        EXPECT_EQ(std::vector<std::u16string>(ab.begin(), ab.end() - 1), std::vector<std::u16string>(ab.size() - 1))
            << "only the record found was updated";

        // Removed by find: the one record goes, the others stay as they were.
        host().clearRecord();
        ASSERT_EQ(utf8(sqlRemoveRecordByFind(env, U(u""), U(u"Contacts"), array({text(u"Tags", v)}), false, false,
                                             false, false, true, &types)),
                  "");
        expectShape(lastSent(u"SELECT rowid FROM \"Contacts\" WHERE \"Tags\""),
                    {u"SELECT", {u"Contacts", u"Tags"}, {v}});
        expectShape(lastSent(u"DELETE"), {u"DELETE", {u"Contacts"}, {}});
        EXPECT_EQ(contacts(u"Name"), before);
    }
}

// A find whose field names are awkward too: the name is one quoted name and
// the host, not a reshaped statement, refuses the field it does not have.
TEST_F(StatementShapeTest, FindCriteriaNamesStayOneName)
{
    for (const std::u16string& v : kAwkward) {
        SCOPED_TRACE(shown(v));
        host().clearRecord();
        ucstring statement;
        ASSERT_EQ(
            utf8(sqlBuildSelectStatment(env, U(u""), U(u"Contacts"), array({text(v, v), text(u"::CONTAINS::Name", v)}),
                                        &statement, nullptr, &types, nullptr, true, true, false, true)),
            "");
        expectShape(u16(statement), {u"SELECT", {u"Contacts", v, u"Name"}, {v, u"%" + v + u"%"}});
        ucstringlist found;
        EXPECT_NE(utf8(sqlFindRecords(env, U(u""), U(u"Contacts"), array({text(v, v)}), &found, nullptr, &types,
                                      nullptr, unichar(','), unichar('\r'), true, true, true)),
                  "");
        expectShape(lastSent(u"SELECT"), {u"SELECT", {u"Contacts", v}, {v}});
        EXPECT_EQ(contacts(u"Name").size(), 4u);
    }
}

TEST_F(StatementShapeTest, SchemaStatementsNameOneTableAndOneField)
{
    for (const std::u16string& v : kAwkward) {
        SCOPED_TRACE(shown(v));
        host().clearRecord();
        (void)sqlAddField(env, U(u""), U(u"Contacts"), U(v), U(u"varchar"), true, true);
        expectShape(lastSent(u"ALTER"), {u"ALTER", {u"Contacts", v}, {}});
        host().clearRecord();
        (void)sqlRemoveField(env, U(u""), U(u"Contacts"), U(v), true, true, true);
        expectShape(lastSent(u"ALTER"), {u"ALTER", {u"Contacts", v}, {}});

        MoxVariable column;
        column.setName(U(v));
        column.setStringValue(U(u"varchar"));
        host().clearRecord();
        (void)sqlAddTable(env, U(u""), U(v), array({column}), true);
        expectShape(lastSent(u"CREATE"), {u"CREATE", {v, v}, {}});
        host().clearRecord();
        // A table the host did not make is refused before anything is sent.
        if (sqlRemoveTable(env, U(u""), U(v), true) != sqlTableDoesNotExist(U(v)))
            expectShape(lastSent(u"DROP"), {u"DROP", {v}, {}});

        // Whatever the host made of them, the file's own tables and records stay.
        EXPECT_EQ(contacts(u"Name").size(), 4u);
        moxhost::HostRows rows;
        EXPECT_EQ(host().executeSQL(session, u"SELECT * FROM \"Drop Table\"", u"Crm", rows).error, 0);
        EXPECT_EQ(rows.size(), 2u);
    }
}

}  // namespace
