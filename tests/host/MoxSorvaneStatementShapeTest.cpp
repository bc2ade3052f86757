// Statements that input cannot reshape, through the functions themselves:
// each sequence of calls runs once with a plain word and once with an awkward
// text (both quotes, a backslash, a pilcrow, CR, U+0000, SQL keywords) in its
// place, as names and as values. Split by the host's own tokenizer, every
// statement the host received must be the plain run's statement token for
// token, with the awkward text only where the plain word stood, inside one
// literal or name; and the data must end as the plain run left it with the
// word replaced, or as it was where the host refused the text.
#include "HostTestSupport.h"

#include "SqlTokenizer.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using moxhost::model::SqlToken;
using moxhost::model::SqlTokenKind;

namespace {

const char* kCrm = R"(
table "Contacts"
  field "Name" text
  field "City" text
  field "Tags" text
  field "a""b" text
layout "Contacts" on "Contacts" fields "Name"
record "Contacts" values 'Ann', 'Bern', 'x', 'y'
record "Contacts" values 'Bob', 'Lyon', 'z', 'w'
)";

const std::u16string kPlain = u"plain";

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

std::string shown(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : "<" + std::to_string(unsigned(c)) + ">";
    return out;
}

std::u16string replacedOnce(std::u16string text, const std::u16string& word, const std::u16string& with)
{
    for (size_t at = text.find(word); at != std::u16string::npos; at = text.find(word, at + with.size()))
        text.replace(at, word.size(), with);
    return text;
}
// The plain word replaced by the text, and its upper case (names compared
// case-blind) by the text's.
std::u16string replaced(const std::u16string& text, const std::u16string& with)
{
    return replacedOnce(replacedOnce(text, kPlain, with), moxhost::model::asciiUpper(kPlain),
                        moxhost::model::asciiUpper(with));
}

// A calculation's text literal for any text: \ " and the pilcrow escaped,
// a return written as ¶.
std::u16string literal(const std::u16string& text)
{
    std::u16string out = u"\"";
    for (char16_t c : text) {
        if (c == u'"' || c == u'\\' || c == u'\u00B6')
            out += u'\\';
        out += c == u'\r' ? u'\u00B6' : c;
    }
    return out + u"\"";
}

struct Case {
    const char* what;
    std::vector<std::u16string> calls;  // @ stands for the text's literal; "idle" sends an idle message
    bool inList = false;                // the text is a value of a Name=Value list
    bool named = false;                 // the text names a table looked up again later: no return in it
};

struct Outcome {
    std::vector<moxhost::RecordEntry> statements;
    std::vector<std::u16string> answers;
    std::u16string before, after;
};

