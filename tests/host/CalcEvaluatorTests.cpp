// The host's calculation evaluator against a fake context: the forms a
// plug-in sends (exactly as it builds them) and a user types, the design
// functions over a small solution, plug-in function calls and the errors.
#include "CalcEvaluator.h"
#include "CalcText.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

using namespace moxhost;

namespace {

// Decodes by the lead byte and masks the trailing bytes without checking them, so the input must
// be well-formed UTF-8. Each character becomes one char16_t, with no surrogate pairs.
std::u16string u16(std::string_view utf8)
{
    // Test texts hold characters of the first plane only, written as UTF-8.
    std::u16string out;
    // The index moves one byte per pass; the branches below add the trailing bytes they have used,
    // so the next pass starts on a lead byte again.
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // Gives the low six bits of the byte k places after the lead byte. It reads utf8[i + k]
        // without a check of its own, so the length tests in the conditions below must come first.
        auto cont = [&](size_t k) { return static_cast<char16_t>(static_cast<unsigned char>(utf8[i + k]) & 0x3F); };
        // Three-byte form: E2 89 A0 gives (2 << 12) | (9 << 6) | 0x20 = 0x2260. This test has to
        // precede the two-byte one, because a lead byte of 0xE0 or more also satisfies c >= 0xC0.
        if (c >= 0xE0 && i + 2 < utf8.size()) {
            out += static_cast<char16_t>(((c & 0x0F) << 12) | (cont(1) << 6) | cont(2));
            i += 2;
        } else if (c >= 0xC0 && i + 1 < utf8.size()) {
            // Two-byte form: the pilcrow C2 B6 gives (2 << 6) | 0x36 = 0xB6.
            out += static_cast<char16_t>(((c & 0x1F) << 6) | cont(1));
            i += 1;
        } else {
            // ASCII passes through unchanged. A multi-byte lead too close to the end of the text
            // also lands here, so the trailing bytes are not read past the end.
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

// How the plug-in writes a caller's text into a calculation: between double
// quotes, a backslash before every double quote, backslash and pilcrow.
std::u16string pluginTextLiteral(std::u16string_view text)
{
    // The result carries its own quotes and can be pasted straight into a calculation: a"b becomes
    // "a\"b".
    std::u16string out = u"\"";
    for (char16_t c : text) {
        // An unescaped quote would end the literal early, an unescaped backslash could swallow the
        // character after it, and a plain pilcrow would be read as a return instead of a pilcrow.
        if (c == u'"' || c == u'\\' || c == u'\u00B6')
            out += u'\\';
        out += c;
    }
    return out + u"\"";
}

// One file of the fake solution. The layouts hold their field names as plain text, so a layout can
// name a field or an occurrence that does not exist in tos and fieldsByTO.
struct FakeFile {
    std::u16string name;
    std::vector<CalcTableOccurrence> tos;
    // fields() uses the index found in tos here without checking it, so every occurrence added to
    // tos needs an entry at the same place, even an empty one.
    std::vector<std::vector<CalcField>> fieldsByTO;  // parallel to tos
    std::vector<CalcLayout> layouts;
};

// Stands in for the host behind the evaluator: it answers questions about files, layouts, fields
// and the current record from fixed data, runs a few sample plug-in functions and logs every call
// to them. The expected texts in the suites below are tied to this data, so a change here usually
// means changing them too.
class FakeContext : public CalcContext {
public:
    FakeContext()
    {
        FakeFile contacts;
        contacts.name = u"Contacts";
        // "Invoices 2" is an occurrence with its own ID and its own field list. Its list holds
        // Total while the layout of the same name holds Label, so the answer to FieldNames shows
        // which of the two was chosen.
        contacts.tos = {{u"Contacts", 1001}, {u"Invoices", 1002}, {u"Invoices 2", 1003}};
        // Field IDs are unique within an occurrence only: 3 is Born in Contacts and Total in
        // Invoices. That is why a related field on a layout is reported with its occurrence, as in
        // 1002::3.
        contacts.fieldsByTO = {
            {{u"Name", 1, ValueType::Text},
             {u"Age", 2, ValueType::Number},
             {u"Born", 3, ValueType::Date},
             {u"Photo", 4, ValueType::Container},
             {u"Stamp", 5, ValueType::Timestamp},
             {u"Alarm", 6, ValueType::Time}},
            {{u"Total", 3, ValueType::Number},
             {u"Label", 4, ValueType::Text, CalcFieldClass::Calculated},
             {u"Sum", 5, ValueType::Number, CalcFieldClass::Summary},
             {u"Note", 6, ValueType::Text, CalcFieldClass::Normal, true}},
            {{u"Total", 3, ValueType::Number}},
        };
        // "Main" mixes the cases a layout's field list must handle: a bare own field, a related
        // field, an own field qualified in other case, and two names that resolve to nothing. Of
        // its five entries, three come back from FieldNames.
        contacts.layouts = {
            {u"Main", 1, u"Contacts", {u"Name", u"Invoices::Total", u"Gone", u"contacts::Age", u"Nowhere::X"}},
            {u"Detail", 5, u"Contacts", {}},
            {u"List", 9, u"Invoices", {u"Total", u"Contacts::Name"}},
            {u"Invoices 2", 12, u"Invoices", {u"Label"}},  // shares its name with a table occurrence
            {u"Odd \"q\" \\ \u00B6 name", 14, u"Contacts", {u"Age"}},
        };
        files.push_back(contacts);
        // A file that exists but has no occurrences and no layouts. Queries on it return an empty
        // list, whereas an unknown file returns nullopt; the design functions are expected to give
        // empty text for both.
        FakeFile empty;
        empty.name = u"Empty";
        files.push_back(empty);
    }

    std::u16string filePath() override { return u"file:/srv/Databases/Contacts.fmp12"; }
    std::u16string fileName() override { return u"Contacts"; }
    std::u16string layoutName() override { return u"Main"; }
    std::u16string layoutTableName() override { return u"Contacts"; }
    int64_t recordID() override { return 42; }

    // Returns a pointer into files, or null for an unknown name. The pointer holds only as long as
    // files is not changed. The match accepts other case and the .fmp12 extension, so
    // "contacts.FMP12" finds Contacts.
    const FakeFile* find(std::u16string_view name)
    {
        for (const FakeFile& f : files)
            if (calcFileNameMatches(name, f.name))
                return &f;
        return nullptr;
    }
    // nullopt means the file is unknown; an empty list means it is known and has no occurrences.
    std::optional<std::vector<CalcTableOccurrence>> tableOccurrences(std::u16string_view file) override
    {
        if (const FakeFile* f = find(file))
            return f->tos;
        return std::nullopt;
    }
    std::optional<std::vector<CalcLayout>> layouts(std::u16string_view file) override
    {
        if (const FakeFile* f = find(file))
            return f->layouts;
        return std::nullopt;
    }
    // Compares the occurrence name exactly, unlike fieldValue(). The evaluator must therefore
    // first turn the caller's spelling into the listed one: the case with "invoices" gets its
    // field IDs only because "Invoices" arrives here.
    std::optional<std::vector<CalcField>> fields(std::u16string_view file, std::u16string_view to) override
    {
        if (const FakeFile* f = find(file))
            for (size_t i = 0; i < f->tos.size(); ++i)
                if (f->tos[i].name == to)  // the evaluator passes the name as listed
                    return f->fieldsByTO[i];
        return std::nullopt;
    }

    // The host's conversions as far as the tests use them.
    std::optional<HostValue> convert(const HostValue& value, ValueType type) override
    {
        // Each supported conversion is one fixed pair of text and target type. Any other input,
        // such as "no date" as a date, falls through to nullopt, and the calculation then gives an
        // Empty value rather than an error.
        if (value.type == ValueType::Text && type == ValueType::Number && value.text == u"12 apples")
            return HostValue::makeNumber("12");
        if (value.type == ValueType::Text && type == ValueType::Date && value.text == u"3/7/2024") {
            HostValue d;
            d.type = ValueType::Date;
            d.date = {2024, 3, 7};
            return d;
        }
        if (value.type == ValueType::Text && type == ValueType::Time && value.text == u"9:30") {
            HostValue t;
            t.type = ValueType::Time;
            // 9:30 is 9 * 3600 + 30 * 60 = 34200 seconds. The LL keeps the product in 64 bits,
            // since 34,200,000,000 microseconds do not fit in 32.
            t.time.microseconds = 34200LL * 1000000;
            return t;
        }
        return std::nullopt;
    }
    // The current record: Contacts::Age is 41, Contacts::Born 1983-05-01.
    std::optional<HostValue> fieldValue(std::u16string_view to, std::u16string_view field) override
    {
        // Invoices has no current record here, so Invoices::Total fails with "no current record"
        // although the field itself is listed.
        if (!calcNamesEqual(to, u"Contacts"))
            return std::nullopt;
        if (calcNamesEqual(field, u"Age"))
            return HostValue::makeNumber("41");
        if (calcNamesEqual(field, u"Born")) {
            HostValue d;
            d.type = ValueType::Date;
            d.date = {1983, 5, 1};
            return d;
        }
        // Name, Photo, Stamp and Alarm are listed as fields but have no value here. The error case
        // for Contacts::Name depends on this nullopt, so giving Name a value would break it.
        return std::nullopt;
    }

    // Ignores case and returns a copy with the registered spelling. A calculation with mox_echo is
    // therefore logged and dispatched as Mox_Echo, which the exact comparisons in callFunction()
    // need.
    std::optional<CalcFunctionInfo> findFunction(std::u16string_view name) override
    {
        for (const CalcFunctionInfo& fn : functions)
            if (calcNamesEqual(fn.name, name))
                return fn;
        return std::nullopt;
    }
    // Returns 0 on success with the answer in result, or an error code that becomes the error of
    // the whole calculation. errorText is optional detail for the message.
    int32_t callFunction(const CalcFunctionInfo& fn, const std::vector<HostValue>& args, HostValue& result,
                         std::string& errorText) override
    {
        // Logged before the function does anything, so calls that fail or throw are counted too,
        // and a Mox_Eval entry stands ahead of the entries of the functions its inner calculation
        // runs.
        calls.push_back({fn.name, args});
        if (fn.name == u"Mox_Echo") {
            // args[0] is read without a check. That relies on the minimum of one argument in the
            // functions table, which the evaluator enforces before it calls.
            result = args[0];
        } else if (fn.name == u"Mox_Version") {
            result = HostValue::makeText(u"2.1.0");
        } else if (fn.name == u"Mox_Count") {
            result = HostValue::makeNumber(std::to_string(args.size()));
        } else if (fn.name == u"Mox_Today") {
            result.type = ValueType::Date;
            result.date = {2024, 2, 29};
        } else if (fn.name == u"Mox_Fail") {
            // This text and the function's name must both turn up in the evaluator's error text,
            // while the code 956 must come through unchanged.
            errorText = "no such thing";
            return 956;
        } else if (fn.name == u"Mox_Throw") {
            // Leaves the function by an exception instead of a return code; the evaluator has to
            // catch it and report calcerror::Generic.
            throw std::bad_alloc();
        } else if (fn.name == u"Mox_Eval") {
            // A plug-in function that has the host evaluate again, on the same thread.
            CalcResult inner = CalcEvaluator(*this).evaluate(args[0].text);
            // Passes on the code alone; the inner error text is not copied to errorText. The
            // result is left untouched on this path.
            if (inner.error)
                return inner.error;
            result = inner.value;
        }
        return 0;
    }

    // One logged call with the arguments as evaluated, so tests can check the order of calls and
    // the types that arrived.
    struct Call {
        std::u16string name;
        std::vector<HostValue> args;
    };
    std::vector<FakeFile> files;
    // Name, fewest and most arguments. A most of -1 means no upper limit: Mox_Count accepts twelve
    // arguments, while Mox_Echo with three is refused.
    std::vector<CalcFunctionInfo> functions = {
        {u"Mox_Echo", 1, 2}, {u"Mox_Version", 0, 0}, {u"Mox_Count", 0, -1}, {u"Mox_Today", 0, 0},
        {u"Mox_Fail", 0, 0}, {u"Mox_Throw", 0, 0},   {u"Mox_Eval", 1, 1},
    };
    // Grows over all evaluations made on this context and is not cleared between them, so a test
    // that evaluates several times must count the earlier calls too.
    std::vector<Call> calls;
};

// GoogleTest builds a new fixture for each test and each parameter, so every case starts with a
// fresh context and an empty call log.
class CalcTest : public ::testing::Test {
protected:
    // Each call makes a new evaluator on the same context, so within one test the context, with
    // its log, is what carries over.
    CalcResult eval(std::u16string_view calc) { return CalcEvaluator(context).evaluate(calc); }
    FakeContext context;
};

// The expected type is stated besides the text because the text alone cannot tell values apart: 1
// & 2 gives "12" as Text, not the number 12.
struct ValueCase {
    const char* calc;      // UTF-8; \xC2\xB6 is the pilcrow
    const char* expected;  // text form of the answer
    ValueType type;
};

// GoogleTest finds this through the namespace of ValueCase, so it must stay in the same one. A
// failing case then shows its calculation instead of raw bytes.
void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.calc;
}

class CalcValueTest : public CalcTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(CalcValueTest, EvaluatesToTextAndType)
{
    const ValueCase& c = GetParam();
    CalcResult r = eval(u16(c.calc));
    // Stops the case on an error, so the checks below do not add misleading differences against an
    // empty value.
    ASSERT_EQ(r.error, 0) << r.errorText;
    EXPECT_EQ(calcValueAsText(r.value), u16(c.expected));
    EXPECT_EQ(r.value.type, c.type);
}

// Some literals are split after \xB6 because a hex escape takes in every hex digit that follows:
// "\xB6" directly before a b would be read as one longer escape. Numbers come back in normal form
// (007 as 7, .5 as 0.5), and the thirty-digit one must keep every digit, which a double or a
// 64-bit integer could not do.
INSTANTIATE_TEST_SUITE_P(
    Literals, CalcValueTest,
    ::testing::Values(ValueCase{R"("abc")", "abc", ValueType::Text}, ValueCase{R"("")", "", ValueType::Text},
                      ValueCase{R"("a\"b")", "a\"b", ValueType::Text}, ValueCase{R"("a\\b")", "a\\b", ValueType::Text},
                      ValueCase{"\"a\\\xC2\xB6"
                                "b\"",
                                "a\xC2\xB6"
                                "b",
                                ValueType::Text},  // escaped pilcrow stays a pilcrow
                      ValueCase{"\"a\xC2\xB6"
                                "b\"",
                                "a\rb", ValueType::Text},                // plain pilcrow is a return
                      ValueCase{R"("a\nb")", "a\\nb", ValueType::Text},  // other backslashes are kept
                      ValueCase{R"("\\\"")", "\\\"", ValueType::Text},
                      ValueCase{"\"two\nlines\"", "two\nlines", ValueType::Text},
                      ValueCase{"12.50", "12.5", ValueType::Number}, ValueCase{"007", "7", ValueType::Number},
                      ValueCase{".5", "0.5", ValueType::Number}, ValueCase{"3.", "3", ValueType::Number},
                      ValueCase{"123456789012345678901234567890", "123456789012345678901234567890", ValueType::Number},
                      ValueCase{"-3", "-3", ValueType::Number}, ValueCase{"--3", "3", ValueType::Number},
                      ValueCase{"-0", "0", ValueType::Number}, ValueCase{"True & False", "10", ValueType::Text},
                      ValueCase{"\xC2\xB6", "\r", ValueType::Text}));

