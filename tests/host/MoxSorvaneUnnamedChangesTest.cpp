// The record and schema functions of the built plug-in change only what the
// caller named: find values read as written, a find value that would match
// every record refused, dates and times stored as given or refused, and the
// current layout's table occurrence taken whole. Every test compares every
// field and record of every table of both files before and after.
#include "HostTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One table as the host holds it: its fields, and each record's cells by
// field name, keyed by rowid.
struct Table {
    std::vector<std::u16string> fields;
    std::map<std::u16string, std::map<std::u16string, std::u16string>> records;
    bool operator==(const Table&) const = default;
};
using Data = std::map<std::u16string, Table>;  // "File::Table"

void PrintTo(const Table& t, std::ostream* os)
{
    *os << "fields";
    for (const std::u16string& f : t.fields)
        *os << " " << moxhost::hostUtf8(f);
    for (const auto& [id, cells] : t.records) {
        *os << "\n  " << moxhost::hostUtf8(id) << ":";
        for (const auto& [field, value] : cells)
            *os << " " << moxhost::hostUtf8(field) << "=" << moxhost::hostUtf8(value);
    }
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The sample solution, with one more table occurrence in Sample whose name
// holds a full stop and reads like "FileName.TOName", and a layout on it.
const char kDottedOccurrence[] = R"(
occurrence "Archive.Archived Invoices" of "Invoices"
layout "Dotted" on "Archive.Archived Invoices" fields "InvoiceID", "Issued", "Total"
)";

class UnnamedChanges : public hosttest::HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        std::error_code ec;
        fs::remove_all(fs::path(MOX_TEST_PREFS_DIR), ec);
        host().closeAllFiles();
        const fs::path solution(MOX_SAMPLE_SOLUTION);
        const std::string sample = readFile(solution / "Sample.mxsolution");
        const std::string archive = readFile(solution / "Archive.mxsolution");
        ASSERT_FALSE(sample.empty() || archive.empty()) << "no sample solution in " << MOX_SAMPLE_SOLUTION;
        std::u16string error;
        ASSERT_NE(host().addFileFromText(sample + kDottedOccurrence, u"Sample", u"/data/Sample.fmp12", error), 0u)
            << moxhost::hostUtf8(error);
        ASSERT_NE(host().addFileFromText(archive, u"Archive", u"/data/Archive.fmp12", error), 0u)
            << moxhost::hostUtf8(error);
        session = host().createSession(u"Sample");
        ASSERT_NE(session, 0u);
        std::string loadError;
        ASSERT_TRUE(host().loadPlugin(MOX_PLUGIN, loadError)) << loadError;
        host().setSwitches(moxhost::HostSwitches{u"Server 19.6.3", 56, 3});
        ASSERT_EQ(host().sendInit(), 56);
    }

    std::vector<moxhost::HostRow> hostRows(const std::u16string& sql, const std::u16string& file)
    {
        moxhost::HostRows rows;
        const moxhost::HostAnswer a = host().executeSQL(session, sql, file, rows);
        EXPECT_EQ(a.error, 0) << moxhost::hostUtf8(sql) << ": " << moxhost::hostUtf8(a.errorText);
        return rows;
    }
    Table tableOf(const std::u16string& file, const std::u16string& table)
    {
        Table t;
        std::u16string columns;
        for (const moxhost::HostRow& row :
             hostRows(u"SELECT FieldName FROM FileMaker_Fields WHERE TableName = '" + table + u"'", file)) {
            t.fields.push_back(moxhost::hostValueText(row.at(0)));
            columns += u", \"" + t.fields.back() + u"\"";
        }
        for (const moxhost::HostRow& row : hostRows(u"SELECT rowid" + columns + u" FROM \"" + table + u"\"", file)) {
            auto& cells = t.records[moxhost::hostValueDisplayText(row.at(0))];
            for (size_t i = 0; i < t.fields.size(); ++i)
                cells[t.fields[i]] = moxhost::hostValueDisplayText(row.at(i + 1));
        }
        return t;
    }
    Data data()
    {
        return {{u"Sample::Contacts", tableOf(u"Sample", u"Contacts")},
                {u"Sample::Invoices", tableOf(u"Sample", u"Invoices")},
                {u"Archive::Archived Invoices", tableOf(u"Archive", u"Archived Invoices")}};
    }
    // The SQL statements the plug-in sent since the record was cleared.
    std::vector<std::u16string> sentSQL()
    {
        std::vector<std::u16string> out;
        for (const moxhost::RecordEntry& e : host().record())
            if (e.kind == moxhost::RecordEntry::Kind::SQL)
                out.push_back(e.text);
        return out;
    }

    struct Case {
        std::u16string calc;
        std::u16string answer;
    };
};

