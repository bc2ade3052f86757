// Queries of several threads run side by side on connections of their own
// while another thread changes the file: every answer shows the file as it
// was after some whole statement, never half-way, and nothing is lost.
#include "HostFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace moxhost;

namespace {

std::u16string u16(std::string_view s)
{
    return std::u16string(s.begin(), s.end());
}

std::vector<std::u16string> column(const HostRows& rows)
{
    std::vector<std::u16string> out;
    for (const HostRow& row : rows)
        out.push_back(row.empty() ? std::u16string() : row.front().text);
    return out;
}

class HostFileReadersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = HostFile::createInMemory(u"Readers");
        ASSERT_TRUE(file);
        ASSERT_EQ(run(u"CREATE TABLE \"T\" (\"F\" VARCHAR)"), 0);
    }
    int32_t run(const std::u16string& sql, HostRows* out = nullptr)
    {
        HostRows rows;
        std::u16string error;
        const int32_t answer = file->executeSQL(sql, {}, rows, error);
        if (out != nullptr)
            *out = std::move(rows);
        return answer;
    }
    std::vector<std::u16string> fieldsOfT()
    {
        HostRows rows;
        EXPECT_EQ(run(u"SELECT \"FieldName\" FROM \"FileMaker_Fields\" WHERE \"TableName\" = 'T'", &rows), 0);
        return column(rows);
    }
    std::unique_ptr<HostFile> file;
};

// The fields F, G1 … Gn, in that order.
bool isFieldsUpTo(const std::vector<std::u16string>& fields)
{
    if (fields.empty() || fields.front() != u"F")
        return false;
    for (std::size_t i = 1; i < fields.size(); ++i)
        if (fields[i] != u"G" + u16(std::to_string(i)))
            return false;
    return true;
}

TEST_F(HostFileReadersTest, ReadersSeeEveryChangeWholeAndInOrder)
{
    constexpr int kChanges = 25, kReaders = 4;
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::thread writer([&] {
        for (int k = 1; k <= kChanges; ++k) {
            if (run(u"ALTER TABLE \"T\" ADD \"G" + u16(std::to_string(k)) + u"\" VARCHAR") != 0 ||
                run(u"INSERT INTO \"T\" (\"F\") VALUES ('r')") != 0)
                ++wrong;
        }
        done = true;
    });
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r)
        readers.emplace_back([&] {
            std::size_t lastFields = 0, lastRows = 0;
            bool last = false;
            while (!last) {
                last = done.load();
                const std::vector<std::u16string> fields = fieldsOfT();
                HostRows rows;
                if (!isFieldsUpTo(fields) || fields.size() < lastFields ||
                    run(u"SELECT \"F\" FROM \"T\"", &rows) != 0 || rows.size() < lastRows)
                    ++wrong;
                lastFields = fields.size();
                lastRows = rows.size();
            }
            // After the last change every reader shows all of it.
            if (lastFields != kChanges + 1 || lastRows != kChanges)
                ++wrong;
        });
    writer.join();
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);

    // A reader that sat idle through a change answers the new schema too.
    HostRows rows;
    ASSERT_EQ(run(u"ALTER TABLE \"T\" DROP \"G1\""), 0);
    EXPECT_EQ(run(u"SELECT * FROM \"T\"", &rows), 0);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kChanges));
    EXPECT_EQ(rows.front().size(), static_cast<std::size_t>(kChanges));
    const std::vector<std::u16string> fields = fieldsOfT();
    EXPECT_EQ(fields.size(), static_cast<std::size_t>(kChanges));
    EXPECT_EQ(std::find(fields.begin(), fields.end(), u"G1"), fields.end());
}

// A reader keeps the schema it saw at its last query; a query after a change
// answers the columns the file has now, whichever change it was.
TEST_F(HostFileReadersTest, AQueryAfterASchemaChangeAnswersTheColumnsOfNow)
{
    ASSERT_EQ(run(u"INSERT INTO \"T\" (\"F\") VALUES ('r')"), 0);
    const struct {
        const char16_t* change;
        std::size_t columns;
    } kCases[] = {
        {u"ALTER TABLE \"T\" ADD \"G\" VARCHAR", 2}, {u"ALTER TABLE \"T\" ADD \"H\" VARCHAR", 3},
        {u"ALTER TABLE \"T\" DROP \"G\"", 2},        {u"CREATE INDEX ON \"T\".\"H\"", 2},
        {u"ALTER TABLE \"T\" DROP \"H\"", 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.change, c.change + std::char_traits<char16_t>::length(c.change)));
        HostRows rows;
        ASSERT_EQ(run(u"SELECT * FROM \"T\"", &rows), 0);  // the reader sees the schema before the change
        ASSERT_EQ(run(c.change), 0);
        ASSERT_EQ(run(u"SELECT * FROM \"T\"", &rows), 0);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows.front().size(), c.columns);
        EXPECT_EQ(rows.front().front().text, u"r");
        EXPECT_EQ(fieldsOfT().size(), c.columns);
    }
}

}  // namespace