// Every native type as the host builds it: the carry of months, days and
// hours, durations past a day, and the current record's fields.
INSTANTIATE_TEST_SUITE_P(
    DatesTimesAndFields, CalcValueTest,
    ::testing::Values(
        ValueCase{"Date(3; 7; 2024)", "3/7/2024", ValueType::Date},
        ValueCase{"Date(13; 1; 2024)", "1/1/2025", ValueType::Date},
        ValueCase{"Date(3; 0; 2024)", "2/29/2024", ValueType::Date}, ValueCase{"Date(1; 1; 0)", "", ValueType::Empty},
        ValueCase{"Date(1; 1; 4001)", "", ValueType::Empty},
        ValueCase{"Time(14; 5; 9.25)", "14:05:09.25", ValueType::Time},
        ValueCase{"Time(25; 0; 0)", "25:00:00", ValueType::Time},
        ValueCase{"Time(0; 90; 0)", "1:30:00", ValueType::Time},
        ValueCase{"Timestamp(Date(3; 7; 2024); Time(25; 0; 0))", "3/8/2024 1:00:00", ValueType::Timestamp},
        ValueCase{"Timestamp(Date(3; 7; 2024); Time(-1; 0; 0))", "3/6/2024 23:00:00", ValueType::Timestamp},
        ValueCase{R"(Timestamp("3/7/2024"; "9:30"))", "3/7/2024 9:30:00", ValueType::Timestamp},
        ValueCase{R"(GetAsDate("3/7/2024"))", "3/7/2024", ValueType::Date},
        ValueCase{R"(GetAsTime("9:30"))", "9:30:00", ValueType::Time},
        ValueCase{R"(GetAsNumber("12 apples"))", "12", ValueType::Number},
        ValueCase{R"(GetAsDate("no date"))", "", ValueType::Empty}, ValueCase{"GetAsNumber(7)", "7", ValueType::Number},
        ValueCase{"Contacts::Age", "41", ValueType::Number}, ValueCase{"contacts::Born", "5/1/1983", ValueType::Date},
        ValueCase{"Contacts::Age & \"y\"", "41y", ValueType::Text}));