class StatementShape : public hosttest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        std::error_code ec;
        fs::remove_all(fs::path(MOX_TEST_PREFS_DIR), ec);
        std::string error;
        ASSERT_TRUE(host().loadPlugin(MOX_PLUGIN, error)) << error;
        ASSERT_EQ(host().sendInit(), 56);
    }

    std::u16string eval(const std::u16string& calc)
    {
        const moxhost::HostAnswer a = host().evaluate(crm, calc);
        EXPECT_EQ(a.error, 0) << shown(calc);
        return moxhost::hostValueDisplayText(a.value);
    }

    // The records, the fields and the tables of the file.
    std::u16string state()
    {
        moxhost::HostRows rows;
        std::u16string out;
        EXPECT_EQ(host().executeSQL(crm, u"SELECT rowid, * FROM \"Contacts\"", u"Crm", rows).error, 0);
        for (const auto& row : rows) {
            for (const auto& v : row)
                out += moxhost::hostValueText(v) + u"|";
            out += u"\n";
        }
        return out + u"#" + eval(u"MoxSorvane_GetFieldNames(\"Contacts\")") + u"#" + eval(u"MoxSorvane_GetTONames");
    }

    Outcome run(const Case& c, const std::u16string& text)
    {
        std::u16string error;
        host().endSession(crm);
        EXPECT_NE(host().addFileFromText(kCrm, u"Crm", u"/data/Crm.fmp12", error), 0u) << moxhost::hostUtf8(error);
        crm = host().createSession(u"Crm");
        Outcome r;
        r.before = state();
        host().clearRecord();
        for (const std::u16string& call : c.calls) {
            if (call == u"idle") {
                host().sendIdle(0, crm);
                continue;
            }
            std::u16string calc = call;
            for (size_t at = calc.find(u'@'); at != std::u16string::npos; at = calc.find(u'@', at + 1)) {
                calc.replace(at, 1, literal(text));
                at += literal(text).size() - 1;
            }
            r.answers.push_back(eval(calc));
        }
        for (const moxhost::RecordEntry& e : host().record())
            if (e.kind == moxhost::RecordEntry::Kind::SQL)
                r.statements.push_back(e);
        r.after = state();
        return r;
    }

    static std::vector<SqlToken> tokens(const std::u16string& sql)
    {
        std::vector<SqlToken> all, out;
        std::u16string error;
        EXPECT_TRUE(moxhost::model::tokenizeSql(sql, all, error)) << shown(sql) << ": " << shown(error);
        for (SqlToken& t : all)
            if (t.kind != SqlTokenKind::Space)
                out.push_back(std::move(t));
        return out;
    }

    // The awkward statement is the plain one with the text in the plain word's places.
    static void expectSameShape(const std::u16string& plain, const std::u16string& awkward, const std::u16string& text)
    {
        SCOPED_TRACE(shown(awkward));
        const std::vector<SqlToken> p = tokens(plain), a = tokens(awkward);
        if (a.size() != p.size()) {
            // A text beyond ASCII is compared case-blind by upper() around its
            // literal, not by an upper-cased literal: the same words besides
            // UPPER, one statement, the text whole in one literal.
            auto words = [](const std::vector<SqlToken>& ts) {
                std::vector<std::u16string> out;
                for (const SqlToken& t : ts)
                    if (t.kind == SqlTokenKind::Word && t.value != u"UPPER")
                        out.push_back(t.value);
                return out;
            };
            EXPECT_EQ(words(a), words(p)) << "reshaped from " << shown(plain);
            bool whole = false;
            for (const SqlToken& t : a) {
                EXPECT_FALSE(t.kind == SqlTokenKind::Symbol && t.text == u";") << "a second statement";
                whole = whole || (t.kind == SqlTokenKind::String &&
                                  (t.value.find(text) != std::u16string::npos ||
                                   t.value.find(moxhost::model::asciiUpper(text)) != std::u16string::npos));
            }
            EXPECT_TRUE(whole) << "the text is not one literal";
            return;
        }
        ASSERT_EQ(a.size(), p.size()) << "reshaped from " << shown(plain);
        for (size_t i = 0; i < p.size(); ++i) {
            ASSERT_EQ(a[i].kind, p[i].kind) << "token " << i << " of " << shown(plain);
            if (p[i].kind == SqlTokenKind::String || p[i].kind == SqlTokenKind::QuotedName) {
                EXPECT_EQ(a[i].value, replaced(p[i].value, text)) << "token " << i;
            } else if (p[i].kind != SqlTokenKind::Number) {  // record IDs may differ
                EXPECT_EQ(a[i].text, p[i].text) << "token " << i;
            }
        }
    }

    void check(const Case& c)
    {
        SCOPED_TRACE(c.what);
        const Outcome plain = run(c, kPlain);
        ASSERT_NE(plain.before, plain.after) << "the plain run changes nothing";
        for (const std::u16string& answer : plain.answers)
            ASSERT_NE(answer.rfind(u"ERROR", 0), 0u) << shown(answer);
        for (const std::u16string& text : kAwkward) {
            // A Name=Value list reads quotes around a value and backslashes
            // as its own syntax: there only texts it takes as they are.
            if (c.inList &&
                (text.find_first_of(u"\r\\") != std::u16string::npos || text[0] == u'"' || text[0] == u'\''))
                continue;
            if (c.named && text.find(u'\r') != std::u16string::npos)
                continue;
            SCOPED_TRACE(shown(text));
            const Outcome awkward = run(c, text);
            // Refused on the way (a text the host takes in no statement):
            // what was sent is still of the plain shape, and nothing changed.
            bool refused = false;
            for (const auto& e : awkward.statements)
                refused = refused || e.error != 0;
            for (const std::u16string& answer : awkward.answers)
                refused = refused || answer.rfind(u"ERROR", 0) == 0;
            if (!refused)
                ASSERT_EQ(awkward.statements.size(), plain.statements.size());
            if (!refused) {
                for (size_t i = 0; i < awkward.statements.size(); ++i)
                    expectSameShape(plain.statements[i].text, awkward.statements[i].text, text);
            } else {
                // The runs part where the host refused: each statement is still one.
                for (const auto& e : awkward.statements)
                    for (const SqlToken& t : tokens(e.text))
                        EXPECT_FALSE(t.kind == SqlTokenKind::Symbol && t.text == u";") << shown(e.text);
            }
            if (refused) {
                EXPECT_EQ(awkward.after, awkward.before) << "changed though refused";
                continue;
            }
            EXPECT_EQ(awkward.after, replaced(plain.after, text)) << "the data changed elsewhere than asked";
            ASSERT_EQ(awkward.answers.size(), plain.answers.size());
            for (size_t i = 0; i < plain.answers.size(); ++i)
                EXPECT_EQ(awkward.answers[i], replaced(plain.answers[i], text)) << shown(awkward.answers[i]);
        }
    }

    uint64_t crm = 0;
};