std::u16string& cellOf(Data& d, const std::u16string& table, const std::u16string& id, const std::u16string& field)
{
    return d.at(table).records.at(id).at(field);
}

// \' and \" are that quote, and a backslash at a line end is a backslash:
// the finds that read see Bob O'Brien only, and the one that changes acts on
// him alone; the lines of AddRecord store what they say.
TEST_F(UnnamedChanges, FindAndFieldValuesAreReadAsWritten)
{
    Data expected = data();
    const Case reads[] = {
        {u"MoxSorvane_FindRecords(\"Contacts\"; \"::CONTAINS::Name=\\'\"; \"Name\")", u"Bob O'Brien"},
        {u"MoxSorvane_FindRecords(\"Contacts\"; \"::CONTAINS::Name=\\\\\\\"\"; \"Name\")", u""},
        {u"MoxSorvane_GetFieldValueByFind(\"Contacts\"; \"Name\"; \"::CONTAINS::Name=\\'\")", u"Bob O'Brien"},
        {u"MoxSorvane_GetFieldValueByFind(\"Contacts\"; \"Name\"; \"::ENDS-WITH::Name=\\\\\")", u""},
    };
    for (const Case& c : reads)
        EXPECT_EQ(eval(c.calc), c.answer) << moxhost::hostUtf8(c.calc);
    EXPECT_EQ(data(), expected);

    EXPECT_EQ(eval(u"MoxSorvane_UpdateRecordByFind(\"Contacts\"; \"::CONTAINS::Name=\\'\"; \"City=Gone\"; 1)"),
              u"One or more records were updated in \"Contacts\".");
    cellOf(expected, u"Sample::Contacts", u"2", u"City") = u"Gone";
    EXPECT_EQ(data(), expected);
    EXPECT_EQ(eval(u"MoxSorvane_RemoveRecordByFind(\"Contacts\"; \"::CONTAINS::Name=\\\\\"; 1)"),
              u"ERROR: RemoveRecordByFind: No Records Found to Remove");
    EXPECT_EQ(data(), expected);

    EXPECT_EQ(eval(u"MoxSorvane_AddRecord(\"Contacts\"; \"Name=\\'¶City=x\\\\\")"),
              u"A record was added to \"Contacts\".");
    EXPECT_EQ(eval(u"MoxSorvane_AddRecord(\"Contacts\"; \"City=x\\\\¶Name=y\")"),
              u"A record was added to \"Contacts\".");
    Table& contacts = expected.at(u"Sample::Contacts");
    for (const std::u16string id : {u"4", u"5"})
        for (const std::u16string& field : contacts.fields)
            contacts.records[id][field] = u"";
    contacts.records[u"4"][u"Name"] = u"'";
    contacts.records[u"4"][u"City"] = u"x\\";
    contacts.records[u"5"][u"Name"] = u"y";
    contacts.records[u"5"][u"City"] = u"x\\";
    EXPECT_EQ(data(), expected);
}

// A contains, begins-with or ends-with value that is empty, or a list of
// values with an empty item, is refused by every function that changes what
// it finds, before any statement; the finds that only read still answer.
TEST_F(UnnamedChanges, AnEmptyFindValueNeverWidensAFindThatChangesData)
{
    const Data before = data();
    const struct {
        std::u16string criteria;  // as written in the calculation
        std::u16string field;
    } criteria[] = {
        {u"\"::CONTAINS::Name=\"", u"Name"},
        {u"\"::BEGINS-WITH::Name=\\\"\\\"\"", u"Name"},
        {u"\"::ends-with::City=''\"", u"City"},
        {u"\"::CONTAINS::Name=a<CR><CR>b\"", u"Name"},
        {u"\"City=Bern¶::CONTAINS::Email=\"", u"Email"},
    };
    const std::u16string functions[][2] = {
        {u"UpdateRecordByFind", u"(\"Contacts\"; %; \"City=Gone\"; 1)"},
        {u"UpdateRecordByFind", u"(\"\"; %; \"City=Gone\")"},
        {u"RemoveRecordByFind", u"(\"Contacts\"; %; 1)"},
        {u"RemoveRecordByFind", u"(\"\"; %)"},
        {u"SetFieldValueByFind", u"(\"Contacts\"; \"City\"; \"Gone\"; %)"},
        {u"SetFieldValueByFind", u"(\"Contacts\"; \"Photo\"; Contacts::Photo; %)"},
    };
    for (const auto& c : criteria) {
        for (const auto& f : functions) {
            std::u16string arguments = f[1];
            arguments.replace(arguments.find(u'%'), 1, c.criteria);
            const std::u16string calc = u"MoxSorvane_" + f[0] + arguments;
            SCOPED_TRACE(moxhost::hostUtf8(calc));
            host().clearRecord();
            EXPECT_EQ(eval(calc), u"ERROR: " + f[0] + u": The find value for \"" + c.field +
                                      u"\" is empty, so it would match every record with a value in \"" + c.field +
                                      u"\".");
            EXPECT_TRUE(sentSQL().empty());
        }
    }
    EXPECT_EQ(data(), before);

    // Reading is no change: every record with a value in Name is found.
    EXPECT_EQ(eval(u"MoxSorvane_FindRecords(\"Contacts\"; \"::CONTAINS::Name=\"; \"Name\")"),
              u"Ann Archer\rBob O'Brien\rChloé Dubois");
    EXPECT_EQ(eval(u"MoxSorvane_GetFieldValueByFind(\"Contacts\"; \"City\"; \"::BEGINS-WITH::Name=\")"),
              u"Boston\rBern\rLyon");
    EXPECT_EQ(data(), before);
}

