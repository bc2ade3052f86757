// The host's value types as a plug-in sees them through fmx/.
#include "HostTestSupport.h"

#include <cstring>

using hosttest::assign;
using hosttest::textOf;

TEST(HostText, HoldsExactlyTheUnitsGivenAndCopiesSlices)
{
    fmx::TextAutoPtr t;
    // The length is given because the literal holds a NUL, where a plain construction would stop.
    // The six units are a, é, two surrogates for the emoji, the NUL and z; the exclamation mark
    // makes seven.
    std::u16string s(u"a\u00e9\U0001F600\0z", 6);
    s.push_back(u'!');
    assign(*t, s);
    EXPECT_EQ(t->GetSize(), s.size());
    EXPECT_EQ(textOf(*t), s);
    // Filled with 9 so that a unit the call leaves alone can be told from one it wrote.
    fmx::unichar16 part[3] = {9, 9, 9};
    // Positions count UTF-16 units, not characters: two units from position 1 are é and only the
    // first half of the emoji's surrogate pair.
    t->GetUnicode(part, 1, 2);
    EXPECT_EQ(part[0], 0xE9);
    EXPECT_EQ(part[2], 9);        // nothing written past the units asked for
    t->GetUnicode(part, 100, 2);  // past the end copies nothing
    EXPECT_EQ(part[0], 0xE9);

    fmx::TextAutoPtr u;
    // The literal is split because the e would otherwise be read as a further hex digit of the
    // escape before it. The nine bytes end in 0xFF, which is not valid UTF-8 and becomes U+FFFD.
    u->AssignUTF8("Gr\xC3\xBC\xC3\x9F"
                  "e \xFF",
                  9);
    EXPECT_EQ(textOf(*u), u"Grüße \uFFFD");
    char bytes[6];
    // The 11 bytes are G and r, two each for ü and ß, e, the space and three for U+FFFD. Six bytes
    // of buffer would just hold "Grüß" but not its closing NUL, so the copy ends after ü.
    EXPECT_EQ(u->GetBytes(bytes, sizeof bytes), 11u);  // the whole text needs 11 bytes
    EXPECT_STREQ(bytes, "Gr\xC3\xBC");                 // never half a character
}

TEST(HostFixPt, KeepsIntegersExactAndRoundsToItsPrecision)
{
    fmx::FixPtAutoPtr n(0, 16);
    // This value is above 2^53, where a double no longer holds every integer, so a detour through
    // double would change its last digits. Its 18 digits also exceed the precision of 16, which
    // therefore does not round integers.
    n->AssignInt64(123456789012345678LL);
    EXPECT_EQ(n->AsLong64(), 123456789012345678LL);
    fmx::TextAutoPtr t;
    n->AsText(*t);
    EXPECT_EQ(textOf(*t), u"123456789012345678");
    EXPECT_EQ(n->AsLong(), 2147483647);  // clamped, never wrapped

    // Halves round away from zero, on the decimal digits: the double nearest 9.995 lies slightly
    // below it, yet two places give 10. Trailing zeros are dropped, so the text is not 10.00.
    struct Case {
        double value;
        int precision;
        const char16_t* text;
    } cases[] = {
        {0.1, 16, u"0.1"},     {-2.5, 16, u"-2.5"}, {2.345, 2, u"2.35"},
        {-2.345, 2, u"-2.35"}, {9.995, 2, u"10"},   {7, 0, u"7"},
    };
    for (const auto& c : cases) {
        fmx::FixPtAutoPtr f(0, c.precision);
        f->AssignDouble(c.value);
        f->AsText(*t);
        EXPECT_EQ(textOf(*t), c.text) << c.value;
    }
    fmx::FixPtAutoPtr bad(0, 16);
    EXPECT_THROW(bad->AssignDouble(1.0 / 0.0), std::exception);  // no infinity in a decimal
}

TEST(HostDateTime, NormalizesOverflowingParts)
{
    // Input is in the order month, day, year, and the expected parts in year, month, day. Day 0 is
    // the day before the first, so 3/0/2024 is February 29 of a leap year; month 0 is December of
    // the year before.
    struct Case {
        int month, day, year;
        int y, m, d;
    } cases[] = {
        {13, 1, 2023, 2024, 1, 1}, {3, 0, 2024, 2024, 2, 29},  {2, 29, 2023, 2023, 3, 1},
        {0, 1, 2024, 2023, 12, 1}, {12, 32, 1999, 2000, 1, 1},
    };
    for (const auto& c : cases) {
        fmx::DateTimeAutoPtr dt;
        dt->SetNormalizedDate(static_cast<fmx::int16>(c.month), static_cast<fmx::int16>(c.day),
                              static_cast<fmx::int16>(c.year));
        EXPECT_EQ(dt->GetYear(), c.y);
        EXPECT_EQ(dt->GetMonth(), c.m);
        EXPECT_EQ(dt->GetDay(), c.d);
    }
    fmx::DateTimeAutoPtr t;
    t->SetNormalizedTime(13, 45, 30, 250000);
    EXPECT_EQ(t->GetHour(), 13);
    EXPECT_EQ(t->GetMinute(), 45);
    EXPECT_EQ(t->GetSec(), 30);
    EXPECT_EQ(t->GetUSec(), 250000);
}