// Joining gives Text even when both sides are numbers. Blanks, tabs and line ends around values
// are skipped, and a // comment ends at a lone carriage return as well as at the end of the
// calculation: the "b" after \r is still read.
INSTANTIATE_TEST_SUITE_P(Operators, CalcValueTest,
                         ::testing::Values(ValueCase{"\"x\" & \xC2\xB6 & \"y\"", "x\ry", ValueType::Text},
                                           ValueCase{"1 & 2", "12", ValueType::Text},
                                           ValueCase{"(\"a\" & (\"b\")) & -(2)", "ab-2", ValueType::Text},
                                           ValueCase{" \t\r\n\"a\"\r\n", "a", ValueType::Text},
                                           ValueCase{"/* note */ \"a\" & // to the end\r\"b\"", "ab", ValueType::Text},
                                           ValueCase{"\"a\" // a comment at the very end", "a", ValueType::Text}));

// Later variables see earlier ones: with a = "p", b is "pq" and b & a is "pqp". An inner Let hides
// the outer a only until it closes, so Let(a = 2; a) & a gives 2 and then 1. A variable may also
// hide a function name, as TableNames does, and a $ variable that was never set reads as empty
// text.
INSTANTIATE_TEST_SUITE_P(Let, CalcValueTest,
                         ::testing::Values(ValueCase{"Let(x = 1; x & x)", "11", ValueType::Text},
                                           ValueCase{"Let(x = 5; x)", "5", ValueType::Number},
                                           ValueCase{R"(Let([a = "p"; b = a & "q"]; b & a))", "pqp", ValueType::Text},
                                           ValueCase{"Let(a = 1; Let(a = 2; a) & a)", "21", ValueType::Text},
                                           ValueCase{"let(AbC = \"v\"; abc)", "v", ValueType::Text},
                                           ValueCase{"Let(TableNames = \"t\"; TableNames)", "t", ValueType::Text},
                                           ValueCase{"Let($x = 5; $x)", "5", ValueType::Number},
                                           ValueCase{"$unset & \"!\"", "!", ValueType::Text}));