// A date, time or timestamp whose parts are all in range goes as a typed
// literal, a time and any of them into a text or number field as its own
// SQL text; one with a part out of range goes as the host's text, for the
// host to store or refuse. Never with parts from the clock: no stored value
// holds a part the calculation did not give.
TEST_F(UnnamedChanges, DatesAndTimesAreStoredAsGivenOrRefused)
{
    Data expected = data();
    const std::u16string refused = u"Error Updating Record: ";
    const struct {
        std::u16string value;  // as written in the calculation
        std::u16string field;
        std::u16string stored;  // or the refusal
    } rows[] = {
        {u"Time(25; 0; 0)", u"CallAt", u"25:00:00"},
        {u"Time(10; 60; 0)", u"CallAt", u"11:00:00"},
        {u"Date(5; 6; 1300)", u"Birthday", u"5/6/1300"},
        {u"Date(13; 1; 2024)", u"Birthday", u"1/1/2025"},
        {u"Timestamp(Date(5; 6; 1300); Time(1; 2; 3))", u"Created", u"5/6/1300 1:02:03"},
        {u"Timestamp(Date(5; 6; 2024); Time(24; 2; 3))", u"Created", u"5/7/2024 0:02:03"},
        {u"Time(10; 11; 12)", u"CallAt", u"10:11:12"},
        {u"Time(10; 11; 12)", u"Name", u"10:11:12.000"},
        {u"Time(10; 11; 12)", u"ContactID", refused},
        {u"Time(10; 11; 12)", u"Birthday", refused},
        {u"Time(10; 11; 12)", u"Created", refused},
        {u"Date(3; 7; 2024)", u"Name", u"2024-03-07"},
        {u"Date(3; 7; 2024)", u"ContactID", refused},
        {u"Date(3; 7; 2024)", u"Birthday", u"3/7/2024"},
        {u"Date(3; 7; 2024)", u"Created", u"3/7/2024 0:00:00"},
        {u"Timestamp(Date(3; 7; 2024); Time(14; 5; 9))", u"Email", u"2024-03-07 14:05:09.000"},
        {u"Timestamp(Date(3; 7; 2024); Time(14; 5; 9))", u"Birthday", u"3/7/2024"},
        {u"Timestamp(Date(3; 7; 2024); Time(14; 5; 9))", u"CallAt", u"14:05:09"},
        {u"Timestamp(Date(3; 7; 2024); Time(14; 5; 9))", u"Created", u"3/7/2024 14:05:09"},
        {u"Timestamp(Date(3; 7; 2024); Time(14; 5; 9))", u"ContactID", refused},
    };
    for (const auto& r : rows) {
        for (const std::u16string function : {u"SetFieldValueByID", u"SetFieldValueByFind"}) {
            const std::u16string calc = u"MoxSorvane_" + function + u"(\"Contacts\"; \"" + r.field + u"\"; " + r.value +
                                        (function == u"SetFieldValueByID" ? u"; 3)" : u"; \"rowid=3\")");
            SCOPED_TRACE(moxhost::hostUtf8(calc));
            const std::u16string answer = eval(calc);
            if (r.stored == refused) {
                EXPECT_EQ(answer.rfind(u"ERROR: " + function + u": " + refused, 0), 0u) << moxhost::hostUtf8(answer);
            } else {
                EXPECT_EQ(answer, u"Field updated.");
                cellOf(expected, u"Sample::Contacts", u"3", r.field) = r.stored;
            }
            EXPECT_EQ(data(), expected);
        }
    }
}