// Each row: a value set one way, then read back as the plug-in reads it.
TEST(HostData, SettersSetTheNativeTypeAndReadersConvert)
{
    fmx::LocaleAutoPtr locale;
    fmx::TextAutoPtr text;
    fmx::DataAutoPtr d;

    assign(*text, u"12.50");
    // Without a type argument the value stays text. Reading it as a number leaves that type alone;
    // only ConvertData changes it, and then the text is made anew from the number, so 12.50
    // becomes 12.5.
    d->SetAsText(*text, *locale);
    EXPECT_EQ(d->GetNativeType(), fmx::kDTText);
    EXPECT_EQ(d->GetAsNumber().AsFloat(), 12.5);
    EXPECT_EQ(d->ConvertData(fmx::kDTNumber), 0);
    EXPECT_EQ(d->GetNativeType(), fmx::kDTNumber);
    EXPECT_EQ(textOf(d->GetAsText()), u"12.5");

    assign(*text, u"2024-02-29");
    // The type argument has the text parsed at once. The ISO form is accepted, but the date reads
    // back as month/day/year without padding.
    d->SetAsText(*text, *locale, fmx::kDTDate);
    EXPECT_EQ(d->GetNativeType(), fmx::kDTDate);
    EXPECT_EQ(d->GetAsDate().GetDay(), 29);
    EXPECT_EQ(textOf(d->GetAsText()), u"2/29/2024");

    fmx::DateTimeAutoPtr ts;
    ts->SetNormalizedDate(12, 31, 2024);
    // The last microsecond of the year: any rounding up would carry the date into 2025.
    ts->SetNormalizedTime(23, 59, 59, 999999);
    d->SetAsTimeStamp(*ts);
    EXPECT_EQ(d->GetNativeType(), fmx::kDTTimeStamp);
    EXPECT_EQ(d->GetAsTime().GetUSec(), 999999);
    EXPECT_EQ(d->GetAsDate().GetYear(), 2024);

    fmx::FixPtAutoPtr n(7, 16);
    d->SetAsNumber(*n, fmx::kDTBoolean);
    EXPECT_EQ(d->GetNativeType(), fmx::kDTBoolean);
    EXPECT_TRUE(d->GetAsBoolean());

    // Clearing to a type leaves an empty but valid value, while clearing without one leaves it
    // invalid.
    d->Clear(fmx::kDTDate);
    EXPECT_TRUE(d->IsEmpty());
    EXPECT_TRUE(d->IsValid());
    d->Clear();
    EXPECT_FALSE(d->IsValid());
    EXPECT_EQ(d->GetNativeType(), fmx::kDTInvalid);

    assign(*text, u"not a date");
    EXPECT_NE(d->SetAsText(*text, *locale, fmx::kDTDate), 0);  // refused, and says so
    EXPECT_TRUE(d->IsEmpty());
}

TEST(HostBinaryData, ContainersKeepNameAndStreamsThroughAValue)
{
    const unsigned char bytes[] = {0x89, 'P', 'N', 'G'};
    fmx::TextAutoPtr name;
    assign(*name, u"logo.png");
    // The bytes given here become the stream FILE, read back further down; with the JPEG stream
    // added next, the count is 2.
    fmx::BinaryDataAutoPtr b(*name, sizeof bytes, bytes);
    fmx::QuadCharAutoPtr jpeg('J', 'P', 'E', 'G');
    fmx::uint32 context = 0;
    // The context number ties the appends to this stream until AddFinish. Two appends of two bytes
    // each make the size of 4.
    ASSERT_EQ(b->AddBegin(*jpeg, &context), 0);
    EXPECT_EQ(b->AddAppend(context, 2, bytes), 0);
    EXPECT_EQ(b->AddAppend(context, 2, bytes + 2), 0);
    EXPECT_EQ(b->AddFinish(context), 0);
    EXPECT_NE(b->AddFinish(context), 0);  // a finished context is gone
    EXPECT_EQ(b->GetCount(), 2);
    EXPECT_EQ(b->GetSize(b->GetIndex(*jpeg)), 4u);

    fmx::DataAutoPtr d;
    d->SetBinaryData(*b, true);
    EXPECT_EQ(d->GetNativeType(), fmx::kDTBinary);
    EXPECT_EQ(textOf(d->GetAsText()), u"logo.png");
    const fmx::BinaryData& back = d->GetBinaryData();
    fmx::QuadCharAutoPtr file('F', 'I', 'L', 'E');
    int index = back.GetIndex(*file);
    ASSERT_GE(index, 0);
    unsigned char out[4] = {};
    EXPECT_EQ(back.GetData(index, 0, 4, out), 0);
    EXPECT_EQ(std::memcmp(out, bytes, 4), 0);
    EXPECT_NE(back.GetData(index, 2, 4, out), 0);  // a read past the stream is refused
}

TEST(HostDataVect, KeepsCopiesInOrderAndRefusesPositionsPastTheEnd)
{
    fmx::DataVectAutoPtr v;
    fmx::DataAutoPtr d;
    fmx::TextAutoPtr t;
    fmx::LocaleAutoPtr l;
    for (const char16_t* s : {u"a", u"b"}) {
        assign(*t, s);
        d->SetAsText(*t, *l);
        v->PushBack(*d);
    }
    // Changes the same object that was pushed twice, so the vector passes only if it holds copies
    // of its own.
    assign(*t, u"changed");
    d->SetAsText(*t, *l);
    EXPECT_EQ(v->Size(), 2u);
    EXPECT_EQ(textOf(v->AtAsText(0)), u"a");
    EXPECT_EQ(textOf(v->AtAsText(1)), u"b");
    EXPECT_THROW(v->At(2), std::exception);
    // PopBack removes the last element and hands its ownership to the caller, so the pointer is
    // adopted here to be released.
    fmx::DataAutoPtr last = fmx::DataAutoPtr::adoptOwned(v->PopBack());
    EXPECT_EQ(textOf(last->GetAsText()), u"b");
    EXPECT_EQ(v->Size(), 1u);
}