// The function and its parameter are matched without regard to case, and blanks may stand between
// name and parenthesis. RecordID comes back as a Number; the others are Text.
INSTANTIATE_TEST_SUITE_P(Get, CalcValueTest,
                         ::testing::Values(ValueCase{"Get(FilePath)", "file:/srv/Databases/Contacts.fmp12",
                                                     ValueType::Text},
                                           ValueCase{"get ( filename )", "Contacts", ValueType::Text},
                                           ValueCase{"Get(LayoutName)", "Main", ValueType::Text},
                                           ValueCase{"Get(LayoutTableName)", "Contacts", ValueType::Text},
                                           ValueCase{"GET(RECORDID)", "42", ValueType::Number}));

// Lists are joined by \r with none at the end, and the names and IDs of one object come in the
// same order so that they can be paired. For "Main" the IDs are 1, 1002::3 and 2: Name, then Total
// (3) in occurrence 1002, then Age. Unknown files, layouts and fields give empty text without an
// error.
INSTANTIATE_TEST_SUITE_P(
    Design, CalcValueTest,
    ::testing::Values(
        ValueCase{"TableNames(Get(FileName))", "Contacts\rInvoices\rInvoices 2", ValueType::Text},
        ValueCase{R"(TableNames("contacts.FMP12"))", "Contacts\rInvoices\rInvoices 2", ValueType::Text},
        ValueCase{R"(TableNames("Nowhere"))", "", ValueType::Text},
        ValueCase{"TableIDs(Get(FileName))", "1001\r1002\r1003", ValueType::Text},
        ValueCase{"LayoutNames(Get(FileName))", "Main\rDetail\rList\rInvoices 2\rOdd \"q\" \\ \xC2\xB6 name",
                  ValueType::Text},
        ValueCase{"LayoutIDs(Get(FileName))", "1\r5\r9\r12\r14", ValueType::Text},
        ValueCase{R"(LayoutNames("Empty"))", "", ValueType::Text},
        ValueCase{R"(FieldNames(Get(FileName); "Invoices"))", "Total\rLabel\rSum\rNote", ValueType::Text},
        ValueCase{R"(FieldIDs(Get(FileName); "invoices"))", "3\r4\r5\r6", ValueType::Text},
        // a layout: fields as placed, own occurrence bare, related ones qualified, missing ones left out
        ValueCase{R"(FieldNames(Get(FileName); "main"))", "Name\rInvoices::Total\rAge", ValueType::Text},
        ValueCase{R"(FieldIDs(Get(FileName); "Main"))", "1\r1002::3\r2", ValueType::Text},
        ValueCase{R"(FieldNames(Get(FileName); "List"))", "Total\rContacts::Name", ValueType::Text},
        ValueCase{R"(FieldNames(Get(FileName); "Detail"))", "", ValueType::Text},
        // a layout wins over a table occurrence of the same name
        ValueCase{R"(FieldNames(Get(FileName); "Invoices 2"))", "Label", ValueType::Text},
        ValueCase{R"(FieldNames(Get(FileName); "Nothing"))", "", ValueType::Text},
        ValueCase{R"(FieldNames("Nowhere"; "Main"))", "", ValueType::Text},
        ValueCase{R"(FieldType(Get(FileName); "Contacts::Name"))", "Standard Text Unindexed 1", ValueType::Text},
        ValueCase{R"(FieldType(Get(FileName); "Age"))", "Standard Number Unindexed 1", ValueType::Text},
        ValueCase{R"(FieldType(Get(FileName); "contacts::born"))", "Standard Date Unindexed 1", ValueType::Text},
        ValueCase{R"(FieldType(Get(FileName); "Contacts::Alarm"))", "Standard Time Unindexed 1", ValueType::Text},
        ValueCase{R"(FieldType(Get(FileName); "Contacts::Stamp"))", "Standard Timestamp Unindexed 1", ValueType::Text},
        ValueCase{R"(FieldType(Get(FileName); "Contacts::Photo"))", "Standard Container Unindexed 1", ValueType::Text},
        ValueCase{R"(FieldType(Get(FileName); "Invoices::Label"))", "StoredCalc Text Unindexed 1", ValueType::Text},
        ValueCase{R"(FieldType(Get(FileName); "Invoices::Sum"))", "Summary Number Unindexed 1", ValueType::Text},
        ValueCase{R"(FieldType(Get(FileName); "Invoices::Note"))", "Global Text Unindexed 1", ValueType::Text},
        ValueCase{R"(FieldType(Get(FileName); "Invoices::Nope"))", "", ValueType::Text},
        ValueCase{R"(FieldType(Get(FileName); "Nope::Name"))", "", ValueType::Text}));