// With the current layout on a table occurrence of Sample named
// "Archive.Archived Invoices", a function given no TOName works on that
// occurrence (Sample's Invoices), never on the file Archive.
TEST_F(UnnamedChanges, TheCurrentLayoutsTableOccurrenceIsUsedWhole)
{
    ASSERT_TRUE(host().setLayout(session, u"Dotted"));
    ASSERT_EQ(eval(u"Get(LayoutTableName)"), u"Archive.Archived Invoices");
    Data expected = data();
    const std::u16string to = u"\"Archive.Archived Invoices\"";
    const Case cases[] = {
        {u"MoxSorvane_RemoveRecordByFind(\"\"; \"Total=42.5\")",
         u"ERROR: RemoveRecordByFind: No Records Found to Remove"},
        {u"MoxSorvane_AddRecord(\"\"; \"InvoiceID=2000¶Total=42.5\")", u"A record was added to " + to + u"."},
        {u"MoxSorvane_UpdateRecordByID(\"\"; 1; \"Notes=one\")",
         u"The record with the FM Record ID 1 was updated in " + to + u"."},
        {u"MoxSorvane_UpdateRecordByFind(\"\"; \"Total=42.5\"; \"Paid=4\")", u"A record was updated in " + to + u"."},
        {u"MoxSorvane_SetFieldValueByID(\"\"; \"Total\"; 43)", u"Field updated."},
        {u"MoxSorvane_SetFieldValueByFind(\"\"; \"Notes\"; \"four\"; \"InvoiceID=2000\")", u"Field updated."},
        {u"MoxSorvane_RemoveRecordByID(\"\"; 3)", u"The record with the FM Record ID 3 was removed from " + to + u"."},
        {u"MoxSorvane_AddField(\"\"; \"Extra\"; \"Text\")", u"A field named \"Extra\" was added to " + to + u"."},
        {u"MoxSorvane_RemoveField(\"\"; \"Issued\")", u"The field named \"Issued\" was removed from " + to + u"."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(c.calc), c.answer) << moxhost::hostUtf8(c.calc);
    for (int i = 0; i < 4; ++i)
        host().sendIdle(0, session);

    Table& invoices = expected.at(u"Sample::Invoices");
    for (const std::u16string& field : invoices.fields)
        invoices.records[u"4"][field] = u"";
    invoices.records[u"4"][u"InvoiceID"] = u"2000";
    invoices.records[u"4"][u"Total"] = u"42.5";
    invoices.records[u"4"][u"Paid"] = u"4";
    invoices.records[u"4"][u"Notes"] = u"four";
    invoices.records[u"1"][u"Notes"] = u"one";
    invoices.records[u"1"][u"Total"] = u"43";
    invoices.records.erase(u"3");
    invoices.fields.push_back(u"Extra");
    for (auto& [id, cells] : invoices.records) {
        cells[u"Extra"] = u"";
        cells.erase(u"Issued");
    }
    invoices.fields.erase(std::find(invoices.fields.begin(), invoices.fields.end(), u"Issued"));
    EXPECT_EQ(data(), expected);
}

// A sort line without a field name sorts by nothing, and Fields lines that
// hold no name ask for every field, instead of statements the host refuses.
TEST_F(UnnamedChanges, NamelessSortAndFieldLinesAreLeftOut)
{
    const Data before = data();
    const std::u16string all = eval(u"MoxSorvane_FindRecords(\"Contacts\"; \"::ENDS-WITH::City=n\")");
    ASSERT_EQ(all.rfind(u"ERROR", 0), std::u16string::npos) << moxhost::hostUtf8(all);
    host().clearRecord();
    EXPECT_EQ(eval(u"MoxSorvane_FindRecords(\"Contacts\"; \"::ENDS-WITH::City=n\"; ¶; \"Name\")"), all);
    EXPECT_EQ(eval(u"MoxSorvane_FindRecords(\"Contacts\"; \"::ENDS-WITH::City=n\"; \" \"; \"Name¶City=DESC\")"),
              eval(u"MoxSorvane_FindRecords(\"Contacts\"; \"::ENDS-WITH::City=n\"; \"\"; \"City=DESC\")"));
    EXPECT_EQ(eval(u"MoxSorvane_FindRecords(\"Contacts\"; \"City=Bern\"; \"Name\"; \"Name\")"), u"Bob O'Brien");
    for (const std::u16string& sql : sentSQL()) {
        EXPECT_EQ(sql.find(u"ORDER BY \"\""), std::u16string::npos) << moxhost::hostUtf8(sql);
        EXPECT_EQ(sql.find(u"SELECT  FROM"), std::u16string::npos) << moxhost::hostUtf8(sql);
    }
    EXPECT_EQ(data(), before);
}

}  // namespace
