// The solution text format and its loader, and the sample solution itself.
#include "SolutionLoader.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace moxhost;

namespace {

// Keeps code units below 0x80 and turns each other one into '?', so a character written as a
// surrogate pair gives two question marks.
std::string u8(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? char(c) : '?';
    return out;
}
std::u16string u16(std::string_view s)
{
    return std::u16string(s.begin(), s.end());
}

// The record line gives one value to each of the four fields of "People", with NULL for the
// summary and the calculated one. The sql line then adds a second record.
const char* const kSmall = R"(# comment
table "People"
  field "Name" text
  field "Age" number
  field "Total" number summary
  field "Label" text calculated global
occurrence "Staff" of "People"
layout "People List" on "Staff" fields "Name", "Age"
record "Staff" values 'Ann', 30, NULL, NULL
sql INSERT INTO "People" ("Name") VALUES ('Bob')
)";

TEST(SolutionLoader, BuildsTablesOccurrencesLayoutsAndRecords)
{
    std::u16string error;
    auto file = HostFile::fromSolutionText(kSmall, u"Small", u"/x/Small.mxsolution", error);
    ASSERT_TRUE(file) << u8(error);
    EXPECT_EQ(u8(file->name()), "Small");
    auto tos = file->tableOccurrences();
    // One occurrence line gives two occurrences, because the table also counts as one under its
    // own name and comes first. This is an ASSERT since tos[1] is read next.
    ASSERT_EQ(tos.size(), 2u);
    EXPECT_EQ(u8(tos[1].name), "Staff");
    EXPECT_EQ(u8(tos[1].baseTable), "People");
    auto label = file->findField(u"Staff", u"Label");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->fieldClass, FieldClass::Calculated);
    EXPECT_TRUE(label->global);
    EXPECT_EQ(file->findField(u"People", u"Total")->fieldClass, FieldClass::Summary);
    EXPECT_EQ(u8(file->findLayout(u"People List")->tableOccurrence), "Staff");
    // Ann was entered through "Staff" and Bob through "People", yet both are listed under
    // "People", with IDs starting at 1.
    EXPECT_EQ(file->recordIDs(u"People"), (std::vector<int64_t>{1, 2}));
}

struct BadLine {
    const char* text;
    // Looked for as a substring of the error, with letter case and blanks exactly as written here.
    const char* messagePart;
};

class SolutionLoaderErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(SolutionLoaderErrors, NameTheLineAndTheReason)
{
    std::u16string error;
    auto file = HostFile::fromSolutionText(GetParam().text, u"Bad", u"", error);
    EXPECT_FALSE(file);
    EXPECT_NE(u8(error).find(GetParam().messagePart), std::string::npos) << u8(error);
}

const BadLine kBadLines[] = {
    {"field \"A\" text", "line 1: field outside a table"},
    {"table \"T\"\n  field \"A\" picture", "line 2: unknown field type picture"},
    {"table \"T\"\n  field \"A\" text sometimes", "line 2: unknown field option sometimes"},
    {"table \"T\"\ntable \"U\"\n field \"A\" text", "line 1: table \"T\" has no fields"},
    {"table \"T\"\n field \"A\" text\noccurrence \"O\" of \"Nowhere\"", "line 3: Table \"Nowhere\" is missing"},
    {"table \"T\"\n field \"A\" text\nlayout \"L\" on \"T\" fields \"B\"",
     "line 3: Field \"B\" of layout \"L\" is missing"},
    {"table \"T\"\n field \"A\" date\nrecord \"T\" values DATE 'never'", "line 3: Invalid DATE literal"},
    {"table \"T\"\n field \"A\" text\n\nrecord \"T\" values 'x', 'y'",
     "line 4: table T has 1 columns but 2 values were supplied"},
    {"frobnicate", "line 1: unknown directive frobnicate"},
    {"table \"T\n", "line 1: Quoted name must end with a double quote"},
};

INSTANTIATE_TEST_SUITE_P(Loader, SolutionLoaderErrors, ::testing::ValuesIn(kBadLines));

TEST(SolutionLoader, MissingPathsAreReported)
{
    std::u16string error;
    EXPECT_TRUE(loadSolution("no/such/solution.mxsolution", error).empty());
    EXPECT_NE(u8(error).find("Cannot open solution file"), std::string::npos) << u8(error);

    const auto empty = std::filesystem::temp_directory_path() / "moxhost-empty-solution";
    std::filesystem::create_directories(empty);
    // u8string() gives char8_t elements in C++20, so the bytes are copied unchanged into the plain
    // string that loadSolution takes.
    const std::u8string path = empty.u8string();
    // The string still holds the first message, so the find below passes only if this call writes
    // its own.
    EXPECT_TRUE(loadSolution(std::string(path.begin(), path.end()), error).empty());
    EXPECT_NE(u8(error).find("No .mxsolution files in solution folder"), std::string::npos) << u8(error);
    std::filesystem::remove(empty);
}

TEST(SampleSolution, LoadsWithContactsInvoicesAndAContainer)
{
    std::u16string error;
    auto files = loadSolution(MOX_SOLUTIONS_DIR, error);
    // The indexes below rest on the loader's order, Archive before Sample.
    ASSERT_EQ(files.size(), 2u) << u8(error);
    EXPECT_EQ(u8(files[0]->name()), "Archive");
    HostFile& sample = *files[1];
    EXPECT_EQ(u8(sample.name()), "Sample");
    EXPECT_GE(sample.tableOccurrences().size(), 4u);
    EXPECT_GE(sample.layouts().size(), 3u);
    EXPECT_EQ(sample.findField(u"Contacts", u"Photo")->type, FieldType::Container);

    HostRows rows;
    ASSERT_EQ(sample.executeSQL(u"SELECT \"Photo\" FROM \"Contacts\" WHERE \"ContactID\" = 1", {}, rows, error), 0)
        << u8(error);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].type, ValueType::Container);
    EXPECT_EQ(rows[0][0].container.bytes.size(), 8u);
    // The vector still holds the photo row, so the sum is found at rows[0][0] only if executeSQL
    // replaces earlier rows. The total is compared as decimal digits, which keeps binary rounding
    // of 349.95 out of the test.
    ASSERT_EQ(sample.executeSQL(u"SELECT sum(\"Total\") FROM \"Contact Invoices\" WHERE \"ContactID\" = ?",
                                {HostValue::makeNumber("1")}, rows, error),
              0)
        << u8(error);
    EXPECT_EQ(rows[0][0].number.digits, "349.95");
}

}  // namespace
