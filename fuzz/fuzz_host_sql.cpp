// Feeds arbitrary UTF-16 text (little-endian unit pairs) to the host's SQL
// dialect translator over a small fake schema: every input must end in a
// translation or an error text, never a crash, and translating is repeatable.
#include "HostFile.h"
#include "SqlDialect.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace moxhost;
using namespace moxhost::model;

namespace {

class FuzzSchema : public DialectSchema {
public:
    std::optional<std::u16string> baseTableOf(std::u16string_view occ) const override
    {
        if (hostNamesEqual(occ, u"T") || hostNamesEqual(occ, u"Other T"))
            return std::u16string(u"T");
        return std::nullopt;
    }
    bool isTextField(std::u16string_view base, std::u16string_view field) const override
    {
        return hostNamesEqual(base, u"T") && hostNamesEqual(field, u"Name");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string sql;
    for (size_t i = 0; i + 1 < size; i += 2)
        sql += char16_t(data[i] | (data[i + 1] << 8));
    FuzzSchema schema;
    TranslatedStatement first, second;
    std::u16string error1, error2;
    const bool ok1 = translateSql(sql, schema, first, error1);
    const bool ok2 = translateSql(sql, schema, second, error2);
    if (ok1 != ok2 || first.sqlite != second.sqlite || error1 != error2)
        std::abort();
    if (ok1 ? first.sqlite.empty() : error1.empty())
        std::abort();
    return 0;
}
