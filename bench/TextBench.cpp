// UTF-8 conversions against ICU on the same 1 MiB texts, and StrCat against
// repeated appends. Mixed text stays inside the Basic Multilingual Plane: the
// encoder writes supplementary characters as two 3-byte sequences, ICU does not.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include <unicode/ustring.h>

#include "text/StrCat.h"
#include "text/ucstring.h"

namespace {

constexpr std::size_t kTextBytes = 1 << 20;

// Deterministic text of about kTextBytes UTF-8 bytes.
ucstring makeText(bool mixed)
{
    static const unsigned latin[] = {0xE9, 0xE8, 0xFC, 0xDF, 0xF1, 0xE5, 0xF8, 0xE7};
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    ucstring text;
    std::size_t bytes = 0;
    while (bytes < kTextBytes) {
        const unsigned pick = next();
        unsigned unit;
        if (!mixed || pick % 4 == 0) {
            unit = (pick % 40 == 0) ? '\n' : 0x20 + pick % 95;
        } else if (pick % 4 == 1) {
            unit = latin[pick % 8];
        } else if (pick % 4 == 2) {
            unit = 0x3B1 + pick % 25;  // Greek small letters
        } else {
            unit = 0x4E00 + pick % 0x5000;  // CJK unified ideographs
        }
        text.push_back(static_cast<unichar>(unit));
        bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
    }
    return text;
}

const ucstring& textFor(bool mixed)
{
    static const ucstring ascii = makeText(false);
    static const ucstring mixedText = makeText(true);
    return mixed ? mixedText : ascii;
}

const std::string& utf8For(bool mixed)
{
    static const std::string ascii = ucstringToUTF8String(textFor(false));
    static const std::string mixedText = ucstringToUTF8String(textFor(true));
    return mixed ? mixedText : ascii;
}

void fromUTF8Ours(benchmark::State& state, bool mixed)
{
    const std::string& source = utf8For(mixed);
    for (auto _ : state) {
        ucstring result = ucstringFromUTF8String(source, false);
        benchmark::DoNotOptimize(result.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}

void fromUTF8Icu(benchmark::State& state, bool mixed)
{
    const std::string& source = utf8For(mixed);
    for (auto _ : state) {
        // Same work as ours: a fresh result of one unit per byte, then the conversion.
        std::unique_ptr<UChar[]> result(new UChar[source.size()]);
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8(result.get(), static_cast<int32_t>(source.size()), &length, source.data(),
                      static_cast<int32_t>(source.size()), &status);
        benchmark::DoNotOptimize(result.get());
        if (U_FAILURE(status))
            state.SkipWithError("u_strFromUTF8 failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}

void toUTF8Ours(benchmark::State& state, bool mixed)
{
    const ucstring& source = textFor(mixed);
    for (auto _ : state) {
        std::string result = ucstringToUTF8String(source);
        benchmark::DoNotOptimize(result.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(utf8For(mixed).size()));
}

void toUTF8Icu(benchmark::State& state, bool mixed)
{
    const ucstring& source = textFor(mixed);
    const std::size_t capacity = source.size() * 3;
    for (auto _ : state) {
        std::unique_ptr<char[]> result(new char[capacity]);
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strToUTF8(result.get(), static_cast<int32_t>(capacity), &length,
                    reinterpret_cast<const UChar*>(source.data()), static_cast<int32_t>(source.size()), &status);
        benchmark::DoNotOptimize(result.get());
        if (U_FAILURE(status))
            state.SkipWithError("u_strToUTF8 failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(utf8For(mixed).size()));
}

BENCHMARK_CAPTURE(fromUTF8Ours, ascii, false)->Name("ucstringFromUTF8String/ascii/ours");
BENCHMARK_CAPTURE(fromUTF8Icu, ascii, false)->Name("ucstringFromUTF8String/ascii/icu");
BENCHMARK_CAPTURE(fromUTF8Ours, mixed, true)->Name("ucstringFromUTF8String/mixed/ours");
BENCHMARK_CAPTURE(fromUTF8Icu, mixed, true)->Name("ucstringFromUTF8String/mixed/icu");
BENCHMARK_CAPTURE(toUTF8Ours, ascii, false)->Name("ucstringToUTF8String/ascii/ours");
BENCHMARK_CAPTURE(toUTF8Icu, ascii, false)->Name("ucstringToUTF8String/ascii/icu");
BENCHMARK_CAPTURE(toUTF8Ours, mixed, true)->Name("ucstringToUTF8String/mixed/ours");
BENCHMARK_CAPTURE(toUTF8Icu, mixed, true)->Name("ucstringToUTF8String/mixed/icu");

// A typical error text: function name, reason, table and field names.
struct MessagePieces {
    ucstring prefix = ucstringFromUTF8CStr("ERROR: ");
    ucstring function = ucstringFromUTF8CStr("MoxSorvane_ExecuteSQL");
    ucstring separator = ucstringFromUTF8CStr(": ");
    ucstring reason = ucstringFromUTF8CStr("Could not find the field named ");
    ucstring field = ucstringFromUTF8CStr("InvoiceLineItems::ExtendedPriceWithTax");
    ucstring middle = ucstringFromUTF8CStr(" in the table occurrence ");
    ucstring table = ucstringFromUTF8CStr("InvoiceLineItems_Current");
};

void strCatOurs(benchmark::State& state)
{
    const MessagePieces p;
    for (auto _ : state) {
        ucstring result = StrCatSeed() + p.prefix + p.function + p.separator + p.reason + unichar('"') + p.field +
                          unichar('"') + p.middle + unichar('"') + p.table + unichar('"') + unichar('.');
        benchmark::DoNotOptimize(result.data());
    }
}

void strCatAppend(benchmark::State& state)
{
    const MessagePieces p;
    for (auto _ : state) {
        ucstring result;
        result += p.prefix;
        result += p.function;
        result += p.separator;
        result += p.reason;
        result += unichar('"');
        result += p.field;
        result += unichar('"');
        result += p.middle;
        result += unichar('"');
        result += p.table;
        result += unichar('"');
        result += unichar('.');
        benchmark::DoNotOptimize(result.data());
    }
}

BENCHMARK(strCatOurs)->Name("StrCat/message/ours");
BENCHMARK(strCatAppend)->Name("StrCat/message/append");

}  // namespace