TEST_F(StatementShape, RecordStatementsTakeAnyValueWithoutReshaping)
{
    const std::vector<Case> cases = {
        {"add", {u"MoxSorvane_AddRecord(\"Contacts\"; \"Name=\" & @ & ¶ & \"City=\" & @)"}, true},
        {"set by ID", {u"MoxSorvane_SetFieldValueByID(\"Contacts\"; \"Tags\"; @; 1)"}},
        {"update by ID", {u"MoxSorvane_UpdateRecordByID(\"Contacts\"; 2; \"Tags=\" & @ & ¶ & \"City=\" & @)"}, true},
        {"find",
         {u"MoxSorvane_SetFieldValueByID(\"Contacts\"; \"Tags\"; @; 2)",
          u"MoxSorvane_FindRecords(\"Contacts\"; \"Tags=\" & @; \"Name¶Tags\")"},
         true},
        {"update by find",
         {u"MoxSorvane_SetFieldValueByID(\"Contacts\"; \"Tags\"; @; 2)",
          u"MoxSorvane_UpdateRecordByFind(\"Contacts\"; \"Tags=\" & @; \"City=\" & @)"},
         true},
        {"set by find",
         {u"MoxSorvane_SetFieldValueByID(\"Contacts\"; \"Tags\"; @; 1)",
          u"MoxSorvane_SetFieldValueByFind(\"Contacts\"; \"City\"; @; \"Tags=\" & @)"},
         true},
        {"remove by find",
         {u"MoxSorvane_SetFieldValueByID(\"Contacts\"; \"Tags\"; @; 2)",
          u"MoxSorvane_RemoveRecordByFind(\"Contacts\"; \"Tags=\" & @)"},
         true},
        {"query values",
         {u"MoxSorvane_SetFieldValueByID(\"Contacts\"; \"City\"; @; 1)",
          u"MoxSorvane_ExecuteSQLEx(\"\"; \"SELECT Name, City FROM Contacts WHERE City = ? OR Tags = ?\"; 0; \"\"; \"\"; "
          u"@; @)"}},
    };
    for (const Case& c : cases)
        check(c);
}

TEST_F(StatementShape, SchemaStatementsTakeAnyNameWithoutReshaping)
{
    const std::vector<Case> cases = {
        {"add field",
         {u"MoxSorvane_AddField(\"Contacts\"; @; \"Text\")", u"idle", u"MoxSorvane_FieldExists(\"Contacts\"; @)"}},
        {"remove field",
         {u"MoxSorvane_AddField(\"Contacts\"; @)", u"idle", u"MoxSorvane_RemoveField(\"Contacts\"; @)", u"idle",
          u"MoxSorvane_AddField(\"Contacts\"; \"Kept\" & @)", u"idle"}},
        // A table name holding a return is made, but not found by that name
        // again: a lookup takes a return as the end of the name.
        {"add table", {u"MoxSorvane_AddTable(@; \"A=Text\")", u"idle", u"MoxSorvane_TOExists(@)"}, false, true},
        {"remove table",
         {u"MoxSorvane_AddTable(@; \"A=Text\")", u"idle", u"MoxSorvane_RemoveTable(@)", u"idle",
          u"MoxSorvane_AddTable(\"Kept\" & @; \"A=Text\")", u"idle"},
         false,
         true},
    };
    for (const Case& c : cases)
        check(c);
}

}  // namespace