// A return ends a value rather than starting one, so "a¶b¶" counts 2 and a lone pilcrow counts 1.
// Empty values in the middle count: "a¶¶b" is 3. A \r\n pair is a single break, so "a\r\nb\nc" is
// 3 and not 4.
INSTANTIATE_TEST_SUITE_P(ValueCount, CalcValueTest,
                         ::testing::Values(ValueCase{R"(ValueCount(""))", "0", ValueType::Number},
                                           ValueCase{R"(ValueCount("a"))", "1", ValueType::Number},
                                           ValueCase{"ValueCount(\"a\xC2\xB6"
                                                     "b\xC2\xB6\")",
                                                     "2", ValueType::Number},
                                           ValueCase{"ValueCount(\xC2\xB6)", "1", ValueType::Number},
                                           ValueCase{"ValueCount(\"a\xC2\xB6\xC2\xB6"
                                                     "b\")",
                                                     "3", ValueType::Number},
                                           ValueCase{"ValueCount(\"a\r\nb\nc\")", "3", ValueType::Number},
                                           ValueCase{"ValueCount(12)", "1", ValueType::Number}));

// The calculations the plug-in's SQL layer builds, character for character
// (its <PM> markers already turned into pilcrows), and what it reads back.
INSTANTIATE_TEST_SUITE_P(
    PluginForms, CalcValueTest,
    ::testing::Values(
        ValueCase{"Let(LN=LayoutNames(Get(FileName));ValueCount(LN)&\xC2\xB6&LN&\xC2\xB6&LayoutIDs(Get(FileName)))",
                  "5\rMain\rDetail\rList\rInvoices 2\rOdd \"q\" \\ \xC2\xB6 name\r1\r5\r9\r12\r14", ValueType::Text},
        ValueCase{"Let(LN=LayoutNames(\"Empty\");ValueCount(LN)&\xC2\xB6&LN&\xC2\xB6&LayoutIDs(\"Empty\"))", "0\r\r",
                  ValueType::Text},
        ValueCase{"Let(TN=TableNames(Get(FileName));ValueCount(TN)&\xC2\xB6&TN&\xC2\xB6&TableIDs(Get(FileName)))",
                  "3\rContacts\rInvoices\rInvoices 2\r1001\r1002\r1003", ValueType::Text},
        ValueCase{"Let(FN=FieldNames(Get(FileName);\"Invoices\");ValueCount(FN)&\xC2\xB6&FN&\xC2\xB6&"
                  "FieldIDs(Get(FileName);\"Invoices\"))",
                  "4\rTotal\rLabel\rSum\rNote\r3\r4\r5\r6", ValueType::Text},
        ValueCase{"FieldType(Get(FileName);\"Invoices::Total\")&\xC2\xB6&FieldType(Get(FileName);\"Invoices::Label\")",
                  "Standard Number Unindexed 1\rStoredCalc Text Unindexed 1", ValueType::Text},
        ValueCase{"FieldNames(Get(FileName);\"Main\")", "Name\rInvoices::Total\rAge", ValueType::Text}));

TEST_F(CalcTest, NamesWithQuotesBackslashesAndPilcrowsArriveUnchanged)
{
    // The plug-in's escaping of a layout name and of table names must round-trip.
    const std::u16string layout = u"Odd \"q\" \\ \u00B6 name";
    // This layout holds just Age, so that answer proves the name was matched after unescaping; a
    // damaged name would give empty text with no error.
    CalcResult r = eval(u"FieldNames(Get(FileName);" + pluginTextLiteral(layout) + u")");
    ASSERT_EQ(r.error, 0) << r.errorText;
    EXPECT_EQ(r.value.text, u"Age");

    // Runs of special characters are where escaping goes wrong most easily: a lone backslash, for
    // instance, is sent as two between quotes and must come back as one, without escaping the
    // closing quote.
    for (std::u16string text : {std::u16string(u"\\"), std::u16string(u"\\\""), std::u16string(u"\u00B6\\\u00B6"),
                                std::u16string(u"a\"\"b\\\\")}) {
        r = eval(pluginTextLiteral(text));
        ASSERT_EQ(r.error, 0) << r.errorText;
        EXPECT_EQ(r.value.text, text);
    }
}

// Only a piece of the message is compared, so its wording can change around that piece; the code
// must match exactly.
struct ErrorCase {
    const char* calc;
    int32_t code;
    const char* textPart;  // a piece the error text must hold
};

void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.calc;
}

// Shares CalcTest's context with the value tests but runs a different check, so cases that must
// fail cannot be mixed with cases that must succeed.
class CalcErrorTest : public CalcTest, public ::testing::WithParamInterface<ErrorCase> {};

