// Feeds arbitrary UTF-16 text (little-endian unit pairs) to the calculation
// evaluator over a small fake host: it must answer every input with a value
// or an error, never crash, and an error never comes with a value.
#include "CalcEvaluator.h"
#include "CalcText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace moxhost;

namespace {

// A host with fixed answers: one file F with the table occurrences T and U, two layouts and three
// functions. It keeps no state, so an input that fails will fail again when replayed. Questions
// about another file get nullopt rather than an empty list.
class FuzzContext : public CalcContext {
public:
    std::u16string filePath() override { return u"file:/srv/F.fmp12"; }
    std::u16string fileName() override { return u"F"; }
    std::u16string layoutName() override { return u"L"; }
    std::u16string layoutTableName() override { return u"T"; }
    int64_t recordID() override { return 1; }
    std::optional<std::vector<CalcTableOccurrence>> tableOccurrences(std::u16string_view file) override
    {
        if (!calcFileNameMatches(file, u"F"))
            return std::nullopt;
        return std::vector<CalcTableOccurrence>{{u"T", 1}, {u"U", 2}};
    }
    std::optional<std::vector<CalcLayout>> layouts(std::u16string_view file) override
    {
        if (!calcFileNameMatches(file, u"F"))
            return std::nullopt;
        // Layout L mixes good and broken references: a is a field of T and U::b one of U, but X
        // has no occurrence and T has no field named gone. The second layout shares its name with
        // an occurrence.
        return std::vector<CalcLayout>{{u"L", 1, u"T", {u"a", u"U::b", u"X::c", u"gone"}}, {u"T", 2, u"U", {u"b"}}};
    }
    std::optional<std::vector<CalcField>> fields(std::u16string_view file, std::u16string_view to) override
    {
        if (!calcFileNameMatches(file, u"F"))
            return std::nullopt;
        if (to == u"T")
            return std::vector<CalcField>{{u"a", 1, ValueType::Text}, {u"n", 2, ValueType::Number}};
        if (to == u"U")
            return std::vector<CalcField>{{u"b", 1, ValueType::Date, CalcFieldClass::Calculated, true}};
        return std::nullopt;
    }
    std::optional<CalcFunctionInfo> findFunction(std::u16string_view name) override
    {
        for (CalcFunctionInfo fn :
             {CalcFunctionInfo{u"P_Echo", 1, 2}, CalcFunctionInfo{u"P_Any", 0, -1}, CalcFunctionInfo{u"P_Fail", 0, 0}})
            if (calcNamesEqual(fn.name, name))
                return fn;
        return std::nullopt;
    }
    int32_t callFunction(const CalcFunctionInfo& fn, const std::vector<HostValue>& args, HostValue& result,
                         std::string& errorText) override
    {
        // The failing function gives a nonzero code with a text and leaves result alone, which
        // takes the evaluator through its error path.
        if (fn.name == u"P_Fail") {
            errorText = "refused";
            return 956;
        }
        // Without arguments there is no args[0] to echo, so the answer is the number 0.
        result = args.empty() ? HostValue::makeNumber("0") : args[0];
        return 0;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string calc;
    calc.reserve(size / 2);
    // The low byte comes first: 0x41 0x00 gives the letter A. An odd last byte is dropped, so 5
    // bytes make 2 units, and unpaired surrogates go through as they are.
    for (size_t i = 0; i + 1 < size; i += 2)
        calc += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    FuzzContext context;
    CalcResult r = CalcEvaluator(context).evaluate(calc);
    // Stops when code and text disagree: code 0 with a text, or a nonzero code without one. Code
    // 956 with "refused" compares false to true and passes.
    if ((r.error == 0) == !r.errorText.empty())
        std::abort();
    if (r.error != 0 && r.value.type != ValueType::Empty)
        std::abort();
    return 0;
}
