// Shared set-up of the find and record tests: a file "Crm" whose table
// occurrence Contacts holds four records with awkward values, a table named
// "x""y", a field named "a""b", a field named "A=B" and a table "Drop Table".
#pragma once

#include <string>
#include <vector>

#include "SQLNames.h"
#include "SQLTestSupport.h"

namespace sqltest {

// Puts a small Contacts file into the host before a test and gives the test builders for plug-in
// variables. SetUp runs the base fixture first, adds the file, makes it current, fills Tags
// through the host's SQL and clears the host's record last, so a test starts without set-up
// requests in it. The updates address rowid 1 to 4 and so depend on the order of the record lines.
// Results are read back with column(), which asks the host directly instead of going through the
// plug-in.
inline const char* kCrm = R"(
table "Contacts"
  field "Name" text
  field "City" text
  field "Tags" text
  field "Age" number
  field "Due" date
  field "a""b" text
  field "A=B" text
table "x""y"
  field "V" text
table "Drop Table"
  field "X" text
record "Contacts" values 'Ann', 'Boston', NULL, 30, DATE '2024-03-07', NULL, NULL
record "Contacts" values 'O''Brien', 'boston', NULL, 40, NULL, NULL, NULL
record "Contacts" values 'Chloé', 'Paris', NULL, 25, NULL, NULL, NULL
record "Contacts" values 'Bob', 'Austin', NULL, 50, NULL, NULL, NULL
record "Drop Table" values 'one'
record "Drop Table" values 'two'
)";

class RecordsFixture : public SQLFixture {
protected:
    void SetUp() override
    {
        SQLFixture::SetUp();
        std::u16string error;
        ASSERT_NE(host().addFileFromText(kCrm, u"Crm", u"/data/Crm.fmp12", error), 0u) << moxhost::hostUtf8(error);
        ASSERT_TRUE(host().setCurrentFile(session, u"Crm"));
        // Tags are lines: a CR cannot be written in the solution text.
        hostSQL(u"UPDATE \"Contacts\" SET \"Tags\" = 'red\rblue' WHERE rowid=1");
        // This value contains "red" without having it as a line of its own, so a search for the
        // line "red" must give records 1 and 3, while a plain substring search would give record 2
        // as well.
        hostSQL(u"UPDATE \"Contacts\" SET \"Tags\" = 'bluered' WHERE rowid=2");
        hostSQL(u"UPDATE \"Contacts\" SET \"Tags\" = 'red' WHERE rowid=3");
        hostSQL(u"UPDATE \"Contacts\" SET \"Tags\" = 'green' WHERE rowid=4");
        host().clearRecord();
    }

    // A failed ASSERT leaves this helper alone: the caller runs on, with the test already marked
    // as failed.
    void hostSQL(std::u16string_view sql)
    {
        moxhost::HostRows rows;
        const moxhost::HostAnswer a = host().executeSQL(session, sql, u"Crm", rows);
        ASSERT_EQ(a.error, 0) << moxhost::hostUtf8(a.errorText);
    }

    // One column of a table, in rowid order, as the host's own SQL reads it.
    std::vector<std::string> column(std::u16string_view table, std::u16string_view field)
    {
        moxhost::HostRows rows;
        const std::u16string sql =
            u"SELECT " + u16(sqlQuotedName(U(field))) + u" FROM " + u16(sqlQuotedName(U(table))) + u" ORDER BY rowid";
        const moxhost::HostAnswer a = host().executeSQL(session, sql, u"Crm", rows);
        // ASSERT cannot be used in a function that returns a value, so after a failed query the
        // rows received, if any, are still converted.
        EXPECT_EQ(a.error, 0) << moxhost::hostUtf8(a.errorText);
        std::vector<std::string> out;
        for (const auto& row : rows)
            out.push_back(row.empty() ? std::string() : moxhost::hostUtf8(moxhost::hostValueText(row[0])));
        return out;
    }
    std::vector<std::string> names() { return column(u"Contacts", u"Name"); }

    static ucstringlist contactTypes()
    {
        return {U(u"Name=Text"),
                U(u"City=Text"),
                U(u"Tags=Text"),
                U(u"Age=Number"),
                U(u"Due=Date"),
                U(u"a\"b=Text"),
                U(u"A=B=Calculation (Number)")};
    }

    // The value stays a string even when it is digits, so text(u"Age", u"30") and integer(u"Age",
    // 30) test different variable types against the same field.
    static MoxVariable text(std::u16string_view name, std::u16string_view value)
    {
        MoxVariable v;
        v.setName(U(name));
        v.setStringValue(U(value));
        return v;
    }
    static MoxVariable integer(std::u16string_view name, int64_t value)
    {
        MoxVariable v;
        v.setName(U(name));
        v.setIntegerValue(value);
        return v;
    }
    static MoxVariable list(std::u16string_view name, std::initializer_list<std::u16string_view> items)
    {
        MoxVariable v;
        v.setName(U(name));
        ucstringlist l;
        for (auto i : items)
            l.push_back(U(i));
        v.setListValue(l);
        return v;
    }
    static MoxVariableArray array(std::initializer_list<MoxVariable> vars)
    {
        MoxVariableArray a;
        for (const MoxVariable& v : vars)
            a.addVariable(v, true);
        return a;
    }
};

}  // namespace sqltest