// Beyond code and text, a failure must leave an Empty value and an empty call log. Only errors
// found before any plug-in function runs belong in these suites; failures inside a function have
// their own test below.
TEST_P(CalcErrorTest, FailsWithHostErrorAndClearText)
{
    const ErrorCase& c = GetParam();
    CalcResult r = eval(u16(c.calc));
    EXPECT_EQ(r.error, c.code) << r.errorText;
    EXPECT_NE(r.errorText.find(c.textPart), std::string::npos) << r.errorText;
    EXPECT_EQ(r.value.type, ValueType::Empty);
    EXPECT_TRUE(context.calls.empty()) << "a failing calculation must not run plug-in functions";
}

// The position in a message counts from 1: in "abc" & + the quoted text takes 1 to 5, the & is at
// 7 and the + at 9. In "abc\" the backslash escapes the last quote, so the text never ends. 12abc
// and 1.2.3 end the number at the first character that does not fit and then miss an operator.
INSTANTIATE_TEST_SUITE_P(
    Syntax, CalcErrorTest,
    ::testing::Values(ErrorCase{"", calcerror::UnexpectedEnd, "Unexpected end"},
                      ErrorCase{"   ", calcerror::UnexpectedEnd, "Unexpected end"},
                      ErrorCase{R"("abc)", calcerror::TextNotTerminated, "quotation mark"},
                      ErrorCase{R"("abc\")", calcerror::TextNotTerminated, "quotation mark"},
                      ErrorCase{"\"a\" /* open", calcerror::CommentNotTerminated, "*/"},
                      ErrorCase{R"(("a")", calcerror::UnbalancedParenthesis, "parenthesis"},
                      ErrorCase{R"("a"))", calcerror::UnbalancedParenthesis, "parenthesis"},
                      ErrorCase{R"(ValueCount("a")", calcerror::UnbalancedParenthesis, "parenthesis"},
                      ErrorCase{R"("a" "b")", calcerror::OperatorExpected, "operator"},
                      ErrorCase{"12abc", calcerror::OperatorExpected, "operator"},
                      ErrorCase{"1.2.3", calcerror::OperatorExpected, "operator"},
                      ErrorCase{R"("a" &)", calcerror::UnexpectedEnd, "Unexpected end"},
                      ErrorCase{R"("a" & & "b")", calcerror::OperandExpected, "expected"},
                      ErrorCase{"1 + 2", calcerror::Generic, "\"+\" is not supported"},
                      ErrorCase{R"("a" = "a")", calcerror::Generic, "\"=\" is not supported"},
                      ErrorCase{"1 - 2", calcerror::Generic, "\"-\" between values is not supported"},
                      ErrorCase{"#", calcerror::Generic, "\"#\" is not supported"},
                      ErrorCase{"ValueCount(1, 2)", calcerror::OperatorExpected, "separated by \";\""},
                      ErrorCase{R"("a"; "b")", calcerror::OperatorExpected, "only separates the parameters"},
                      ErrorCase{"1 \xE2\x89\xA0 2", calcerror::Generic,
                                "is not supported"},  // the sign for "not equal"
                      ErrorCase{R"(-"a")", calcerror::Generic, "minus sign needs a number"},
                      ErrorCase{R"("abc" & +)", calcerror::Generic, "position 9"}));

// An unknown name followed by parentheses is reported as a missing function, and a bare one as a
// missing field. Built-in functions that take parameters need their parenthesis, so TableNames
// alone is refused. Get wants a bare parameter name: a quoted "FileName" counts as invalid.
INSTANTIATE_TEST_SUITE_P(
    Names, CalcErrorTest,
    ::testing::Values(ErrorCase{R"(Upper("a"))", calcerror::FunctionNotFound, "\"Upper\""},
                      ErrorCase{"Foo", calcerror::FieldMissing, "\"Foo\""},
                      ErrorCase{"Contacts::Name", calcerror::FieldMissing, "\"Contacts::Name\""},
                      ErrorCase{"Invoices::Total", calcerror::FieldMissing, "no current record"},
                      ErrorCase{"Date(1; 2)", calcerror::TooFewParameters, "\"Date\""},
                      ErrorCase{"Timestamp(1; 2; 3)", calcerror::TooManyParameters, "\"Timestamp\""},
                      ErrorCase{"TableNames", calcerror::OperandExpected, "\"(\" expected"},
                      ErrorCase{"Let(a = 1; b)", calcerror::FieldMissing, "\"b\""},
                      ErrorCase{"Let(a = 1; a) & a", calcerror::FieldMissing,
                                "\"a\""},  // Let variables end with their Let
                      ErrorCase{"Get(Nonsense)", calcerror::InvalidGetParameter, "\"Nonsense\""},
                      ErrorCase{R"(Get("FileName"))", calcerror::InvalidGetParameter, "invalid Get"},
                      ErrorCase{"Get()", calcerror::InvalidGetParameter, "invalid Get"},
                      ErrorCase{"Get(FileName; 1)", calcerror::TooManyParameters, "Get"},
                      ErrorCase{"Get(FileName", calcerror::UnexpectedEnd, "\")\" expected"}));

