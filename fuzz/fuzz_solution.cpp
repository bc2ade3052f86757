// Feeds random solution text to the test host's solution loader. Loading
// must end, never crash, and either give a file or fail with the loader's own
// kind of text (the line and its reason, or the loader's fixed openings);
// never both, never neither. A file it gives answers its system table
// FileMaker_Tables in step with its model, whatever the text's own
// statements did to the schema.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "HostFile.h"

using fuzzsupport::fail;
using namespace moxhost;

namespace {

// Enough of the text for a failure report (units above U+007F as "?").
std::string shown(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

bool loaderText(const std::u16string& error)
{
    for (const char16_t* opening : {u"Cannot load the solution text: ", u"Could not create a database for the file"})
        if (error.rfind(opening, 0) == 0)
            return true;
    // "line <n>: <reason>"
    if (error.rfind(u"line ", 0) != 0)
        return false;
    std::size_t i = 5;
    while (i < error.size() && error[i] >= u'0' && error[i] <= u'9')
        ++i;
    return i > 5 && error.compare(i, 2, u": ") == 0 && error.size() > i + 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::u16string error;
    std::unique_ptr<HostFile> file = HostFile::fromSolutionText(text, u"Fuzz", u"/data/Fuzz.fmp12", error);
    if (!file) {
        if (!loaderText(error))
            fail("unexpected loader answer", shown(error));
        return 0;
    }
    if (!error.empty())
        fail("a file beside an error", shown(error));
    file->setMaxResultRows(10000);
    HostRows rows;
    std::u16string sqlError;
    if (file->executeSQL(u"SELECT \"TableName\" FROM \"FileMaker_Tables\"", {}, rows, sqlError) != 0)
        fail("the system table does not answer", shown(sqlError));
    const auto occurrences = file->tableOccurrences();
    if (rows.size() != occurrences.size())
        fail("the system table and the model differ",
             std::to_string(rows.size()) + " rows, " + std::to_string(occurrences.size()) + " occurrences");
    return 0;
}
