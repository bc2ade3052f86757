// UTF-8 conversions against ICU on the same 1 MiB texts, and StrCat against
// repeated appends. The ratio to "icu" is the one judged: ICU into an owned
// string as ours makes one; "icu buffer" is ICU into a bare buffer. The texts stay
// inside the Basic Multilingual Plane: the encoder writes supplementary
// characters as two 3-byte sequences, ICU does not.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include <unicode/ustring.h>

#include "text/StrCat.h"
#include "text/ucstring.h"

namespace {

// Minimum length in UTF-8 bytes. makeText stops once it is reached, so a text is at most two bytes
// longer.
constexpr std::size_t kTextBytes = 1 << 20;

// The kinds of text measured: plain ASCII; Latin-1-heavy (mostly ASCII with
// one accented letter in four); CJK ideographs with a few ASCII separators;
// and a mix of ASCII, Latin-1, Greek and CJK in equal parts.
enum class TextKind { Ascii, Latin1, Cjk, Mixed };

// Deterministic text of about kTextBytes UTF-8 bytes.
ucstring makeText(TextKind kind)
{
    // Each of these letters takes two bytes in UTF-8.
    static const unsigned latin[] = {0xE9, 0xE8, 0xFC, 0xDF, 0xF1, 0xE5, 0xF8, 0xE7};
    // A fixed seed gives the same texts in every run, so results can be compared between runs.
    std::uint32_t seed = 12345;
    // Linear congruential generator on 32-bit unsigned arithmetic, which wraps by definition. The
    // comma first updates the state, then returns bits 16 to 30, a value from 0 to 32767. The
    // first pick is 21468.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    // One pick in forty becomes a line feed, the others a printable character from 0x20 to 0x7E.
    // The first pick, 21468, leaves 93 modulo 95 and gives 0x7D, a closing brace.
    auto ascii = [](unsigned pick) { return (pick % 40 == 0) ? unsigned('\n') : 0x20 + pick % 95; };
    ucstring text;
    std::size_t bytes = 0;
    while (bytes < kTextBytes) {
        const unsigned pick = next();
        unsigned unit = 0;
        switch (kind) {
        case TextKind::Ascii: unit = ascii(pick); break;
        case TextKind::Latin1: unit = pick % 4 == 0 ? latin[pick % 8] : ascii(pick); break;
        // Ideographs run from 0x4E00 to 0x9DFF, well below the surrogates at 0xD800, so each unit
        // is a whole character.
        case TextKind::Cjk: unit = pick % 16 == 0 ? ascii(pick) : 0x4E00 + pick % 0x5000; break;
        case TextKind::Mixed:
            // The remainder modulo 4 chooses the script. The Greek range ends at 0x3B1 + 24 =
            // 0x3C9, so those letters take two bytes, like the Latin-1 ones.
            unit = pick % 4 == 0   ? ascii(pick)
                   : pick % 4 == 1 ? latin[pick % 8]
                   : pick % 4 == 2 ? 0x3B1 + pick % 25        // Greek small letters
                                   : 0x4E00 + pick % 0x5000;  // CJK unified ideographs
            break;
        }
        text.push_back(static_cast<unichar>(unit));
        // Counts the UTF-8 length of the unit: 1 byte below 0x80, 2 below 0x800, otherwise 3. No
        // four-byte case is needed, because no unit here is a surrogate.
        bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
    }
    return text;
}

// All four texts are made on the first call and live until the program ends, so callers may hold
// the reference. The array is indexed by the enum's value: its order must follow TextKind.
const ucstring& textFor(TextKind kind)
{
    static const ucstring texts[] = {makeText(TextKind::Ascii), makeText(TextKind::Latin1), makeText(TextKind::Cjk),
                                     makeText(TextKind::Mixed)};
    return texts[static_cast<int>(kind)];
}

// The same texts encoded by the project's own encoder; they are the input for both decoders. The
// order must follow TextKind here too.
const std::string& utf8For(TextKind kind)
{
    static const std::string texts[] = {
        ucstringToUTF8String(textFor(TextKind::Ascii)), ucstringToUTF8String(textFor(TextKind::Latin1)),
        ucstringToUTF8String(textFor(TextKind::Cjk)), ucstringToUTF8String(textFor(TextKind::Mixed))};
    return texts[static_cast<int>(kind)];
}

// The source is fetched before the loop, so generating and encoding it is not timed. Each
// iteration includes allocating and freeing the result.
void fromUTF8Ours(benchmark::State& state, TextKind kind)
{
    const std::string& source = utf8For(kind);
    for (auto _ : state) {
        ucstring result = ucstringFromUTF8String(source, false);
        benchmark::DoNotOptimize(result.data());
    }
    // Both directions count the UTF-8 side, so their throughput figures can be set against each
    // other.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}

// ICU into an owned string, as a caller of it makes one: the string sized for
// the worst case (one unit per byte), the conversion, the string cut to it.
void fromUTF8Icu(benchmark::State& state, TextKind kind)
{
    const std::string& source = utf8For(kind);
    for (auto _ : state) {
        ucstring result;
        // resize also clears the new units, and that cost belongs to this measurement. n bytes of
        // UTF-8 never decode to more than n UTF-16 units.
        result.resize(source.size());
        int32_t length = 0;
        // Reset for each call, because ICU functions return at once when they are given a status
        // that already holds a failure.
        UErrorCode status = U_ZERO_ERROR;
        // The cast needs unichar to have the size and layout of UChar. ASCII text fills the buffer
        // exactly and leaves no room for a terminator; ICU then sets a warning, which U_FAILURE
        // does not count as a failure.
        u_strFromUTF8(reinterpret_cast<UChar*>(result.data()), static_cast<int32_t>(result.size()), &length,
                      source.data(), static_cast<int32_t>(source.size()), &status);
        // Cuts the string to the units written. For ASCII the length stays the same; for CJK text
        // it drops to somewhat over a third.
        result.resize(static_cast<std::size_t>(length));
        benchmark::DoNotOptimize(result.data());
        if (U_FAILURE(status))
            state.SkipWithError("u_strFromUTF8 failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}

// ICU alone, into a buffer of the worst case's size that nobody clears and
// no string owns: the conversion's own speed, shown beside.
void fromUTF8IcuBuffer(benchmark::State& state, TextKind kind)
{
    const std::string& source = utf8For(kind);
    for (auto _ : state) {
        // Plain new[] leaves the units uninitialised, whereas std::make_unique<UChar[]> would
        // clear them and add that cost to the timing.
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

// The counterpart of fromUTF8Ours: the source is UTF-16 and the UTF-8 string is made anew in each
// iteration.
void toUTF8Ours(benchmark::State& state, TextKind kind)
{
    const ucstring& source = textFor(kind);
    for (auto _ : state) {
        std::string result = ucstringToUTF8String(source);
        benchmark::DoNotOptimize(result.data());
    }
    // The source's size is in units, so the byte count comes from the encoded text. If this call
    // is the first to build those texts, that happens after the loop and is not timed.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(utf8For(kind).size()));
}

void toUTF8Icu(benchmark::State& state, TextKind kind)
{
    const ucstring& source = textFor(kind);
    for (auto _ : state) {
        std::string result;
        // Three bytes per unit is the worst case: a unit outside the surrogates needs at most
        // three, and a surrogate pair needs four for two units. For the ASCII text this clears 3
        // MiB, of which 1 MiB remains after the cut.
        result.resize(source.size() * 3);
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strToUTF8(result.data(), static_cast<int32_t>(result.size()), &length,
                    reinterpret_cast<const UChar*>(source.data()), static_cast<int32_t>(source.size()), &status);
        // The length ICU reports is in bytes and excludes any terminator.
        result.resize(static_cast<std::size_t>(length));
        benchmark::DoNotOptimize(result.data());
        if (U_FAILURE(status))
            state.SkipWithError("u_strToUTF8 failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(utf8For(kind).size()));
}

void toUTF8IcuBuffer(benchmark::State& state, TextKind kind)
{
    const ucstring& source = textFor(kind);
    // Same worst case as in toUTF8Icu, computed once outside the loop.
    const std::size_t capacity = source.size() * 3;
    for (auto _ : state) {
        // Left uninitialised as in fromUTF8IcuBuffer, so no clearing is timed.
        std::unique_ptr<char[]> result(new char[capacity]);
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strToUTF8(result.get(), static_cast<int32_t>(capacity), &length,
                    reinterpret_cast<const UChar*>(source.data()), static_cast<int32_t>(source.size()), &status);
        benchmark::DoNotOptimize(result.get());
        if (U_FAILURE(status))
            state.SkipWithError("u_strToUTF8 failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(utf8For(kind).size()));
}

// The second macro argument only forms an identifier; Name replaces the displayed name. Cases
// sharing the part before the last slash belong together, and the last part tells which
// implementation ran.
BENCHMARK_CAPTURE(fromUTF8Ours, ascii, TextKind::Ascii)->Name("ucstringFromUTF8String/ascii/ours");
BENCHMARK_CAPTURE(fromUTF8Icu, ascii, TextKind::Ascii)->Name("ucstringFromUTF8String/ascii/icu");
BENCHMARK_CAPTURE(fromUTF8IcuBuffer, ascii, TextKind::Ascii)->Name("ucstringFromUTF8String/ascii/icu buffer");
BENCHMARK_CAPTURE(fromUTF8Ours, latin1, TextKind::Latin1)->Name("ucstringFromUTF8String/latin1/ours");
BENCHMARK_CAPTURE(fromUTF8Icu, latin1, TextKind::Latin1)->Name("ucstringFromUTF8String/latin1/icu");
BENCHMARK_CAPTURE(fromUTF8IcuBuffer, latin1, TextKind::Latin1)->Name("ucstringFromUTF8String/latin1/icu buffer");
BENCHMARK_CAPTURE(fromUTF8Ours, cjk, TextKind::Cjk)->Name("ucstringFromUTF8String/cjk/ours");
BENCHMARK_CAPTURE(fromUTF8Icu, cjk, TextKind::Cjk)->Name("ucstringFromUTF8String/cjk/icu");
BENCHMARK_CAPTURE(fromUTF8IcuBuffer, cjk, TextKind::Cjk)->Name("ucstringFromUTF8String/cjk/icu buffer");
BENCHMARK_CAPTURE(fromUTF8Ours, mixed, TextKind::Mixed)->Name("ucstringFromUTF8String/mixed/ours");
BENCHMARK_CAPTURE(fromUTF8Icu, mixed, TextKind::Mixed)->Name("ucstringFromUTF8String/mixed/icu");
BENCHMARK_CAPTURE(fromUTF8IcuBuffer, mixed, TextKind::Mixed)->Name("ucstringFromUTF8String/mixed/icu buffer");
// The encoding direction, with the same four kinds and three variants.
BENCHMARK_CAPTURE(toUTF8Ours, ascii, TextKind::Ascii)->Name("ucstringToUTF8String/ascii/ours");
BENCHMARK_CAPTURE(toUTF8Icu, ascii, TextKind::Ascii)->Name("ucstringToUTF8String/ascii/icu");
BENCHMARK_CAPTURE(toUTF8IcuBuffer, ascii, TextKind::Ascii)->Name("ucstringToUTF8String/ascii/icu buffer");
BENCHMARK_CAPTURE(toUTF8Ours, latin1, TextKind::Latin1)->Name("ucstringToUTF8String/latin1/ours");
BENCHMARK_CAPTURE(toUTF8Icu, latin1, TextKind::Latin1)->Name("ucstringToUTF8String/latin1/icu");
BENCHMARK_CAPTURE(toUTF8IcuBuffer, latin1, TextKind::Latin1)->Name("ucstringToUTF8String/latin1/icu buffer");
BENCHMARK_CAPTURE(toUTF8Ours, cjk, TextKind::Cjk)->Name("ucstringToUTF8String/cjk/ours");
BENCHMARK_CAPTURE(toUTF8Icu, cjk, TextKind::Cjk)->Name("ucstringToUTF8String/cjk/icu");
BENCHMARK_CAPTURE(toUTF8IcuBuffer, cjk, TextKind::Cjk)->Name("ucstringToUTF8String/cjk/icu buffer");
BENCHMARK_CAPTURE(toUTF8Ours, mixed, TextKind::Mixed)->Name("ucstringToUTF8String/mixed/ours");
BENCHMARK_CAPTURE(toUTF8Icu, mixed, TextKind::Mixed)->Name("ucstringToUTF8String/mixed/icu");
BENCHMARK_CAPTURE(toUTF8IcuBuffer, mixed, TextKind::Mixed)->Name("ucstringToUTF8String/mixed/icu buffer");

// A typical error text: function name, reason, table and field names.
struct MessagePieces {
    // The pieces are converted once, when the object is made, so the loops measure only the
    // joining. Together they hold 148 units; four quotation marks and the full stop bring the
    // message to 153.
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
        // Addition groups from the left, so the seed takes part in the first + and each later +
        // receives the previous result. Without it the chain would begin with an ordinary addition
        // of two ucstrings.
        ucstring result = StrCatSeed() + p.prefix + p.function + p.separator + p.reason + unichar('"') + p.field +
                          unichar('"') + p.middle + unichar('"') + p.table + unichar('"') + unichar('.');
        benchmark::DoNotOptimize(result.data());
    }
}

void strCatAppend(benchmark::State& state)
{
    const MessagePieces p;
    for (auto _ : state) {
        // Starts empty and reserves nothing, so any regrowth during the twelve appends is part of
        // what is timed. The pieces and their order must stay the same as in strCatOurs for the
        // comparison to hold.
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

// Both cases build the same message, so their times compare directly.
BENCHMARK(strCatOurs)->Name("StrCat/message/ours");
BENCHMARK(strCatAppend)->Name("StrCat/message/append");

}  // namespace