// Built-in and plug-in functions share one check and one message form, giving the actual count and
// the limit. A bare Mox_Echo counts as zero arguments. In the last case the first call is valid,
// yet it must not run, because the second one is faulty.
INSTANTIATE_TEST_SUITE_P(
    ArgumentCounts, CalcErrorTest,
    ::testing::Values(ErrorCase{"ValueCount()", calcerror::TooFewParameters, "\"ValueCount\": 0 given, at least 1"},
                      ErrorCase{"ValueCount(1; 2)", calcerror::TooManyParameters, "\"ValueCount\": 2 given, at most 1"},
                      ErrorCase{"FieldNames(Get(FileName))", calcerror::TooFewParameters, "FieldNames"},
                      ErrorCase{"FieldType(1; 2; 3)", calcerror::TooManyParameters, "FieldType"},
                      ErrorCase{"Mox_Echo()", calcerror::TooFewParameters, "\"Mox_Echo\": 0 given, at least 1"},
                      ErrorCase{"Mox_Echo(1; 2; 3)", calcerror::TooManyParameters, "\"Mox_Echo\": 3 given, at most 2"},
                      ErrorCase{"Mox_Echo", calcerror::TooFewParameters, "Mox_Echo"},
                      ErrorCase{"Mox_Version(1)", calcerror::TooManyParameters, "Mox_Version"},
                      ErrorCase{"Mox_Echo(1) & Mox_Echo(1; 2; 3)", calcerror::TooManyParameters, "Mox_Echo"}));

// Variable names ignore case, so a and A in one list clash, and the message quotes the second
// spelling. The parameters of a Let are counted too: one without a result expression is too few, a
// third is too many.
INSTANTIATE_TEST_SUITE_P(LetForms, CalcErrorTest,
                         ::testing::Values(ErrorCase{"Let(a = 1; a; a)", calcerror::TooManyParameters, "Let"},
                                           ErrorCase{"Let([a = 1; A = 2]; a)", calcerror::VariableDefinedTwice,
                                                     "\"A\""},
                                           ErrorCase{"Let(1 = 2; 3)", calcerror::NameMissing, "variable name"},
                                           ErrorCase{"Let(a = 1)", calcerror::TooFewParameters, "Let"},
                                           ErrorCase{"Let(a 1; a)", calcerror::OperandExpected, "\"=\" expected"},
                                           ErrorCase{"Let([a = 1; b = 2) ; a)", calcerror::OperandExpected, "\"]\""},
                                           ErrorCase{"Let", calcerror::OperandExpected, "\"(\" expected"}));

// Syntax is checked in full before anything runs: a plug-in function before
// the faulty place (it might write records) is never called.
INSTANTIATE_TEST_SUITE_P(
    NothingRunsBeforeAnError, CalcErrorTest,
    ::testing::Values(ErrorCase{"Mox_Echo(1) & (", calcerror::UnexpectedEnd, "Unexpected end"},
                      ErrorCase{"Let(x = Mox_Count(1); x & Nope(2))", calcerror::FunctionNotFound, "\"Nope\""},
                      ErrorCase{"Mox_Version & \"open", calcerror::TextNotTerminated, "quotation mark"}));

TEST_F(CalcTest, PluginFunctionsGetEvaluatedArgumentsAndGiveTheirTypedResult)
{
    // Mox_Today stands without parentheses as an argument and "a" & 1 is an expression, so both
    // must be worked out before Mox_Echo gets them. The echo gives back its first argument, so the
    // result must still be a Date and not its text.
    CalcResult r = eval(u"mox_echo(Mox_Today; \"a\" & 1)");
    ASSERT_EQ(r.error, 0) << r.errorText;
    EXPECT_EQ(r.value.type, ValueType::Date);
    EXPECT_EQ(calcValueAsText(r.value), u"2/29/2024");
    ASSERT_EQ(context.calls.size(), 2u);
    EXPECT_EQ(context.calls[0].name, u"Mox_Today");  // arguments run first, left to right
    EXPECT_EQ(context.calls[1].name, u"Mox_Echo");
    // Asserted rather than expected, because the next lines index into args.
    ASSERT_EQ(context.calls[1].args.size(), 2u);
    EXPECT_EQ(context.calls[1].args[0].type, ValueType::Date);
    EXPECT_EQ(context.calls[1].args[1].text, u"a1");

    // Covers calls with and without empty parentheses, an open-ended argument count, and a nested
    // evaluation: Mox_Eval gets the calculation as text and its evaluator joins "Contacts" and
    // "2.1.0" on the same context.
    struct Case {
        std::u16string calc;
        std::u16string expected;
    } cases[] = {
        {u"Mox_Version", u"2.1.0"},
        {u"Mox_Version()", u"2.1.0"},
        {u"Mox_Count", u"0"},
        {u"Mox_Count(1;2;3;4;5;6;7;8;9;10;11;12)", u"12"},
        {u"Mox_Echo(-12.50)", u"-12.5"},
        {u"Mox_Eval(\"Get(FileName) & Mox_Version\")", u"Contacts2.1.0"},
    };
    for (const Case& c : cases) {
        r = eval(c.calc);
        ASSERT_EQ(r.error, 0) << r.errorText;
        EXPECT_EQ(calcValueAsText(r.value), c.expected);
    }
}

TEST_F(CalcTest, FailingOrThrowingFunctionsBecomeErrorsNotExceptions)
{
    // The left side is already a valid text when the function fails; the value must still be
    // Empty, with no partial result.
    CalcResult r = eval(u"\"x\" & Mox_Fail");
    EXPECT_EQ(r.error, 956);
    EXPECT_NE(r.errorText.find("Mox_Fail"), std::string::npos);
    EXPECT_NE(r.errorText.find("no such thing"), std::string::npos);
    EXPECT_EQ(r.value.type, ValueType::Empty);

    // The exception must not reach the test. The wording is left open here: the text just may not
    // be empty.
    r = eval(u"Mox_Throw");
    EXPECT_EQ(r.error, calcerror::Generic);
    EXPECT_FALSE(r.errorText.empty());

    r = eval(u"Mox_Eval(\"Nope(1)\")");  // an inner evaluation's error comes out of the outer one
    // The code travels through the return value of callFunction(), so the caller sees the inner
    // cause and not a general failure.
    EXPECT_EQ(r.error, calcerror::FunctionNotFound);
}

