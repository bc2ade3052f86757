// The word-at-a-time converters against a plain decoder and encoder that take
// one byte or unit at a time, on many texts of every length near the word and
// block sizes: stray continuation bytes (which need more units than the first
// sizing allows), sequences cut by the end, overlong and four-byte forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/ucstring.h"

namespace {

bool continues(unsigned char b)
{
    return b >= 0x80 && b <= 0xBF;
}

ucstring decodeOneByOne(const std::string& text, bool lazy)
{
    ucstring out;
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned lead = b[i];
        const std::size_t left = n - i - 1;
        if (lead < 0x80) {
            out.push_back(static_cast<unichar>(lead));
            i += 1;
        } else if (lead >= 0xC2 && lead <= 0xDF && left >= 1 && continues(b[i + 1])) {
            out.push_back(static_cast<unichar>(((lead & 0x1F) << 6) | (b[i + 1] & 0x3F)));
            i += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF && left >= 2 && continues(b[i + 1]) && continues(b[i + 2]) &&
                   (lead != 0xE0 || b[i + 1] >= 0xA0)) {
            out.push_back(static_cast<unichar>(((lead & 0x0F) << 12) | ((b[i + 1] & 0x3F) << 6) | (b[i + 2] & 0x3F)));
            i += 3;
        } else {
            out.push_back(static_cast<unichar>(lazy ? lead : 0x3F));
            i += 1;
        }
    }
    return out;
}

std::string encodeOneByOne(const ucstring& text)
{
    std::string out;
    for (unichar unit : text) {
        const unsigned u = static_cast<std::uint16_t>(unit);
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

struct Random {
    std::uint32_t seed;
    unsigned next(unsigned below) { return (seed = seed * 1103515245u + 12345u) / 65536u % below; }
};

// Bytes drawn mostly from runs of ASCII and whole sequences, with stray and
// broken bytes among them.
std::string randomBytes(Random& r, std::size_t length)
{
    static const unsigned char odd[] = {0x80, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xFF, 0x00};
    std::string out;
    while (out.size() < length) {
        switch (r.next(6)) {
        case 0: out.push_back(static_cast<char>(odd[r.next(sizeof odd)])); break;
        case 1: out += "\xC3\xA9"; break;
        case 2: out += "\xE4\xB8\xAD"; break;
        case 3: out += "\xE0\xA0\x80"; break;
        default:
            for (unsigned k = r.next(20); k > 0; --k)
                out.push_back(static_cast<char>(0x20 + r.next(95)));
        }
    }
    out.resize(length);
    return out;
}

ucstring randomUnits(Random& r, std::size_t length)
{
    static const unichar odd[] = {0x7F, 0x80, 0x7FF, 0x800, 0xD800, 0xDFFF, 0xFFFF, 0x00, 0xE9, 0x4E2D};
    ucstring out;
    while (out.size() < length) {
        if (r.next(3) == 0)
            out.push_back(odd[r.next(sizeof odd / sizeof odd[0])]);
        else
            for (unsigned k = r.next(20); k > 0; --k)
                out.push_back(static_cast<unichar>(0x20 + r.next(95)));
    }
    out.resize(length);
    return out;
}

TEST(UcstringBulkConversion, DecodesAsOneByteAtATime)
{
    Random r{7};
    for (std::size_t length = 0; length < 200; ++length)
        for (int round = 0; round < 20; ++round) {
            const std::string text = randomBytes(r, length);
            for (bool lazy : {false, true})
                ASSERT_EQ(ucstringFromUTF8String(text, lazy), decodeOneByOne(text, lazy))
                    << "length " << length << " round " << round << " lazy " << lazy;
        }
}

TEST(UcstringBulkConversion, StrayContinuationBytesEachBecomeAUnit)
{
    // Nothing but continuation bytes: one unit each, though the first sizing
    // counts none.
    const std::string text(1000, '\x80');
    EXPECT_EQ(ucstringFromUTF8String(text, false), ucstring(1000, unichar('?')));
    EXPECT_EQ(ucstringFromUTF8String(text, true), ucstring(1000, unichar(0x80)));
    // A four-byte form: four units.
    EXPECT_EQ(ucstringFromUTF8String(std::string("a\xF0\x9F\x98\x80z"), false), ucstringFromUTF8CStr("a????z"));
}

TEST(UcstringBulkConversion, EncodesAsOneUnitAtATimeAndAppends)
{
    Random r{11};
    for (std::size_t length = 0; length < 200; ++length)
        for (int round = 0; round < 10; ++round) {
            const ucstring text = randomUnits(r, length);
            ASSERT_EQ(ucstringToUTF8String(text), encodeOneByOne(text)) << "length " << length;
            std::string appended = "head";
            ucstringToUTF8String(text, &appended);
            ASSERT_EQ(appended, "head" + encodeOneByOne(text)) << "length " << length;
        }
}

// Runs of three-byte sequences with the forms that must leave a run among
// them: overlong E0 forms, cut and broken sequences, surrogates (which pass),
// ASCII and two-byte letters.
TEST(UcstringBulkConversion, DecodesRunsOfIdeographsAsOneByteAtATime)
{
    static const char* const pieces[] = {
        "\xE4\xB8\xAD", "\xE4\xB8\xAD", "\xE4\xB8\xAD", "\xEF\xBF\xBF", "\xE1\x80\x80", "\xE0\xA0\x80", "\xE0\x80\x80",
        "\xE0\x9F\xBF", "\xED\xA0\x80", "\xE4\xB8",     "\xE4\x41\x80", "\xE4\xB8\xC0", "\xC3\xA9",     "a"};
    Random r{3};
    for (std::size_t count = 0; count < 40; ++count)
        for (int round = 0; round < 20; ++round) {
            std::string text;
            for (std::size_t k = 0; k < count; ++k)
                text += pieces[r.next(sizeof pieces / sizeof pieces[0])];
            for (bool lazy : {false, true})
                ASSERT_EQ(ucstringFromUTF8String(text, lazy), decodeOneByOne(text, lazy))
                    << "count " << count << " round " << round << " lazy " << lazy;
        }
}

// Texts drawn from one set of units each, so that whole blocks hold only
// ASCII, only one- and two-byte units, only one- and three-byte units, or all
// lengths, with the boundaries of each length among them.
TEST(UcstringBulkConversion, EncodesBlocksOfEveryMixOfLengths)
{
    struct Mix {
        const char* name;
        std::vector<unichar> units;
    };
    const Mix mixes[] = {
        {"ascii", {0x00, 0x20, 0x41, 0x7F}}, {"one and two", {0x41, 0x7F, 0x80, 0xE9, 0x7FF}},
        {"two", {0x80, 0x3B1, 0x7FF}},       {"one and three", {0x0A, 0x7F, 0x800, 0x4E2D, 0xD800, 0xDFFF, 0xFFFF}},
        {"three", {0x800, 0x4E2D, 0xFFFF}},  {"every length", {0x00, 0x7F, 0x80, 0x7FF, 0x800, 0xDBFF, 0xFFFF}},
    };
    Random r{5};
    for (const Mix& mix : mixes)
        for (std::size_t length = 0; length < 80; ++length)
            for (int round = 0; round < 5; ++round) {
                ucstring text;
                while (text.size() < length)
                    text.push_back(mix.units[r.next(static_cast<unsigned>(mix.units.size()))]);
                ASSERT_EQ(ucstringToUTF8String(text), encodeOneByOne(text)) << mix.name << " length " << length;
            }
}

}  // namespace
