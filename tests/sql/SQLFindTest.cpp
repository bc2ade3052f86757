// The find-criteria language: the SELECT texts built from criteria, fields
// and sort fields, then the same criteria run on the test host, checking
// which records they match.
#include "SQLFind.h"

#include <gtest/gtest.h>

#include "SQLQueue.h"
#include "SQLRecords.h"
#include "SQLRecordsTestSupport.h"

using namespace sqltest;

namespace {

// The string is read month first: the statements below expect 2024-03-07 from it.
MoxDateTime march7()
{
    MoxDateTime d;
    d.setDateTimeString("3/7/2024 00:00:00");
    return d;
}

// Looks at criteria from two sides: build() gives the statement's text and found() the records it
// matches. Both report an unexpected error without stopping the test, so a wrong text or list
// shows up beside it.
class FindTest : public RecordsFixture {
protected:
    // Always hands over the field types, which decide the casts for number and date fields. The
    // first flag after the sort is true here, while ChecksInOrderAndTheirTexts passes false to get
    // the table and field checks.
    ucstring build(const MoxVariableArray& criteria, const ucstringlist* fields, const MoxVariableArray* sort,
                   bool caseSensitive, bool includeRowID = false, const ucstring* where = nullptr,
                   std::u16string_view table = u"Contacts")
    {
        const ucstringlist types = contactTypes();
        ucstring statement;
        const ucstring error = sqlBuildSelectStatment(env, U(u""), U(table), criteria, &statement, fields, &types, sort,
                                                      true, false, includeRowID, caseSensitive, where);
        EXPECT_EQ(utf8(error), "");
        return statement;
    }
    // The names of the records the criteria find, in rowid order.
    std::vector<std::string> found(const MoxVariableArray& criteria, bool caseSensitive)
    {
        // With a single returned field each row is just the name and no column separator appears
        // in it.
        const ucstringlist fields{U(u"Name")};
        // Sorting by rowid makes the order predictable, so the expected lists can be compared as
        // they stand.
        const MoxVariableArray sort = array({text(u"rowid", u"asc")});
        ucstringlist rows;
        const ucstring error = sqlFindRecords(env, U(u""), U(u"Contacts"), criteria, &rows, &fields, nullptr, &sort,
                                              unichar(','), unichar('\r'), false, false, caseSensitive);
        EXPECT_EQ(utf8(error), "");
        std::vector<std::string> out;
        for (const ucstring& r : rows)
            out.push_back(utf8(r));
        return out;
    }
};

// One statement for each form a criterion can take, checked letter by letter.
TEST_F(FindTest, TheWorkedStatements)
{
    const ucstringlist nameCity{U(u"Name"), U(u"City")};
    // The variable's name is the field and its value the direction. City has an empty direction
    // and does not appear in the ORDER BY, whereas an unknown word such as sideways, in the next
    // test, becomes ASC.
    const MoxVariableArray sort = array({text(u"Name", u"desc"), text(u"City", u"")});
    // Without case, both sides of a text comparison are upper-cased, the quote in O'Br is doubled,
    // and the percent sign stands only at the end for begins-with. Age is a number field, so its
    // list gets casts and no upper().
    EXPECT_EQ(u16(build(array({text(u"City", u"Boston"), text(u"::BEGINS-WITH::Name", u"O'Br"),
                               list(u"Age", {u"30", u"40"})}),
                        &nameCity, &sort, false)),
              u"SELECT \"Name\", \"City\" FROM \"Contacts\" WHERE upper(\"City\") = 'BOSTON' and upper(\"Name\") "
              u"LIKE 'O''BR%' and \"Age\" IN (cast('30' AS numeric), cast('40' AS numeric)) ORDER BY \"Name\" DESC");
    // A star beside another column must be qualified by the table, hence "Contacts".* after rowid.
    // The criterion's name is recognised as rowid in capitals too and stays unquoted.
    EXPECT_EQ(u16(build(array({integer(u"ROWID", 17)}), nullptr, nullptr, false, true)),
              u"SELECT rowid, \"Contacts\".* FROM \"Contacts\" WHERE rowid = 17");
    // Field and value are both wrapped in carriage returns, so only a whole line matches: a field
    // holding blue and red on two lines becomes \rblue\rred\r and contains \rred\r, while redder
    // would not.
    EXPECT_EQ(u16(build(array({text(u"::CONTAINS-VALUE::Tags", u"red")}), nullptr, nullptr, true)),
              u"SELECT * FROM \"Contacts\" WHERE '\r' + \"Tags\" + '\r' LIKE '%\rred\r%'");
    // A date variable is written as a date literal; the text value after it has no type of its own
    // and is cast to the type of the field.
    MoxVariable due;
    due.setName(U(u"Due"));
    due.setDateValue(march7());
    EXPECT_EQ(u16(build(array({due}), nullptr, nullptr, false)),
              u"SELECT * FROM \"Contacts\" WHERE \"Due\" = date '2024-03-07'");
    EXPECT_EQ(u16(build(array({text(u"Due", u"2024-03-07")}), nullptr, nullptr, false)),
              u"SELECT * FROM \"Contacts\" WHERE \"Due\" = cast('2024-03-07' AS date)");
    EXPECT_EQ(u16(build(array({text(u"::ENDS-WITH::City", u"ton")}), nullptr, nullptr, true)),
              u"SELECT * FROM \"Contacts\" WHERE \"City\" LIKE '%ton'");
    // The prefix is recognised in small letters as well.
    EXPECT_EQ(u16(build(array({text(u"::contains::City", u"os")}), nullptr, nullptr, false)),
              u"SELECT * FROM \"Contacts\" WHERE upper(\"City\") LIKE '%OS%'");
    const ucstringlist rowid{U(u"rowid")};
    // For this host version a rowid returned alone is written as ''+rowid, which makes it text.
    hostIs(56, u"Pro 8.0v2");
    EXPECT_EQ(u16(build(array({text(u"City", u"Boston")}), &rowid, nullptr, false)),
              u"SELECT ''+rowid FROM \"Contacts\" WHERE upper(\"City\") = 'BOSTON'");
    // Puts the usual host version back for the statement that follows.
    hostIs(56);
    // A where text handed in takes the place of the criteria: the City criterion leaves no trace
    // in the statement.
    const ucstring where = U(u"\"Age\" > 30");
    EXPECT_EQ(u16(build(array({text(u"City", u"Boston")}), nullptr, nullptr, false, false, &where)),
              u"SELECT * FROM \"Contacts\" WHERE \"Age\" > 30");
}

// Quotes in field names, table names and values are doubled, so each stays inside its own quoted
// part of the statement.
TEST_F(FindTest, NamesAndValuesCannotReshapeTheStatement)
{
    // The name a"b holds a double quote and must come out as "a""b" in the column list, the WHERE
    // and the ORDER BY alike. ROWID is turned to small letters and left unquoted.
    const ucstringlist fields{U(u"a\"b"), U(u"ROWID")};
    const MoxVariableArray sort = array({text(u"a\"b", u"Desc"), text(u"Name", u"sideways")});
    // In values only the single quote is doubled; the backslash passes through as it is.
    EXPECT_EQ(u16(build(array({text(u"a\"b", u"it's a\\b"), text(u"::CONTAINS::a\"b", u"x'y")}), &fields, &sort, true)),
              u"SELECT \"a\"\"b\", rowid FROM \"Contacts\" WHERE \"a\"\"b\" = 'it''s a\\b' and \"a\"\"b\" LIKE "
              u"'%x''y%' ORDER BY \"a\"\"b\" DESC, \"Name\" ASC");
    EXPECT_EQ(u16(build(MoxVariableArray(), nullptr, nullptr, false, true, nullptr, u"x\"y")),
              u"SELECT rowid, \"x\"\"y\".* FROM \"x\"\"y\"");
    // Only the number of a rowid criterion reaches the statement.
    EXPECT_EQ(u16(build(array({text(u"rowid", u"17 or 1=1")}), nullptr, nullptr, false)),
              u"SELECT * FROM \"Contacts\" WHERE rowid = 17");
    // A field named with "=" is found by the text before the last "=".
    MoxVariable amount;
    amount.setName(U(u"A=B"));
    // The float must reach the statement with all nine digits, neither rounded nor in exponent
    // form, before it is cast.
    amount.setFloatValue(1234567.89);
    EXPECT_EQ(u16(build(array({amount}), nullptr, nullptr, false)),
              u"SELECT * FROM \"Contacts\" WHERE \"A=B\" = cast('1234567.89' AS numeric)");
}

// Plain ASCII values are upper-cased before the statement is sent; a value with any other letter
// goes out unchanged inside upper(), so that the host applies one rule to field and value.
TEST_F(FindTest, ValuesBeyondASCIIAreUpperCasedByTheHost)
{
    // The choice is made for each list item: Zürich is left to the host while Paris becomes
    // 'PARIS' in the same IN. For contains, the whole pattern with its percent signs goes inside
    // upper().
    EXPECT_EQ(u16(build(array({text(u"Name", u"chloé"), list(u"City", {u"Zürich", u"Paris"}),
                               text(u"::CONTAINS::Name", u"é")}),
                        nullptr, nullptr, false)),
              u"SELECT * FROM \"Contacts\" WHERE upper(\"Name\") = upper('chloé') and upper(\"City\") IN "
              u"(upper('Zürich'), 'PARIS') and upper(\"Name\") LIKE upper('%é%')");
    EXPECT_EQ(found(array({text(u"Name", u"chloé")}), false), (std::vector<std::string>{"Chloé"}));
    EXPECT_EQ(found(array({text(u"Name", u"CHLOÉ")}), false), (std::vector<std::string>{"Chloé"}));
    EXPECT_EQ(found(array({text(u"::CONTAINS-VALUE::Name", u"chloÉ")}), false), (std::vector<std::string>{"Chloé"}));
    // With case respected, the small c does not match the stored capital.
    EXPECT_TRUE(found(array({text(u"Name", u"chloé")}), true).empty());
}

// Runs criteria through to the host and compares names, listed in rowid order: Ann, O'Brien,
// Chloé, Bob.
TEST_F(FindTest, WhatTheCriteriaMatchOnTheHost)
{
    struct Case {
        const char* what;
        MoxVariableArray criteria;
        bool caseSensitive;
        std::vector<std::string> names;
    };
    MoxVariable due;
    due.setName(U(u"Due"));
    due.setDateValue(march7());
    // Pairs of cases show the differences: City finds O'Brien only when case is ignored, and
    // contains finds him by Tags where the whole-line, case-sensitive search does not. A rowid
    // text without a number matches nothing, but a criterion without a name adds no condition, so
    // every record is found.
    const Case cases[] = {
        {"caseless", array({text(u"City", u"BOSTON")}), false, {"Ann", "O'Brien"}},
        {"with case", array({text(u"City", u"Boston")}), true, {"Ann"}},
        {"list", array({list(u"Age", {u"30", u"50"})}), false, {"Ann", "Bob"}},
        {"text list", array({list(u"City", {u"paris", u"austin"})}), false, {"Chloé", "Bob"}},
        {"contains-value", array({text(u"::CONTAINS-VALUE::Tags", u"red")}), true, {"Ann", "Chloé"}},
        {"contains", array({text(u"::CONTAINS::Tags", u"RED")}), false, {"Ann", "O'Brien", "Chloé"}},
        {"begins-with", array({text(u"::begins-with::Name", u"o'br")}), false, {"O'Brien"}},
        {"ends-with", array({text(u"::ENDS-WITH::City", u"tin")}), true, {"Bob"}},
        {"rowid", array({text(u"rowid", u"3")}), false, {"Chloé"}},
        {"rowid text", array({text(u"ROWID", u"x")}), false, {}},
        {"date", array({due}), false, {"Ann"}},
        {"two terms", array({text(u"City", u"boston"), integer(u"Age", 40)}), false, {"O'Brien"}},
        {"no term", array({text(u"", u"Boston")}), false, {"Ann", "O'Brien", "Chloé", "Bob"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(found(c.criteria, c.caseSensitive), c.names) << c.what;
}

// Several cases break more than one rule, so the text returned shows the order: blank table,
// missing table, null output, then the fields.
TEST_F(FindTest, ChecksInOrderAndTheirTexts)
{
    ucstring out = U(u"untouched");
    const MoxVariableArray none;
    struct Case {
        const char* what;
        std::u16string table;
        MoxVariableArray criteria;
        ucstringlist fields;
        bool nullOut;
        const char* error;
    };
    // The messages quote the table name as it was given, blanks included, yet " Contacts " passes
    // the table check, so the lookup ignores them. A bare prefix leaves an empty field name, which
    // is reported as a missing field.
    const Case cases[] = {
        {"blank table, null output",
         u"  ",
         none,
         {},
         true,
         "You must specify the Name of the Table to Find Records in."},
        {"missing table", u" Nope ", none, {}, true, "A Table named \" Nope \" does not exist."},
        {"null output", u"Contacts", none, {}, true, "The Output is NULL."},
        {"criterion field",
         u" Contacts ",
         array({text(u"Nope", u"1")}),
         {},
         false,
         "A Field named \"Nope\" does not exist in \" Contacts \"."},
        {"bare prefix",
         u"Contacts",
         array({text(u"::CONTAINS::", u"1")}),
         {},
         false,
         "A Field named \"\" does not exist in \"Contacts\"."},
        {"like on a number",
         u"Contacts",
         array({text(u"::BEGINS-WITH::Age", u"1")}),
         {},
         false,
         "You can only use Begins-With, Ends-With, and Contains with Text fields."},
        {"contains-value on a date",
         u"Contacts",
         array({text(u"::CONTAINS-VALUE::Due", u"1")}),
         {},
         false,
         "You can only use Contains-Value with Text fields."},
        {"returned field",
         u"Contacts",
         none,
         {U(u"Name"), U(u"Nope")},
         false,
         "A Field named \"Nope\" does not exist in \"Contacts\"."},
    };
    for (const Case& c : cases) {
        // Filled anew for each case, so that the empty result checked below shows that the failing
        // call itself cleared it.
        out = U(u"untouched");
        const ucstring error = sqlBuildSelectStatment(env, U(u""), U(c.table), c.criteria, c.nullOut ? nullptr : &out,
                                                      &c.fields, nullptr, nullptr, false, false, false, false);
        EXPECT_EQ(utf8(error), c.error) << c.what;
        if (!c.nullOut)
            EXPECT_EQ(utf8(out), "") << c.what;
    }
    // The find checks the table itself, before the output.
    EXPECT_EQ(utf8(sqlFindRecords(env, U(u""), U(u" Nope "), none, nullptr, nullptr, nullptr, nullptr, ',', '\r', false,
                                  false, false)),
              "A Table named \" Nope \" does not exist.");
    // With the first flag true the table is not looked up beforehand; the host refuses the
    // statement, its text arrives behind both prefixes, and the old row is gone.
    ucstringlist rows{U(u"old")};
    EXPECT_EQ(utf8(sqlFindRecords(env, U(u""), U(u"Nope"), none, &rows, nullptr, nullptr, nullptr, ',', '\r', true,
                                  false, false))
                  .rfind("Error Finding Records: Error Executing SQL; FileMaker Error: ", 0),
              0u);
    EXPECT_TRUE(rows.empty());
}

// The words Drop Table are only a table's name here. The rows must come back from the call itself,
// with nothing left waiting in the queue.
TEST_F(FindTest, ADropTableFindRunsAtOnce)
{
    ucstringlist rows;
    EXPECT_EQ(utf8(sqlFindRecords(env, U(u""), U(u"Drop Table"), MoxVariableArray(), &rows, nullptr, nullptr, nullptr,
                                  ',', '\r', false, false, false)),
              "");
    EXPECT_EQ(rows, (ucstringlist{U(u"one"), U(u"two")}));
    EXPECT_TRUE(queueCopy().empty());
}

// A sort field without a name, and Fields that name none, are left out
// rather than written as "" or as an empty column list.
TEST_F(FindTest, NamelessSortFieldsAndFieldsAreLeftOut)
{
    const MoxVariableArray criteria = array({text(u"City", u"Paris")});
    // A name made of blanks counts as no name, just like an empty one. As nothing remains of the
    // list, the statement falls back to the star.
    const ucstringlist blank{U(u""), U(u"  ")};
    // The first entry has Name as its value, not as its name, so it sorts by nothing and is
    // dropped while City stays.
    const MoxVariableArray sort = array({text(u"", u"Name"), text(u"City", u"desc")});
    EXPECT_EQ(u16(build(criteria, &blank, &sort, true)),
              u"SELECT * FROM \"Contacts\" WHERE \"City\" = 'Paris' ORDER BY \"City\" DESC");
    EXPECT_EQ(u16(build(criteria, &blank, &sort, true, true)),
              u"SELECT rowid, \"Contacts\".* FROM \"Contacts\" WHERE \"City\" = 'Paris' ORDER BY \"City\" DESC");
    // When no sort field has a name, the whole ORDER BY is left out, not only its entries.
    const MoxVariableArray nameless = array({text(u"", u"Name")});
    // One empty name among good ones disappears without leaving a stray comma.
    const ucstringlist some{U(u""), U(u"Name")};
    EXPECT_EQ(u16(build(criteria, &some, &nameless, true)),
              u"SELECT \"Name\" FROM \"Contacts\" WHERE \"City\" = 'Paris'");
}

// A changing find whose contains, begins-with or ends-with value is empty,
// or has an empty item, is refused before any statement: it would match
// every record with a value in the field.
TEST_F(FindTest, AChangingFindWithAnEmptyPatternValueIsRefused)
{
    // Every column of every table of the file.
    auto everything = [this] {
        std::vector<std::vector<std::string>> all;
        for (const char16_t* field : {u"Name", u"City", u"Tags", u"Age", u"Due", u"a\"b", u"A=B"})
            all.push_back(column(u"Contacts", field));
        all.push_back(column(u"x\"y", u"V"));
        all.push_back(column(u"Drop Table", u"X"));
        return all;
    };
    // Taken before any call and compared at the very end, so a change made by any of the updates,
    // removals or the find would show.
    const auto before = everything();
    const MoxVariableArray fields = array({text(u"City", u"Gone")});
    // In the third case a sound Age criterion does not excuse the empty one beside it, and in the
    // fourth a single empty item spoils the list. The field named is the one with the empty value,
    // without its prefix.
    const struct {
        MoxVariableArray criteria;
        const char* field;
    } cases[] = {
        {array({text(u"::CONTAINS::Name", u"")}), "Name"},
        {array({text(u"::begins-with::City", u"")}), "City"},
        {array({text(u"Age", u"40"), text(u"::ENDS-WITH::Name", u"")}), "Name"},
        {array({list(u"::CONTAINS::Name", {u"a", u"", u"b"})}), "Name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const std::string refusal = std::string("The find value for \"") + c.field +
                                    "\" is empty, so it would match every record with a value in \"" + c.field + "\".";
        // Cleared for each case, so the check after the loop covers just these four calls and
        // proves that they were refused before any SQL was sent.
        host().clearRecord();
        // The refusal must not depend on this flag, so update and remove are both tried with
        // either value.
        for (bool all : {false, true}) {
            EXPECT_EQ(utf8(sqlUpdateRecordByFind(env, U(u""), U(u"Contacts"), c.criteria, fields, all, false, false,
                                                 false, nullptr)),
                      refusal);
            EXPECT_EQ(utf8(sqlRemoveRecordByFind(env, U(u""), U(u"Contacts"), c.criteria, all, false, false, false,
                                                 false, nullptr)),
                      refusal);
        }
        EXPECT_TRUE(sqlReceived().empty());
    }
    // The same values only read: the find goes ahead.
    EXPECT_EQ(found(array({text(u"::CONTAINS::Name", u"")}), false),
              (std::vector<std::string>{"Ann", "O'Brien", "Chloé", "Bob"}));
    // Also covers the find just above: an empty contains value gives the pattern %%, which matches
    // any text, and that is harmless only because nothing is written.
    EXPECT_EQ(everything(), before);
}

}  // namespace