TEST_F(CalcTest, NestingIsBoundedAndLongChainsAreFlat)
{
    // Builds depth copies of open, the core, then depth copies of close: depth 2 with "(", "1" and
    // ")" gives ((1)).
    auto nested = [](int depth, std::u16string_view open, std::u16string_view core, std::u16string_view close) {
        std::u16string s;
        for (int i = 0; i < depth; ++i)
            s += open;
        s += core;
        for (int i = 0; i < depth; ++i)
            s += close;
        return s;
    };
    const int max = CalcEvaluator::kMaxDepth;
    // Exactly kMaxDepth parentheses must still work, while one more must fail in the loop below;
    // together they fix the limit on both sides.
    CalcResult r = eval(nested(max, u"(", u"\"deep\"", u")"));
    ASSERT_EQ(r.error, 0) << r.errorText;
    EXPECT_EQ(r.value.text, u"deep");
    // Nested function calls count toward the same limit. This run also makes max - 1 logged calls,
    // which the count further down relies on.
    r = eval(nested(max - 1, u"Mox_Echo(", u"1", u")"));
    ASSERT_EQ(r.error, 0) << r.errorText;

    // Parentheses, minus signs and Let variables must all count as levels. The 100000 case checks
    // that reading stops at the limit instead of using up the stack. In the Let text only the
    // innermost Let is complete, so the depth message also shows that the limit is hit on the way
    // in, before the missing parts are noticed.
    for (auto calc : {nested(max + 1, u"(", u"1", u")"), nested(max + 1, u"-", u"1", u""),
                      nested(100000, u"(", u"1", u")"), nested(max + 1, u"Let(a=", u"1;a", u")")}) {
        r = eval(calc);
        EXPECT_EQ(r.error, calcerror::Generic) << r.errorText;
        EXPECT_NE(r.errorText.find("nests deeper"), std::string::npos) << r.errorText;
    }
    // These calls all come from the nested Mox_Echo run, one per level, so no argument was
    // evaluated twice; the refused calculations name no plug-in function.
    EXPECT_EQ(context.calls.size(), static_cast<size_t>(max - 1));

    // One "a" joined by 20000 operators to as many more gives 20001 characters. Operators side by
    // side must not count as nesting, or such a chain would fail with the depth error.
    std::u16string chain = u"\"a\"";
    for (int i = 0; i < 20000; ++i)
        chain += u" & \"a\"";
    r = eval(chain);
    ASSERT_EQ(r.error, 0) << r.errorText;
    EXPECT_EQ(r.value.text.size(), 20001u);
}

// Builds the values by hand and needs no context. This reaches forms that the evaluator tests
// above do not produce, such as Boolean and Container.
TEST(CalcValueAsText, FormsOfEachType)
{
    HostValue date;
    date.type = ValueType::Date;
    date.date = {2026, 1, 5};
    HostValue time;
    time.type = ValueType::Time;
    // 25 h 2 min 3.5 s is 90123.5 seconds, or 90,123,500,000 microseconds. Starting with 25LL
    // keeps the whole product in 64 bits. Hours are not wrapped at a day, so the text is
    // 25:02:03.5.
    time.time.microseconds = (25LL * 3600 + 2 * 60 + 3) * 1000000 + 500000;
    // Copied to keep the Time type; only the duration is replaced. Minus 61 seconds becomes
    // -0:01:01: one sign in front, then the parts of the absolute value.
    HostValue negative = time;
    negative.time.microseconds = -61 * 1000000LL;
    // A timestamp uses date and time together, here the last second of a day: 23:59:59 is 86399
    // seconds.
    HostValue stamp;
    stamp.type = ValueType::Timestamp;
    stamp.date = {1999, 12, 31};
    stamp.time.microseconds = (23LL * 3600 + 59 * 60 + 59) * 1000000;
    HostValue boolean;
    boolean.type = ValueType::Boolean;
    boolean.boolean = true;
    HostValue container;
    container.type = ValueType::Container;
    // The text of a container is its name, not its bytes. The name is UTF-8, so C3 A9 must come
    // out as the single character U+00E9.
    container.container.name = "photo \xC3\xA9.png";
    container.container.bytes = {1, 2, 3};

    struct Case {
        HostValue value;
        std::u16string expected;
    } cases[] = {
        {HostValue(), u""},
        {HostValue::makeText(u"t"), u"t"},
        {HostValue::makeNumber("-0.25"), u"-0.25"},
        {date, u"1/5/2026"},
        {time, u"25:02:03.5"},
        {negative, u"-0:01:01"},
        {stamp, u"12/31/1999 23:59:59"},
        {boolean, u"1"},
        {container, u"photo \u00E9.png"},
    };
    // The expected text is converted to UTF-8 for the message, so a failure names its case in
    // readable form.
    for (const Case& c : cases)
        EXPECT_EQ(calcValueAsText(c.value), c.expected) << utf8FromUtf16(c.expected);
}

TEST(CalcFileNameMatches, CaseAndExtension)
{
    // The .fmp12 extension is dropped from either side and in any case, but .fp7 is treated as
    // part of the name. An empty name matches nothing, even when both sides are empty once the
    // extension is gone. Case is ignored for ASCII letters, so É and é stay different.
    struct Case {
        std::u16string given, file;
        bool match;
    } cases[] = {
        {u"Contacts", u"Contacts", true},
        {u"CONTACTS", u"Contacts", true},
        {u"Contacts.fmp12", u"Contacts", true},
        {u"contacts.FMP12", u"Contacts", true},
        {u"Contacts", u"Contacts.fmp12", true},
        {u"Contacts.fp7", u"Contacts", false},
        {u"Contact", u"Contacts", false},
        {u"", u"Contacts", false},
        {u".fmp12", u"", false},
        {u"\u00C9t\u00E9", u"\u00E9t\u00E9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(calcFileNameMatches(c.given, c.file), c.match) << utf8FromUtf16(c.given);
}

}  // namespace
