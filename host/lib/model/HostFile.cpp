/*
 * Holds one hosted file: a model of base tables, table occurrences, fields and layouts beside an
 * in-memory SQLite database with the records. executeSQL first tries a statement as a query, under
 * the shared lock and on a reader connection; anything else is translated again and runs on the
 * main connection with the lock held alone. A schema statement passes checkDDL, then changes
 * SQLite and after that the model. The system tables are rewritten from the model, and a
 * generation count tells a reader that its own copies are stale. The host's conversions,
 * arithmetic and date functions are SQL functions registered when a connection opens.
 */
#include "HostFile.h"

#include "HostText.h"
#include "SolutionLoader.h"
#include "SqlDialect.h"
#include "UnicodeUpper.h"
#include "CalcCalendar.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <optional>
#include <shared_mutex>

namespace moxhost {

using namespace model;

// Folds a to z on both sides by subtracting 32 and compares unit by unit, so "Name" equals "NAME"
// while "é" and "É" stay different. The model's lookups of tables, occurrences, fields and layouts
// use it and answer the first match, which is why the methods that add a table, field or
// occurrence look for an equal name first.
bool hostNamesEqual(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'a' && x <= u'z')
            x = char16_t(x - 32);
        if (y >= u'a' && y <= u'z')
            y = char16_t(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

namespace {

constexpr uint32_t kFirstTableOccurrenceID = 1065089;  // the host's first table ID
constexpr size_t kDefaultMaxResultRows = 1000000;
constexpr uint32_t kFirstBaseTableID = 129;
// open creates these as TEMP tables, refreshSystemTables empties and fills them, and authorize
// refuses statements that would change them. A name added here needs its CREATE in open and its
// rows in refreshSystemTables as well.
constexpr const char16_t* kSystemTables[] = {u"FileMaker_Tables", u"FileMaker_Fields", u"FileMaker_BaseTables",
                                             u"FileMaker_BaseTableFields"};

// The rule of hostNamesEqual for a narrow name, so that authorize can compare SQLite's char names
// without converting them. The cast through unsigned char keeps a byte of 0x80 or more positive;
// sign extension would turn it into a unit near 0xFFFF.
bool asciiNameEquals(std::string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = static_cast<unsigned char>(a[i]), y = b[i];
        if (x >= u'a' && x <= u'z')
            x = char16_t(x - 32);
        if (y >= u'a' && y <= u'z')
            y = char16_t(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// The model's side of one SQLite table. Several occurrences can point at it by its name, so the
// fields, their IDs and the definition count are kept here once and not with the occurrences.
struct BaseTable {
    std::u16string name;
    uint32_t id = 0;  // unique within the file
    std::vector<FieldInfo> fields;
    // Moves on with each field added and is not turned back by a drop, so the ID of a dropped
    // field does not come back on a later one.
    uint32_t nextFieldID = 1;
    int64_t highestRecordID = 0;  // record IDs are never given out twice
    uint32_t modCount = 1;        // committed changes of its definition (ModCount)
};

// Has to be called before another statement runs on the same connection, as that would replace the
// message. The text is copied out, so the caller may keep it.
std::u16string engineText(sqlite3* db)
{
    const void* msg = sqlite3_errmsg16(db);
    return msg ? std::u16string(static_cast<const char16_t*>(msg)) : u"Unknown SQL engine error";
}

// 10 is the length of the prefix. Whatever starts that way, in upper or lower case, is refused as
// the name of a new table or occurrence, so it cannot hide or be mistaken for a system table.
bool isReservedTableName(std::u16string_view name)
{
    return name.size() >= 10 && hostNamesEqual(name.substr(0, 10), u"FileMaker_");
}

// The word shown in the FieldType column of the system tables, where fieldRows puts "global " in
// front of it for a global field. The return after the switch answers for a value outside the
// enumeration.
const char16_t* fieldTypeWord(FieldType t)
{
    switch (t) {
    case FieldType::Text: return u"varchar";
    case FieldType::Number: return u"decimal";
    case FieldType::Date: return u"date";
    case FieldType::Time: return u"time";
    case FieldType::Timestamp: return u"timestamp";
    case FieldType::Container: return u"binary";
    }
    return u"varchar";
}

const char16_t* fieldClassWord(FieldClass c)
{
    switch (c) {
    case FieldClass::Normal: return u"Normal";
    case FieldClass::Calculated: return u"Calculated";
    case FieldClass::Summary: return u"Summary";
    }
    return u"Normal";
}

// A container keeps its file name with its bytes: a named container is stored
// as the marker, the name's length (4 bytes, little-endian), the UTF-8 name
// and the data. Unnamed containers (and blobs written as x'..') are the bare
// bytes.
constexpr uint8_t kContainerMarker[] = {'M', 'O', 'X', 'C', 1};
// 5 marker bytes and 4 length bytes, so the name starts at offset 9.
constexpr size_t kContainerHeader = sizeof kContainerMarker + 4;

// The inverse of decodeContainer. A container named "a.txt" gets 9 header bytes and 5 name bytes
// in front of its data, 14 in all; one without a name is stored exactly as its bytes are.
std::vector<uint8_t> encodeContainer(const Container& c)
{
    if (c.name.empty())
        return c.bytes;
    const std::string name = c.name;
    std::vector<uint8_t> out(kContainerMarker, kContainerMarker + sizeof kContainerMarker);
    // Lowest byte first: a name of 300 bytes (0x012C) writes 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(name.size() >> shift));
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), c.bytes.begin(), c.bytes.end());
    return out;
}

// Splits a stored blob into name and data. A blob that is too short for the header, lacks the
// marker or claims a longer name than it holds is taken as bare bytes without a name, so no input
// is refused.
Container decodeContainer(const uint8_t* p, size_t size)
{
    Container c;
    if (size >= kContainerHeader && std::memcmp(p, kContainerMarker, sizeof kContainerMarker) == 0) {
        size_t nameSize = 0;
        for (int k = 0; k < 4; ++k)
            nameSize |= size_t(p[sizeof kContainerMarker + k]) << (8 * k);
        // size is at least kContainerHeader here, so the subtraction cannot wrap. The test keeps a
        // length read from the blob from leading past its end.
        if (nameSize <= size - kContainerHeader) {
            c.name.assign(reinterpret_cast<const char*>(p + kContainerHeader), nameSize);
            c.bytes.assign(p + kContainerHeader + nameSize, p + size);
            return c;
        }
    }
    // SQLite answers a null pointer for a blob of length 0, so the pointer is left alone in that
    // case.
    if (size)
        c.bytes.assign(p, p + size);
    return c;
}

// ---- SQL functions behind CAST ------------------------------------------------

std::string valueText(sqlite3_value* v)
{
    // The text is asked for before its length: sqlite3_value_text may convert the value, and
    // sqlite3_value_bytes then measures the converted form. Taking the length from SQLite keeps
    // text after an embedded NUL. NULL comes back as an empty text, so callers that must tell the
    // two apart test the type first.
    const unsigned char* t = sqlite3_value_text(v);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_value_bytes(v)))
             : std::string();
}

// Strips blanks, tabs, CR and LF from both ends. base() of the reverse iterator points just after
// the last character to keep, and a text made of nothing but these characters ends up empty, which
// the casts then answer with NULL.
std::string trimmed(std::string s)
{
    const auto notSpace = [](unsigned char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// The whole text is an integer that fits 64 bits (from_chars alone would
// accept an overflowing one up to its end).
bool fitsInteger(const char* b, const char* e, int64_t& out)
{
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

// SQLite keeps its own copy of the message, so the local string may go out of scope. Once an error
// is set the body has to return without setting a result, which would take the error's place.
void castError(sqlite3_context* ctx, const std::string& text, const char* type)
{
    const std::string msg = "Cannot convert '" + text + "' to " + type;
    sqlite3_result_error(ctx, msg.c_str(), static_cast<int>(msg.size()));
}

// Turns a value into an SQL number: numbers pass unchanged, a blob is refused, and a text goes
// through canonicalDecimal. It answers an integer where it can and a double otherwise, since a
// double holds whole numbers exactly only up to 2^53.
void fmNumericBody(sqlite3_context* ctx, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: sqlite3_result_value(ctx, v); return;
    case SQLITE_BLOB: castError(ctx, "container", "NUMERIC"); return;
    default: break;
    }
    const std::string text = trimmed(valueText(v));
    if (text.empty()) {  // an empty value is an empty number, not zero
        sqlite3_result_null(ctx);
        return;
    }
    auto canonical = canonicalDecimal(text);
    if (!canonical) {
        castError(ctx, text, "NUMERIC");
        return;
    }
    int64_t whole = 0;
    const char* b = canonical->data();
    const char* e = b + canonical->size();
    // Two tests are needed. The canonical form 9223372036854775808 has no decimal point, yet it is
    // one more than an int64_t holds, so it goes on to the double below.
    if (canonical->find('.') == std::string::npos && fitsInteger(b, e, whole)) {
        sqlite3_result_int64(ctx, whole);
        return;
    }
    double d = 0;
    // A number beyond the range of a double is reported as a failed cast; infinity must not get
    // into a result, because it has no decimal digits to show.
    if (std::from_chars(b, e, d).ec != std::errc() || !std::isfinite(d)) {
        castError(ctx, text, "NUMERIC");
        return;
    }
    sqlite3_result_double(ctx, d);
}

// Turns a value into text. Floating numbers are written by decimalFromDouble, the same writer
// readNumber uses for result cells, so a cast number reads like an uncast one.
void fmVarcharBody(sqlite3_context* ctx, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_INTEGER: {
        const std::string s = std::to_string(sqlite3_value_int64(v));
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because the string
        // dies with this block.
        sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return;
    }
    case SQLITE_FLOAT: {
        const std::string s = decimalFromDouble(sqlite3_value_double(v));
        sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return;
    }
    case SQLITE_BLOB: {
        // a container's text is its file name; an unnamed one has none
        const Container c = decodeContainer(static_cast<const uint8_t*>(sqlite3_value_blob(v)),
                                            static_cast<size_t>(sqlite3_value_bytes(v)));
        if (c.name.empty())
            sqlite3_result_null(ctx);
        else
            sqlite3_result_text(ctx, c.name.c_str(), static_cast<int>(c.name.size()), SQLITE_TRANSIENT);
        return;
    }
    default: sqlite3_result_value(ctx, v); return;
    }
}

// STRVAL of a condition: True or False (SQLite's 1 and 0), empty when unknown.
void fmTruthBody(sqlite3_context* ctx, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const char* text = sqlite3_value_int64(argv[0]) ? "True" : "False";
    // The words are string literals that outlive the call, so SQLITE_STATIC spares the copy; -1
    // has SQLite measure up to the terminator.
    sqlite3_result_text(ctx, text, -1, SQLITE_STATIC);
}

// Results of the date and time functions carry the kind of value they are,
// so that a result cell of an expression is a date, time or timestamp, not text.
constexpr unsigned kDateSubtype = 'D', kTimeSubtype = 'T', kTimestampSubtype = 'S';

// The shared path of the DATE, TIME and TIMESTAMP casts: parse reads the loose form, format writes
// the canonical one, and the subtype marks what kind it is. Only text is parsed. NULL and blank
// text answer NULL, while numbers and blobs are refused, since a bare number names no date.
template <typename Parse, typename Format>
void dateLikeCast(sqlite3_context* ctx, sqlite3_value* v, const char* type, unsigned subtype, Parse parse,
                  Format format)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_TEXT: break;
    case SQLITE_BLOB: castError(ctx, "container", type); return;
    default: castError(ctx, valueText(v), type); return;
    }
    const std::string text = trimmed(valueText(v));
    if (text.empty()) {
        sqlite3_result_null(ctx);
        return;
    }
    auto parsed = parse(text);
    if (!parsed) {
        castError(ctx, text, type);
        return;
    }
    const std::string out = format(*parsed);
    sqlite3_result_text(ctx, out.c_str(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
    // The mark travels with the value, not in its text; expressionType reads it to give the result
    // cell its type. It is put on after the text, because it belongs to the result that was just
    // set.
    sqlite3_result_subtype(ctx, subtype);
}

void fmDateBody(sqlite3_context* ctx, sqlite3_value** argv)
{
    dateLikeCast(ctx, argv[0], "DATE", kDateSubtype, parseDateLenient, [](const Date& d) { return canonicalDate(d); });
}
void fmTimeBody(sqlite3_context* ctx, sqlite3_value** argv)
{
    dateLikeCast(ctx, argv[0], "TIME", kTimeSubtype, parseTimeLenient, [](const Time& t) { return canonicalTime(t); });
}
void fmTimestampBody(sqlite3_context* ctx, sqlite3_value** argv)
{
    dateLikeCast(ctx, argv[0], "TIMESTAMP", kTimestampSubtype, parseTimestampLenient,
                 [](const Timestamp& t) { return canonicalTimestamp(t); });
}

// The host's text functions SQLite lacks: LEFT, RIGHT (counted in
// characters) and CHR (a character by its code).
size_t utf8Advance(const std::string& s, size_t i)
{
    ++i;
    // Bytes of the form 10xxxxxx continue a character, so they are passed over: from the start of
    // "é" (C3 A9) the answer is two bytes on. The size test stops at the end of a text that is cut
    // short.
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

// Notes where each character starts and cuts at those offsets, so a character of several bytes is
// not split. A count beyond the text gives the whole text; a count of 0 or less gives an empty
// one, not NULL.
void leftRight(sqlite3_context* ctx, sqlite3_value** argv, bool left)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string text = valueText(argv[0]);
    const int64_t count = std::max<int64_t>(0, sqlite3_value_int64(argv[1]));
    std::vector<size_t> starts;  // byte offset of each character
    for (size_t i = 0; i < text.size(); i = utf8Advance(text, i))
        starts.push_back(i);
    const size_t n = static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(starts.size())));
    // starts has no entry for the end of the text, so both cuts need a special case: LEFT with n
    // equal to the character count, and RIGHT with n of 0. RIGHT('abcde', 2) begins at starts[5 -
    // 2] = 3 and answers 'de'.
    const std::string out = left ? text.substr(0, n < starts.size() ? starts[n] : text.size())
                                 : text.substr(n ? starts[starts.size() - n] : text.size());
    sqlite3_result_text(ctx, out.c_str(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void fmLeftBody(sqlite3_context* ctx, sqlite3_value** argv)
{
    leftRight(ctx, argv, true);
}
void fmRightBody(sqlite3_context* ctx, sqlite3_value** argv)
{
    leftRight(ctx, argv, false);
}

void chrBody(sqlite3_context* ctx, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int64_t code = sqlite3_value_int64(argv[0]);
    // D800 to DFFF are halves of surrogate pairs and no characters of their own, so they have no
    // UTF-8 form. 1114111 in the message is 0x10FFFF.
    if (code < 1 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        sqlite3_result_error(ctx, "CHR needs a character code from 1 to 1114111", -1);
        return;
    }
    std::u16string one;
    // Codes above FFFF need two units in UTF-16: for 0x1F600 the rest is 0xF600, which gives D800
    // + 0x3D and DC00 + 0x200.
    if (code >= 0x10000) {
        one += char16_t(0xD800 + ((code - 0x10000) >> 10));
        one += char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
        one += char16_t(code);
    }
    const std::string out = utf16ToUtf8(one);
    sqlite3_result_text(ctx, out.c_str(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// The host's upper and lower know the capitals of every alphabet, not only A to Z.
template <std::u16string (*Fold)(std::u16string_view)>
void foldBody(sqlite3_context* ctx, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Text is fetched first and its size second, so that the size is that of the UTF-16 form;
    // sqlite3_value_bytes16 counts bytes, hence the division by 2.
    const auto* p = static_cast<const char16_t*>(sqlite3_value_text16(argv[0]));
    const std::u16string text =
        p ? std::u16string(p, static_cast<size_t>(sqlite3_value_bytes16(argv[0])) / 2) : std::u16string();
    const std::u16string out = Fold(text);
    sqlite3_result_text16(ctx, out.data(), static_cast<int>(out.size() * 2), SQLITE_TRANSIENT);
}

// SQLite calls these from C: an allocation failure must not unwind through it.
template <void (*Body)(sqlite3_context*, sqlite3_value**)>
void guarded(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Adapts a body without an argument count to SQLite's callback type. Whatever is thrown is
    // reported as out of memory, so a body that wants to show its own message has to call
    // sqlite3_result_error and return.
    try {
        Body(ctx, argv);
    } catch (...) {
        sqlite3_result_error_nomem(ctx);
    }
}

// ---- the host's number functions ---------------------------------------------

// One argument read as a number: empty (NULL) answers empty, a text that is
// no number is refused, as the host refuses it.
struct NumberArg {
    bool null = false;
    // When set, whole holds the exact value. value is filled for integers too, but it rounds
    // beyond 2^53, so the bodies that can answer with an integer look at whole.
    bool integer = false;
    int64_t whole = 0;
    double value = 0;
};

// False means that the error has already been set on ctx and the caller must just return. NULL is
// a success with null set, which callers have to test before they use value.
// sqlite3_value_numeric_type also recognises text that looks like a number, so '12' arrives as an
// integer.
bool numberArg(sqlite3_context* ctx, sqlite3_value* v, const char* function, NumberArg& out)
{
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_NULL: out.null = true; return true;
    case SQLITE_INTEGER:
        out.integer = true;
        out.whole = sqlite3_value_int64(v);
        out.value = static_cast<double>(out.whole);
        return true;
    case SQLITE_FLOAT: out.value = sqlite3_value_double(v); return true;
    default: break;
    }
    // Most number functions are registered without guarded, so the strings built for the message
    // need their own try: an exception must not pass through SQLite's C code.
    try {
        const std::string text = sqlite3_value_type(v) == SQLITE_BLOB ? std::string("container") : valueText(v);
        const std::string msg = std::string(function) + " needs a number, not '" + text + "'";
        sqlite3_result_error(ctx, msg.c_str(), static_cast<int>(msg.size()));
    } catch (...) {
        sqlite3_result_error_nomem(ctx);
    }
    return false;
}

// An answer that is not a finite number (the square root of -1, the
// logarithm of 0) is empty, as the host answers it.
void numberResult(sqlite3_context* ctx, double d)
{
    if (std::isfinite(d))
        sqlite3_result_double(ctx, d);
    else
        sqlite3_result_null(ctx);
}

// A whole answer stays an integer while it fits, so that large ones keep every digit.
void wholeResult(sqlite3_context* ctx, double d)
{
    // The limits lie a little inside the int64_t range, which ends near 9.223e18, because
    // converting a double outside that range is undefined. Larger finite answers stay doubles, and
    // NaN fails the first test and becomes NULL.
    if (std::isfinite(d) && d >= -9.2e18 && d <= 9.2e18)
        sqlite3_result_int64(ctx, static_cast<int64_t>(d));
    else
        numberResult(ctx, d);
}

// One wrapper serves a whole family of functions: F is fixed at compile time, and the SQL name for
// the error text comes from the user data given at registration. Registered without that name,
// numberArg would build its message from a null pointer.
template <double (*F)(double)>
void unaryNumberBody(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    NumberArg a;
    if (!numberArg(ctx, argv[0], static_cast<const char*>(sqlite3_user_data(ctx)), a))
        return;
    if (a.null)
        sqlite3_result_null(ctx);
    else
        numberResult(ctx, F(a.value));
}

// INT, CEIL, FLOOR: an integer argument is its own answer.
template <double (*F)(double)>
void wholeNumberBody(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    NumberArg a;
    if (!numberArg(ctx, argv[0], static_cast<const char*>(sqlite3_user_data(ctx)), a))
        return;
    if (a.null)
        sqlite3_result_null(ctx);
    else if (a.integer)
        sqlite3_result_int64(ctx, a.whole);
    else
        wholeResult(ctx, F(a.value));
}

// NAN is how these helpers say that there is no answer; numberResult makes it NULL. Testing x
// first covers 0 and negative numbers alike.
double log10Of(double x)
{
    return x > 0 ? std::log10(x) : NAN;
}
double lnOf(double x)
{
    return x > 0 ? std::log(x) : NAN;
}
double sqrtOf(double x)
{
    return x >= 0 ? std::sqrt(x) : NAN;
}
double degreesOf(double x)
{
    return x * 180.0 / std::numbers::pi;
}
double radiansOf(double x)
{
    return x * std::numbers::pi / 180.0;
}
double expOf(double x)
{
    return std::exp(x);
}
double sinOf(double x)
{
    return std::sin(x);
}
double cosOf(double x)
{
    return std::cos(x);
}
double tanOf(double x)
{
    return std::tan(x);
}
double asinOf(double x)
{
    return std::asin(x);
}
double acosOf(double x)
{
    return std::acos(x);
}
double atanOf(double x)
{
    return std::atan(x);
}
double truncOf(double x)
{
    return std::trunc(x);
}
double ceilOf(double x)
{
    return std::ceil(x);
}
double floorOf(double x)
{
    return std::floor(x);
}

// Takes no arguments, so there is no NULL case and nothing to refuse.
void piBody(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_double(ctx, std::numbers::pi);
}

void atan2Body(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Both arguments are checked before NULL is considered, so ATAN2(NULL, 'x') is an error and
    // not an empty answer. The y value comes first, as in std::atan2.
    NumberArg y, x;
    if (!numberArg(ctx, argv[0], "ATAN2", y) || !numberArg(ctx, argv[1], "ATAN2", x))
        return;
    if (y.null || x.null)
        sqlite3_result_null(ctx);
    else
        numberResult(ctx, std::atan2(y.value, x.value));
}

void signBody(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    NumberArg a;
    if (!numberArg(ctx, argv[0], "SIGN", a))
        return;
    // Works on the double even for integers, which is enough here because rounding does not change
    // a number's sign.
    if (a.null)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, a.value > 0 ? 1 : a.value < 0 ? -1 : 0);
}

void absBody(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    NumberArg a;
    if (!numberArg(ctx, argv[0], "ABS", a))
        return;
    // INT64_MIN has no positive counterpart in 64 bits, so negating it would overflow; it takes
    // the path below and answers as the double 9.223372036854775808e18.
    if (a.null)
        sqlite3_result_null(ctx);
    else if (a.integer && a.whole != INT64_MIN)
        sqlite3_result_int64(ctx, a.whole < 0 ? -a.whole : a.whole);
    else
        numberResult(ctx, std::fabs(a.value));
}

// MOD answers with the sign of the dividend, as SQL's MOD does; by 0 it is empty.
void modBody(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    NumberArg a, b;
    if (!numberArg(ctx, argv[0], "MOD", a) || !numberArg(ctx, argv[1], "MOD", b))
        return;
    // Integers use %, which truncates toward zero, so MOD(-7, 3) is -1. A divisor of -1 has its
    // own branch: INT64_MIN % -1 overflows in C++, and the remainder is 0 for every dividend
    // anyway. With a fraction on either side std::fmod follows the same sign rule.
    if (a.null || b.null || b.value == 0)
        sqlite3_result_null(ctx);
    else if (a.integer && b.integer && b.whole != -1)
        sqlite3_result_int64(ctx, a.whole % b.whole);
    else if (a.integer && b.integer)
        sqlite3_result_int64(ctx, 0);
    else
        numberResult(ctx, std::fmod(a.value, b.value));
}

// ROUND(x [, digits]): halves away from zero; negative digits round to tens,
// hundreds and so on, which SQLite's own round does not.
void roundBody(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // d keeps value 0 when the second argument is absent, so ROUND(x) and ROUND(x, 0) take the
    // same path.
    NumberArg a, d;
    if (!numberArg(ctx, argv[0], "ROUND", a))
        return;
    if (argc > 1 && !numberArg(ctx, argv[1], "ROUND", d))
        return;
    if (a.null || d.null) {
        sqlite3_result_null(ctx);
        return;
    }
    const double digits = std::trunc(d.value);
    // Nothing to round: an integer has no decimals to lose, and more than 15 places go beyond what
    // a double reliably holds. This also keeps the scale below at 10^15 or less on the positive
    // side.
    if (digits > 15 || (a.integer && digits >= 0)) {
        if (a.integer)
            sqlite3_result_int64(ctx, a.whole);
        else
            numberResult(ctx, a.value);
        return;
    }
    // The largest int64_t has 19 digits, so at -19 and below the scale would reach 10^19; the
    // answer is 0 without computing it.
    if (digits < -18) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    // The scale is made from the size of digits and then divided or multiplied by. ROUND(1250, -2)
    // computes 12.5, rounds to 13 and answers 1300; ROUND(-2.5) answers -3, since std::round moves
    // halves away from zero.
    const double scale = std::pow(10.0, std::fabs(digits));
    if (digits < 0)
        wholeResult(ctx, std::round(a.value / scale) * scale);
    else if (digits == 0)
        wholeResult(ctx, std::round(a.value));
    else
        numberResult(ctx, std::round(a.value * scale) / scale);
}

// x ^ y and x ** y; a whole power of whole numbers stays whole while it fits.
void powerBody(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    NumberArg x, y;
    if (!numberArg(ctx, argv[0], "^", x) || !numberArg(ctx, argv[1], "^", y))
        return;
    if (x.null || y.null)
        return sqlite3_result_null(ctx);
    // Computed as a double first. A negative exponent gives a fraction even for whole numbers (2 ^
    // -1 is 0.5), so that case must not go through wholeResult, which would cut it to 0. Overflow
    // to infinity answers NULL.
    const double p = std::pow(x.value, y.value);
    if (x.integer && y.integer && y.whole >= 0)
        wholeResult(ctx, p);
    else
        numberResult(ctx, p);
}

void registerNumberFunctions(sqlite3* db)
{
    // Deterministic lets SQLite compute a call with constant arguments once instead of once per
    // row, which is allowed because these functions depend on their arguments alone.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    using Body = void (*)(sqlite3_context*, int, sqlite3_value**);
    // SQLite looks a function up by name and argument count together, so ROUND needs a row for
    // each of its two forms. The bodies index argv without checking, so the count given here is
    // what keeps them inside it.
    const struct {
        const char* name;
        int args;
        Body body;
    } functions[] = {
        {"INT", 1, wholeNumberBody<truncOf>},
        {"CEIL", 1, wholeNumberBody<ceilOf>},
        {"CEILING", 1, wholeNumberBody<ceilOf>},
        {"FLOOR", 1, wholeNumberBody<floorOf>},
        {"SQRT", 1, unaryNumberBody<sqrtOf>},
        {"EXP", 1, unaryNumberBody<expOf>},
        {"LN", 1, unaryNumberBody<lnOf>},
        {"LOG", 1, unaryNumberBody<log10Of>},
        {"SIN", 1, unaryNumberBody<sinOf>},
        {"COS", 1, unaryNumberBody<cosOf>},
        {"TAN", 1, unaryNumberBody<tanOf>},
        {"ASIN", 1, unaryNumberBody<asinOf>},
        {"ACOS", 1, unaryNumberBody<acosOf>},
        {"ATAN", 1, unaryNumberBody<atanOf>},
        {"DEGREES", 1, unaryNumberBody<degreesOf>},
        {"DEG", 1, unaryNumberBody<degreesOf>},
        {"RADIANS", 1, unaryNumberBody<radiansOf>},
        {"ATAN2", 2, atan2Body},
        {"PI", 0, piBody},
        {"fm_power", 2, powerBody},
        {"SIGN", 1, signBody},
        {"ABS", 1, absBody},
        {"MOD", 2, modBody},
        {"ROUND", 1, roundBody},
        {"ROUND", 2, roundBody},
    };
    // the name rides along as user data, for the error text
    for (const auto& f : functions)
        sqlite3_create_function(db, f.name, f.args, flags, const_cast<char*>(f.name), f.body, nullptr, nullptr);
}

// ---- the host's date and time functions and arithmetic ---------------------

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kMicrosPerDay = 86400 * kMicrosPerSecond;

// A subtype of 0 means plain text. SQLite hands over the low byte of a subtype, which is why the
// kinds are single characters.
void textResult(sqlite3_context* ctx, const std::string& s, unsigned subtype = 0)
{
    sqlite3_result_text(ctx, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    if (subtype)
        sqlite3_result_subtype(ctx, subtype);
}

void sqlError(sqlite3_context* ctx, const std::string& msg)
{
    sqlite3_result_error(ctx, msg.c_str(), static_cast<int>(msg.size()));
}

// Days are counted so that 0001-01-01 is 1. Differences and shifts of dates are plain arithmetic
// on this number, and civilFromDays leads back.
int64_t dayNumber(const Date& d)
{
    return daysFromCivil(d.year, d.month, d.day);
}

// A date, time or timestamp argument; its text as stored (or as written).
std::optional<Timestamp> temporalArg(sqlite3_value* v, char kind)
{
    // Numbers and blobs are turned away here, before their text form could be taken for a date.
    // For a 'D' the time part is left at its default and for a 'T' the date part, so the caller
    // must use the part that belongs to the kind it asked for.
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    const std::string text = trimmed(valueText(v));
    if (kind == 'D') {
        if (auto d = parseDateLenient(text))
            return Timestamp{*d, {}};
    } else if (kind == 'T') {
        if (auto t = parseTimeLenient(text))
            return Timestamp{{}, *t};
    } else if (auto ts = parseTimestampLenient(text)) {
        return *ts;
    }
    return std::nullopt;
}

// 'N' has no case of its own and gives "number" through the default.
const char* kindName(char kind)
{
    switch (kind) {
    case 'D': return "date";
    case 'T': return "time";
    case 'S': return "timestamp";
    default: return "number";
    }
}

// fm_datetime(a, b, 'D+N'): the host's + and - with dates (days), times and
// timestamps (seconds). The code gives the kind of each side: D date, T
// time, S timestamp, N number.
void dateTimeBody(sqlite3_context* ctx, sqlite3_value** argv)
{
    // The code is put into the statement beside the operands. Any length but 3 is refused first,
    // since the characters are then read by position.
    const std::string code = valueText(argv[2]);
    if (code.size() != 3)
        return sqlError(ctx, "Bad date arithmetic");
    const char lk = code[0], op = code[1], rk = code[2];
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    std::optional<Timestamp> l, r;
    double ln = 0, rn = 0;
    // Fills t for a temporal kind or n for a number, and on failure sets the error itself. The
    // test after it uses ||, so a failure on the left side ends the call before the right side
    // could set a second error.
    auto read = [&](sqlite3_value* v, char kind, std::optional<Timestamp>& t, double& n) {
        if (kind == 'N') {
            if (sqlite3_value_numeric_type(v) != SQLITE_INTEGER && sqlite3_value_numeric_type(v) != SQLITE_FLOAT) {
                sqlError(ctx, "Cannot use '" + valueText(v) + "' as a number in date arithmetic");
                return false;
            }
            n = sqlite3_value_double(v);
            return true;
        }
        t = temporalArg(v, kind);
        if (!t)
            sqlError(ctx, "Cannot convert '" + valueText(v) + "' to " + kindName(kind));
        return t.has_value();
    };
    if (!read(argv[0], lk, l, ln) || !read(argv[1], rk, r, rn))
        return;
    // Microseconds since 0001-01-01 0:00. The 1 is taken off because dayNumber starts at 1, and
    // timestampOf adds it back.
    auto micros = [](const Timestamp& t) { return (dayNumber(t.date) - 1) * kMicrosPerDay + t.time.microseconds; };
    auto timestampOf = [](int64_t us) {
        // Rounds down, not toward zero, so that the time of day left over is not negative: -1
        // microsecond gives day -1 and a time of 86399999999.
        const int64_t days = us >= 0 ? us / kMicrosPerDay : -((-us + kMicrosPerDay - 1) / kMicrosPerDay);
        return Timestamp{civilFromDays(days + 1), Time{us - days * kMicrosPerDay}};
    };
    // Rounded to the nearest microsecond, so that a fraction such as 0.1 second, which a double
    // cannot hold exactly, still gives 100000.
    auto seconds = [](double n) { return static_cast<int64_t>(std::llround(n * kMicrosPerSecond)); };
    const bool minus = op == '-';
    const char moved = lk == 'N' ? rk : lk;  // the date, time or timestamp that a number moves
    // Exactly one side is a number, and it may stand on either side of a plus. A number minus a
    // date has no meaning and falls through to the error at the end.
    if ((lk == 'N') != (rk == 'N') && !(minus && lk == 'N')) {
        const Timestamp t = lk == 'N' ? *r : *l;
        const double n = (lk == 'N' ? ln : rn) * (minus ? -1 : 1);
        if (moved == 'D') {
            // A date moves by whole days and the fraction is cut off: 2024-02-28 plus 2.9 adds 2
            // and gives 2024-03-01, with the leap day counted.
            const Date d = civilFromDays(dayNumber(t.date) + static_cast<int64_t>(std::trunc(n)));
            if (d.year < 1 || d.year > 4000)
                return sqlError(ctx, "The date is out of range");
            return textResult(ctx, canonicalDate(d), kDateSubtype);
        }
        // The remainder is taken twice because % keeps the sign: 0:00:10 less 20 seconds is -10
        // seconds, and adding one day before the second % gives 23:59:50.
        if (moved == 'T') {
            // a time of day wraps around midnight
            const int64_t us = ((t.time.microseconds + seconds(n)) % kMicrosPerDay + kMicrosPerDay) % kMicrosPerDay;
            return textResult(ctx, canonicalTime(Time{us}), kTimeSubtype);
        }
        // Unlike a time of day, a timestamp carries into its date, so 23:59:50 plus 20 seconds
        // lands at 0:00:10 on the next day.
        const Timestamp out = timestampOf(micros(t) + seconds(n));
        if (out.date.year < 1 || out.date.year > 4000)
            return sqlError(ctx, "The timestamp is out of range");
        return textResult(ctx, canonicalTimestamp(out), kTimestampSubtype);
    }
    // Two values of the same kind differ by a number: whole days for dates, seconds for times and
    // timestamps. The result carries no subtype, so it is read as a number.
    if (minus && lk == rk && lk != 'N') {
        if (lk == 'D')
            return sqlite3_result_int64(ctx, dayNumber(l->date) - dayNumber(r->date));
        const int64_t us = lk == 'T' ? l->time.microseconds - r->time.microseconds : micros(*l) - micros(*r);
        // A whole count of seconds answers as an integer, and just a real fraction makes it a
        // double, so 0:01:00 less 0:00:30 is 30.
        if (us % kMicrosPerSecond == 0)
            return sqlite3_result_int64(ctx, us / kMicrosPerSecond);
        return sqlite3_result_double(ctx, static_cast<double>(us) / kMicrosPerSecond);
    }
    // A date and a time add up to a timestamp in either order. The date counts from midnight, and
    // the microseconds of the time are added to it.
    if (!minus && ((lk == 'D' && rk == 'T') || (lk == 'T' && rk == 'D'))) {
        const Date& day = (lk == 'D' ? *l : *r).date;
        const Timestamp out = timestampOf(micros(Timestamp{day, {}}) + (lk == 'T' ? *l : *r).time.microseconds);
        return textResult(ctx, canonicalTimestamp(out), kTimestampSubtype);
    }
    // Reached by the remaining pairs, such as a date plus a date. Subtraction names the right side
    // first, "Cannot subtract a time from a date", and the wording of addition keeps the same
    // order.
    sqlError(ctx, std::string("Cannot ") + (minus ? "subtract a " : "add a ") + kindName(rk) +
                      (minus ? " from a " : " to a ") + kindName(lk));
}

// The host's '-' between texts: joins them, moving the left text's
// trailing blanks to the end ('Sugar ' - 'Cane' is 'SugarCane ').
void textMinusBody(sqlite3_context* ctx, sqlite3_value** argv)
{
    // The flags tell an empty side from an absent one: with one side NULL the other is still
    // answered, and NULL comes out just when both are.
    const bool ln = sqlite3_value_type(argv[0]) == SQLITE_NULL, rn = sqlite3_value_type(argv[1]) == SQLITE_NULL;
    if (ln && rn)
        return sqlite3_result_null(ctx);
    std::string left = ln ? std::string() : valueText(argv[0]);
    const std::string right = rn ? std::string() : valueText(argv[1]);
    // Counts back over blanks alone, not tabs or returns. A left text of nothing but blanks gives
    // keep 0, and the whole of it moves behind the right text.
    size_t keep = left.size();
    while (keep > 0 && left[keep - 1] == ' ')
        --keep;
    const std::string blanks = left.substr(keep);
    left.resize(keep);
    textResult(ctx, left + right + blanks);
}

// Now, in the host's local time.
Timestamp localNow()
{
    static std::mutex clockMutex;  // std::localtime answers in one shared buffer
    // The clock is read outside the lock, which covers the conversion and the reading of its
    // shared buffer.
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    std::lock_guard lock(clockMutex);
    const std::tm* tm = std::localtime(&secs);
    // localtime answers null when it cannot convert the time; a fixed date is returned so that the
    // callers need no error path.
    if (!tm)
        return Timestamp{{1970, 1, 1}, {}};
    // tm_year counts from 1900 and tm_mon from 0. The clock's fraction of a second is dropped, so
    // the time is a whole number of seconds.
    return Timestamp{{tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday},
                     {(int64_t(tm->tm_hour) * 3600 + tm->tm_min * 60 + tm->tm_sec) * kMicrosPerSecond}};
}

void currentDateBody(sqlite3_context* ctx, sqlite3_value**)
{
    textResult(ctx, canonicalDate(localNow().date), kDateSubtype);
}
void currentTimeBody(sqlite3_context* ctx, sqlite3_value**)
{
    textResult(ctx, canonicalTime(localNow().time), kTimeSubtype);
}
void currentTimestampBody(sqlite3_context* ctx, sqlite3_value**)
{
    textResult(ctx, canonicalTimestamp(localNow()), kTimestampSubtype);
}

// The account the statement runs under: the test host has one.
void userBody(sqlite3_context* ctx, sqlite3_value**)
{
    textResult(ctx, "Admin");
}

// YEAR … SECOND, DAYOFWEEK, DAYNAME, MONTHNAME: a part of a date, time or
// timestamp (a text in one of their forms is read as one).
enum class DatePart { Year, Month, Day, Hour, Minute, Second, DayOfWeek, DayName, MonthName };

// One body for all the parts, chosen at compile time. The order of partNames has to match the
// order of DatePart, because the error text takes its name by the enumerator's position.
template <DatePart Part>
void datePartBody(sqlite3_context* ctx, sqlite3_value** argv)
{
    static const char* const partNames[] = {"YEAR",   "MONTH",     "DAY",     "HOUR",     "MINUTE",
                                            "SECOND", "DAYOFWEEK", "DAYNAME", "MONTHNAME"};
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const bool timePart = Part == DatePart::Hour || Part == DatePart::Minute || Part == DatePart::Second;
    // The parts of a time are read with the time parser and the others with the date parser, so
    // just one half of t is filled.
    const auto t = temporalArg(argv[0], timePart ? 'T' : 'D');
    if (!t)
        return sqlError(ctx, std::string(partNames[static_cast<int>(Part)]) + " needs a date or time, not '" +
                                 valueText(argv[0]) + "'");
    static const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    // The second % keeps the index within 0 to 6 even for a day number below zero. This line also
    // runs for the time parts, whose date was not read, so it has to be harmless for whatever date
    // stands there.
    const int64_t weekday = (dayNumber(t->date) % 7 + 7) % 7;  // 0001-01-01, day 1, was a Monday
    const int64_t us = t->time.microseconds;
    switch (Part) {
    case DatePart::Year: return sqlite3_result_int64(ctx, t->date.year);
    case DatePart::Month: return sqlite3_result_int64(ctx, t->date.month);
    case DatePart::Day: return sqlite3_result_int64(ctx, t->date.day);
    // Hours are not reduced by 24, while minutes and seconds are taken within their hour and
    // minute: 1:02:03.5 is 3723500000 microseconds, hence 1, 2 and 3.5.
    case DatePart::Hour: return sqlite3_result_int64(ctx, us / 3600 / kMicrosPerSecond);
    case DatePart::Minute: return sqlite3_result_int64(ctx, us / 60 / kMicrosPerSecond % 60);
    case DatePart::Second:
        // Whole seconds answer as an integer. Otherwise the remainder within the minute is divided
        // as a double, which keeps the fraction: 3500000 microseconds give 3.5.
        if (us % kMicrosPerSecond == 0)
            return sqlite3_result_int64(ctx, us / kMicrosPerSecond % 60);
        return sqlite3_result_double(ctx, static_cast<double>(us % (60 * kMicrosPerSecond)) / kMicrosPerSecond);
    case DatePart::DayOfWeek: return sqlite3_result_int64(ctx, weekday + 1);  // Sunday is 1
    case DatePart::DayName: return textResult(ctx, days[weekday]);
    case DatePart::MonthName: return textResult(ctx, months[t->date.month - 1]);
    }
}

// SPACE(n): n blanks.
void spaceBody(sqlite3_context* ctx, sqlite3_value** argv)
{
    NumberArg n;
    if (!numberArg(ctx, argv[0], "SPACE", n))
        return;
    if (n.null)
        return sqlite3_result_null(ctx);
    // The limit is tested before the string is built, since a single call could otherwise ask for
    // the host's whole memory.
    if (n.value > 1000000)
        return sqlError(ctx, "SPACE needs a count up to 1000000");
    // A negative count gives an empty text and a fraction is cut off, so SPACE(2.7) is two blanks.
    // The sign is tested first because a negative double must not be converted to size_t.
    textResult(ctx, std::string(n.value > 0 ? static_cast<size_t>(n.value) : 0, ' '));
}

void registerDateFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    const struct {
        const char* name;
        int args;
        void (*body)(sqlite3_context*, int, sqlite3_value**);
        // False for the clock functions: SQLite may compute a deterministic call once and reuse
        // the answer, which does not hold for a function that reads the time.
        bool deterministic;
    } functions[] = {
        {"fm_datetime", 3, guarded<dateTimeBody>, true},
        {"fm_text_minus", 2, guarded<textMinusBody>, true},
        {"fm_current_date", 0, guarded<currentDateBody>, false},
        {"fm_current_time", 0, guarded<currentTimeBody>, false},
        {"fm_current_timestamp", 0, guarded<currentTimestampBody>, false},
        {"fm_user", 0, guarded<userBody>, true},
        {"dateval", 1, guarded<fmDateBody>, true},
        {"timeval", 1, guarded<fmTimeBody>, true},
        {"timestampval", 1, guarded<fmTimestampBody>, true},
        {"strval", 1, guarded<fmVarcharBody>, true},
        {"space", 1, guarded<spaceBody>, true},
        {"year", 1, guarded<datePartBody<DatePart::Year>>, true},
        {"month", 1, guarded<datePartBody<DatePart::Month>>, true},
        {"day", 1, guarded<datePartBody<DatePart::Day>>, true},
        {"hour", 1, guarded<datePartBody<DatePart::Hour>>, true},
        {"minute", 1, guarded<datePartBody<DatePart::Minute>>, true},
        {"second", 1, guarded<datePartBody<DatePart::Second>>, true},
        {"dayofweek", 1, guarded<datePartBody<DatePart::DayOfWeek>>, true},
        {"dayname", 1, guarded<datePartBody<DatePart::DayName>>, true},
        {"monthname", 1, guarded<datePartBody<DatePart::MonthName>>, true},
    };
    for (const auto& f : functions)
        sqlite3_create_function(db, f.name, f.args, f.deterministic ? flags : SQLITE_UTF8, nullptr, f.body, nullptr,
                                nullptr);
}

// ---- result cells -------------------------------------------------------------

std::u16string columnText16(sqlite3_stmt* st, int i)
{
    // The pointer is fetched before the size, so that the size is measured in UTF-16. The text is
    // copied because SQLite's buffer ends with the next step or conversion of the cell.
    const void* p = sqlite3_column_text16(st, i);
    const int bytes = sqlite3_column_bytes16(st, i);
    return p ? std::u16string(static_cast<const char16_t*>(p), static_cast<size_t>(bytes) / 2) : std::u16string();
}

std::string columnText8(sqlite3_stmt* st, int i)
{
    const unsigned char* p = sqlite3_column_text(st, i);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(st, i)))
             : std::string();
}

// Expects a cell stored as INTEGER or FLOAT. Integers are written straight from 64 bits, so they
// keep digits that a double would round.
void readNumber(sqlite3_stmt* st, int i, HostValue& v)
{
    v.type = ValueType::Number;
    if (sqlite3_column_type(st, i) == SQLITE_INTEGER)
        v.number.digits = std::to_string(sqlite3_column_int64(st, i));
    else
        v.number.digits = decimalFromDouble(sqlite3_column_double(st, i));
}

// An expression's cell: the date and time functions say what they answered.
std::optional<FieldType> expressionType(sqlite3_stmt* st, int i)
{
    // Text from a plain expression has no subtype and gives nullopt, which readCell then treats as
    // text.
    switch (sqlite3_value_subtype(sqlite3_column_value(st, i))) {
    case kDateSubtype: return FieldType::Date;
    case kTimeSubtype: return FieldType::Time;
    case kTimestampSubtype: return FieldType::Timestamp;
    default: return std::nullopt;
    }
}

// What a result column tells of all its cells: the field type behind its
// declared type, read once per statement rather than once per cell. A column
// without a declared type (an expression) is typed cell by cell.
struct ResultColumn {
    bool declared = false;
    std::optional<FieldType> type;
};

std::vector<ResultColumn> resultColumns(sqlite3_stmt* st, int columns)
{
    // A column without a declared type keeps declared false. One whose type no field type answers
    // to has declared true and type empty, and readCell does not look for a subtype there.
    std::vector<ResultColumn> out(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i)
        if (const char* decl = sqlite3_column_decltype(st, i)) {
            out[static_cast<size_t>(i)].declared = true;
            out[static_cast<size_t>(i)].type = fieldTypeOfDeclType(decl);
        }
    return out;
}

// Fills `v`, a new empty value, with cell i of the current row.
void readCell(sqlite3_stmt* st, int i, const ResultColumn& column, HostValue& v)
{
    // The storage class is asked before the cell is read in some form, because sqlite3_column_text
    // and its kin may convert the value and change what the type call answers.
    const int storage = sqlite3_column_type(st, i);
    std::optional<FieldType> type = column.type;  // none when not declared
    if (!column.declared && storage == SQLITE_TEXT)
        type = expressionType(st, i);
    auto setText = [&] {
        v.type = ValueType::Text;
        v.text = columnText16(st, i);
    };
    if (storage == SQLITE_NULL) {
        // An empty text field keeps its type although it holds nothing, so the caller sees an
        // empty text. For the other types v stays as it came in, an empty value.
        if (type == FieldType::Text)
            v.type = ValueType::Text;
        return;
    }
    // A blob is a container whatever type its column declares; the name comes out of the bytes.
    if (storage == SQLITE_BLOB) {
        v.type = ValueType::Container;
        v.container = decodeContainer(static_cast<const uint8_t*>(sqlite3_column_blob(st, i)),
                                      static_cast<size_t>(sqlite3_column_bytes(st, i)));
        return;
    }
    if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
        // A number found in a text field is handed out as text, since the field's type decides and
        // not the storage.
        if (type == FieldType::Text)
            return setText();
        readNumber(st, i, v);
        return;
    }
    // text: typed by the field when it holds that type's canonical form; any
    // other cell is read once, as UTF-16
    const FieldType kind = type.value_or(FieldType::Text);
    // Containers and texts have no canonical text form to test, so they leave before the UTF-8
    // copy that the parsers below need.
    if (kind != FieldType::Number && kind != FieldType::Date && kind != FieldType::Time && kind != FieldType::Timestamp)
        return setText();
    const std::string text = columnText8(st, i);
    if (kind == FieldType::Number) {
        if (auto d = canonicalDecimal(text)) {
            v.type = ValueType::Number;
            v.number.digits = std::move(*d);
            return;
        }
    } else if (kind == FieldType::Date) {
        // Only the canonical form counts here. A date field with other text in it falls out of the
        // chain to setText, so the content is shown as it stands and not lost.
        if (auto d = parseIsoDate(text)) {
            v.type = ValueType::Date;
            v.date = *d;
            return;
        }
    } else if (kind == FieldType::Time) {
        if (auto t = parseIsoTime(text)) {
            v.type = ValueType::Time;
            v.time = *t;
            return;
        }
    } else if (auto ts = parseIsoTimestamp(text)) {
        v.type = ValueType::Timestamp;
        v.date = ts->date;
        v.time = ts->time;
        return;
    }
    setText();
}

// Year, month and day all 0 is how an unset date arrives. bindValue stores it as NULL, for a
// timestamp as well, whatever time stands beside it.
bool isEmptyDate(const Date& d)
{
    return d.year == 0 && d.month == 0 && d.day == 0;
}

// Binds one host value; answers an error text for a value that cannot be bound.
std::u16string bindValue(sqlite3_stmt* st, int index, const HostValue& v)
{
    int rc = SQLITE_OK;
    // index counts from 1, as SQLite's markers do, and the error texts show the same number. The
    // copy made by SQLITE_TRANSIENT is needed since the canonical texts are temporaries.
    auto bindText8 = [&](const std::string& s) {
        return sqlite3_bind_text(st, index, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    };
    switch (v.type) {
    case ValueType::Empty: rc = sqlite3_bind_null(st, index); break;
    case ValueType::Text:
        // the host keeps no empty texts: an empty value is NULL
        rc = v.text.empty()
                 ? sqlite3_bind_null(st, index)
                 : sqlite3_bind_text16(st, index, v.text.data(), static_cast<int>(v.text.size() * 2), SQLITE_TRANSIENT);
        break;
    case ValueType::Number: {
        auto canonical = canonicalDecimal(v.number.digits);
        if (!canonical)
            return u"Parameter " + decimalText(index) + u" is not a valid number";
        const char* b = canonical->data();
        const char* e = b + canonical->size();
        int64_t whole = 0;
        // The same choice as in fmNumericBody: a whole number that fits goes in as an integer, the
        // rest as a double. A parameter and a cast of the same digits are therefore stored alike
        // and compare equal.
        if (canonical->find('.') == std::string::npos && fitsInteger(b, e, whole)) {
            rc = sqlite3_bind_int64(st, index, whole);
        } else {
            double d = 0;
            if (std::from_chars(b, e, d).ec != std::errc() || !std::isfinite(d))
                return u"Parameter " + decimalText(index) + u" is out of range";
            rc = sqlite3_bind_double(st, index, d);
        }
        break;
    }
    case ValueType::Boolean: rc = sqlite3_bind_int(st, index, v.boolean ? 1 : 0); break;
    case ValueType::Date:
        rc = isEmptyDate(v.date) ? sqlite3_bind_null(st, index) : bindText8(canonicalDate(v.date));
        break;
    case ValueType::Time: rc = bindText8(canonicalTime(v.time)); break;
    case ValueType::Timestamp:
        rc = isEmptyDate(v.date) ? sqlite3_bind_null(st, index) : bindText8(canonicalTimestamp({v.date, v.time}));
        break;
    case ValueType::Container: {
        // Both parts have to be empty for NULL: a container with a name and no data is a value of
        // its own and is stored with its header.
        if (v.container.bytes.empty() && v.container.name.empty()) {
            rc = sqlite3_bind_null(st, index);
            break;
        }
        const std::vector<uint8_t> blob = encodeContainer(v.container);
        rc = sqlite3_bind_blob64(st, index, blob.data(), blob.size(), SQLITE_TRANSIENT);
        break;
    }
    }
    // An empty answer means success, so a caller can assign it straight to its errorText and test
    // that.
    if (rc != SQLITE_OK)
        return u"Parameter " + decimalText(index) + u" could not be bound";
    return {};
}

// Finalizes on each way out of a block, exceptions included; sqlite3_finalize accepts null, so a
// failed prepare needs no test. A statement has to be gone before its connection closes, as
// sqlite3_close refuses while one is open.
struct Statement {
    sqlite3_stmt* st = nullptr;
    ~Statement() { sqlite3_finalize(st); }
};

}  // namespace

// Joins the model with the database behind it and is itself the schema that translateSql asks. Its
// helpers take no lock of their own: the public methods of HostFile take the mutex and then call
// in, and locking it again from here would block.
struct HostFile::Impl : public DialectSchema {
    // One SQLite connection to the file's database, with the host's functions,
    // its authorizer and its own copy of the system tables (they are TEMP).
    struct Connection {
        // A connection must keep its address once it is open, because the authorizer holds a
        // pointer to it. Copying is therefore deleted, and readers are passed on through
        // unique_ptr.
        Impl* file = nullptr;
        sqlite3* db = nullptr;
        // Set around a prepare or a step and cleared straight after. While it is set authorize
        // lets everything through, so it must not still be set when a caller's statement is
        // prepared.
        bool internal = false;      // the model's own statements pass the authorizer
        std::u16string denied;      // why the authorizer refused a field as a target
        // Compared with generation before a reader runs a query; a difference means that the
        // reader's TEMP tables have to be written again.
        uint64_t systemTables = 0;  // the model generation its system tables show
        Connection() = default;
        Connection(const Connection&) = delete;
        Connection& operator=(const Connection&) = delete;
        ~Connection() { sqlite3_close(db); }
    };

    std::u16string name, path;
    // Queries take it shared and run side by side, each on a reader
    // connection of its own, as a server answers the reads of different
    // sessions in parallel; every other statement and every change of the
    // model takes it alone and runs on the main connection.
    mutable std::shared_mutex mutex;
    // Declared before idleReaders and therefore destroyed after it, so the shared database stays
    // open until the readers are closed.
    Connection main;
    std::string storeName;                                 // the in-memory database all connections share
    // Raised with the lock held alone and read under the shared lock, so a query sees one value
    // from its start to its end.
    uint64_t generation = 1;                               // counts the changes of the system tables
    std::mutex readersMutex;                               // guards the idle readers only
    std::vector<std::unique_ptr<Connection>> idleReaders;  // closed before main, as declared after it
    std::vector<BaseTable> bases;
    std::vector<TableOccurrenceInfo> occurrences;
    std::vector<LayoutInfo> layoutList;
    // The ID counters go up and are not lowered by a drop, so an ID does not pass from one object
    // to another during the file's life.
    uint32_t nextOccurrenceID = kFirstTableOccurrenceID;
    uint32_t nextBaseTableID = kFirstBaseTableID;
    uint32_t nextLayoutID = 1;
    size_t maxResultRows = kDefaultMaxResultRows;

    ~Impl() override = default;

    // -- lookups (callers hold the mutex)
    BaseTable* base(std::u16string_view n)
    {
        // The pointer leads into bases and is valid until a table is added or dropped; code that
        // erases copies the name out first.
        for (auto& b : bases)
            if (hostNamesEqual(b.name, n))
                return &b;
        return nullptr;
    }
    const TableOccurrenceInfo* occurrence(std::u16string_view n) const
    {
        for (auto& o : occurrences)
            if (hostNamesEqual(o.name, n))
                return &o;
        return nullptr;
    }
    BaseTable* baseOfOccurrence(std::u16string_view n)
    {
        // An occurrence leads to its base table by name. Null covers both a missing occurrence and
        // a missing table, so callers need one test.
        const auto* o = occurrence(n);
        return o ? base(o->baseTable) : nullptr;
    }
    static const FieldInfo* field(const BaseTable& b, std::u16string_view n)
    {
        for (auto& f : b.fields)
            if (hostNamesEqual(f.name, n))
                return &f;
        return nullptr;
    }
    const LayoutInfo* layout(std::u16string_view n) const
    {
        for (auto& l : layoutList)
            if (hostNamesEqual(l.name, n))
                return &l;
        return nullptr;
    }
    std::optional<FieldInfo> layoutField(const LayoutInfo& l, std::u16string_view entry)
    {
        // An entry without "::" belongs to the layout's own occurrence. "Orders::Total" is split
        // at the separator, which is 2 units long, and looked up through Orders instead, so a
        // related field is found from the same layout.
        std::u16string_view to = l.tableOccurrence, fieldName = entry;
        if (auto sep = entry.find(u"::"); sep != std::u16string_view::npos) {
            to = entry.substr(0, sep);
            fieldName = entry.substr(sep + 2);
        }
        const BaseTable* b = baseOfOccurrence(to);
        const FieldInfo* f = b ? field(*b, fieldName) : nullptr;
        // Answers a copy, so the result stays good after the lock is released.
        return f ? std::optional<FieldInfo>(*f) : std::nullopt;
    }

    // -- DialectSchema
    std::optional<std::u16string> baseTableOf(std::u16string_view occ) const override
    {
        const auto* o = occurrence(occ);
        return o ? std::optional<std::u16string>(o->baseTable) : std::nullopt;
    }
    bool isTextField(std::u16string_view baseName, std::u16string_view fieldName) const override
    {
        return fieldTypeOf(baseName, fieldName) == FieldType::Text;
    }
    std::optional<FieldType> fieldTypeOf(std::u16string_view baseName, std::u16string_view fieldName) const override
    {
        // The translator asks by the name of the base table here, not by an occurrence; it gets
        // that name from baseTableOf.
        for (auto& b : bases)
            if (hostNamesEqual(b.name, baseName)) {
                const FieldInfo* f = field(b, fieldName);
                return f ? std::optional<FieldType>(f->type) : std::nullopt;
            }
        return std::nullopt;
    }
    int repetitionsOf(std::u16string_view baseName, std::u16string_view fieldName) const override
    {
        // 0 says that the table or the field is missing.
        for (auto& b : bases)
            if (hostNamesEqual(b.name, baseName)) {
                const FieldInfo* f = field(b, fieldName);
                return f ? f->repetitions : 0;
            }
        return 0;
    }

    // A field no statement may set: the record ID, and calculation and summary
    // fields, whose values the host works out itself. Says why in denied.
    static bool refusedTargetName(const BaseTable& b, std::u16string_view fieldName, std::u16string& denied)
    {
        if (hostNamesEqual(fieldName, u"ROWID") || hostNamesEqual(fieldName, u"OID") ||
            hostNamesEqual(fieldName, u"_ROWID_")) {
            denied = u"The record ID cannot be set";
            return true;
        }
        // A name the model does not know is not refused here; the statement then fails in SQLite,
        // with SQLite's own message.
        const FieldInfo* f = field(b, fieldName);
        if (f && f->fieldClass != FieldClass::Normal) {
            denied = u"Field \"" + f->name + u"\" is a " +
                     (f->fieldClass == FieldClass::Calculated ? u"calculation" : u"summary") +
                     u" field and cannot be set";
            return true;
        }
        return false;
    }
    // The authorizer's form: UTF-8 names of a base table and its column.
    bool refusedTarget(const char* table, const char* column, std::u16string& denied)
    {
        // Converts SQLite's narrow names and asks refusedTargetName. Without a table or a column
        // there is nothing to look up.
        if (!table || !column)
            return false;
        try {
            BaseTable* b = base(utf8ToUtf16(table));
            return b && refusedTargetName(*b, utf8ToUtf16(column), denied);
        } catch (...) {
            return true;  // nothing may throw through SQLite
        }
    }

    // SQLITE_UPDATE names the base table (a1) and the column (a2); trigger
    // names the trigger behind an access (the model's own global-field
    // triggers), null for the statement itself.
    static int authorize(void* self, int action, const char* a1, const char* a2, const char*, const char* trigger)
    {
        // SQLite calls this while it prepares a statement, once for each access the statement
        // makes. The answers given here hold for SQL that comes from a caller; the model's own
        // statements leave at the first test.
        auto* connection = static_cast<Connection*>(self);
        if (connection->internal)
            return SQLITE_OK;
        switch (action) {
        case SQLITE_READ:
        case SQLITE_SELECT:
        case SQLITE_FUNCTION:
        case SQLITE_RECURSIVE: return SQLITE_OK;
        case SQLITE_UPDATE:
            // The global-field triggers update their table by themselves, so the field test is for
            // direct updates. An access from a trigger still goes through the table tests below.
            if (trigger == nullptr && connection->file->refusedTarget(a1, a2, connection->denied))
                return SQLITE_DENY;
            [[fallthrough]];
        case SQLITE_INSERT:
        case SQLITE_DELETE: {
            // the system tables are the model's answer, not data to change
            // (compared without allocating: nothing may throw through SQLite)
            const std::string_view table = a1 ? a1 : "";
            // Compared by bare name, so the system tables are refused in whatever schema the
            // statement names them.
            for (auto* sys : kSystemTables)
                if (asciiNameEquals(table, sys))
                    return SQLITE_DENY;
            if (table.size() >= 7 && asciiNameEquals(table.substr(0, 7), u"sqlite_"))
                return SQLITE_DENY;
            return SQLITE_OK;
        }
        default: return SQLITE_DENY;  // PRAGMA, ATTACH, triggers, views, transactions: not the host's SQL
        }
    }

    // Runs one of the model's own statements to its end, with the authorizer open for that time.
    // Rows are stepped over and dropped. errorText is written on failure and left as it was on
    // success, so a series of calls can share one text.
    static int32_t runInternal(Connection& c, const std::u16string& sql, std::u16string& errorText)
    {
        c.internal = true;
        Statement s;
        int rc = sqlite3_prepare16_v2(c.db, sql.data(), static_cast<int>(sql.size() * 2), &s.st, nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
            }
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        }
        c.internal = false;
        if (rc != SQLITE_OK) {
            // Read at once, because s is still open and no other call has touched the connection;
            // a later statement would replace the message.
            errorText = engineText(c.db);
            return hosterror::SQLError;
        }
        return hosterror::None;
    }
    int32_t runInternal(const std::u16string& sql, std::u16string& errorText)
    {
        return runInternal(main, sql, errorText);
    }

    // Rewrites the system tables from the model; the readers follow when next used.
    void refreshSystemTables()
    {
        // Raises the generation first, so that the main connection's copy is marked with the new
        // number. It has to follow each change of the occurrences, base tables or fields, and
        // needs the lock held alone.
        ++generation;
        refreshSystemTables(main);
    }
    void refreshSystemTables(Connection& c)
    {
        c.systemTables = generation;
        std::u16string ignored;
        // Emptied and filled again from the model instead of patched, so the order of the changes
        // made to the model does not matter.
        for (const char16_t* table : kSystemTables)
            runInternal(c, u"DELETE FROM temp." + sqlQuotedName(table), ignored);
        // The inserts are prepared with internal set, as authorize would refuse them otherwise,
        // and the flag is cleared before the rows go in.
        c.internal = true;
        Statement t, f, bt, bf;
        sqlite3_prepare_v2(c.db, "INSERT INTO temp.\"FileMaker_Tables\" VALUES (?, ?, ?, ?, ?)", -1, &t.st, nullptr);
        sqlite3_prepare_v2(c.db, "INSERT INTO temp.\"FileMaker_Fields\" VALUES (?, ?, ?, ?, ?, ?, ?)", -1, &f.st,
                           nullptr);
        sqlite3_prepare_v2(c.db, "INSERT INTO temp.\"FileMaker_BaseTables\" VALUES (?, ?, ?, ?)", -1, &bt.st, nullptr);
        sqlite3_prepare_v2(c.db, "INSERT INTO temp.\"FileMaker_BaseTableFields\" VALUES (?, ?, ?, ?, ?, ?, ?)", -1,
                           &bf.st, nullptr);
        c.internal = false;
        if (!t.st || !f.st || !bt.st || !bf.st)
            return;
        // Copies the text at once, since some callers pass a temporary string, such as the type
        // word with "global " in front.
        auto text = [](sqlite3_stmt* st, int i, const std::u16string& s) {
            sqlite3_bind_text16(st, i, s.data(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
        };
        // the rows of a table's fields, named by the occurrence or the base
        // table; each field shows its table's definition count, as the host's do
        auto fieldRows = [&](sqlite3_stmt* st, const std::u16string& tableName, const BaseTable& b) {
            for (const auto& fi : b.fields) {
                text(st, 1, tableName);
                text(st, 2, fi.name);
                text(st, 3, (fi.global ? std::u16string(u"global ") : std::u16string()) + fieldTypeWord(fi.type));
                sqlite3_bind_int64(st, 4, fi.id);
                text(st, 5, fieldClassWord(fi.fieldClass));
                sqlite3_bind_int64(st, 6, fi.repetitions);
                sqlite3_bind_int64(st, 7, b.modCount);
                // The reset makes the statement ready for the next row. Its bindings stay, but all
                // seven are set again on each pass.
                sqlite3_step(st);
                sqlite3_reset(st);
            }
        };
        // A table with three occurrences gives three rows here and its fields three times in
        // FileMaker_Fields. In the two base-table lists below it and its fields appear once.
        for (const auto& o : occurrences) {
            text(t.st, 1, o.name);
            sqlite3_bind_int64(t.st, 2, o.id);
            text(t.st, 3, o.baseTable);
            text(t.st, 4, name);
            const BaseTable* b = base(o.baseTable);
            sqlite3_bind_int64(t.st, 5, b ? b->modCount : 1);
            sqlite3_step(t.st);
            sqlite3_reset(t.st);
            if (b)
                fieldRows(f.st, o.name, *b);
        }
        for (const auto& b : bases) {
            text(bt.st, 1, b.name);
            sqlite3_bind_int64(bt.st, 2, b.id);
            text(bt.st, 3, u"<Internal>");  // every table is one of this file
            sqlite3_bind_int64(bt.st, 4, b.modCount);
            sqlite3_step(bt.st);
            sqlite3_reset(bt.st);
            fieldRows(bf.st, b.name, b);
        }
    }

    // The main connection creates the database; a reader joins it.
    bool open(Connection& c, bool reader, std::u16string& errorText)
    {
        c.file = this;
        // The first call comes from createInMemory for the main connection and fixes the name;
        // later ones reuse it and meet the same data. The static counter gives each file in the
        // process a name of its own, and with it a database of its own.
        if (storeName.empty()) {
            static std::atomic<uint64_t> files{0};
            storeName = "/moxhost-file-" + std::to_string(++files);
        }
        // Every connection of one process that names the store meets the
        // same database (SQLite's memdb); it lives while one of them is open.
        // A connection is used by one thread at a time (the main one under the
        // file's lock held alone, a reader while checked out), so the engine
        // need not lock it again at each call for every cell.
        if (sqlite3_open_v2(storeName.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            "memdb") != SQLITE_OK) {
            // SQLite usually hands out a handle even when opening fails, and the message is read
            // from it. It is closed by the destructor of Connection.
            errorText = c.db ? engineText(c.db) : u"Could not open the SQL engine";
            return false;
        }
        // What follows belongs to the connection and not to the database: settings, functions and
        // TEMP tables. A reader therefore needs all of it again, and a function registered for the
        // main connection alone would be missing from queries.
        sqlite3* db = c.db;
        // double-quoted text is always a name, never a string
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
        const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
        // The names beginning with fm_ are the ones the translated SQL calls for casts; some
        // bodies are registered a second time under a host name, as numval shares the body of
        // fm_numeric.
        sqlite3_create_function(db, "fm_numeric", 1, flags, nullptr, guarded<fmNumericBody>, nullptr, nullptr);
        sqlite3_create_function(db, "fm_varchar", 1, flags, nullptr, guarded<fmVarcharBody>, nullptr, nullptr);
        sqlite3_create_function(db, "fm_truth", 1, flags, nullptr, guarded<fmTruthBody>, nullptr, nullptr);
        sqlite3_create_function(db, "fm_date", 1, flags, nullptr, guarded<fmDateBody>, nullptr, nullptr);
        sqlite3_create_function(db, "fm_time", 1, flags, nullptr, guarded<fmTimeBody>, nullptr, nullptr);
        sqlite3_create_function(db, "fm_timestamp", 1, flags, nullptr, guarded<fmTimestampBody>, nullptr, nullptr);
        sqlite3_create_function(db, "fm_left", 2, flags, nullptr, guarded<fmLeftBody>, nullptr, nullptr);
        sqlite3_create_function(db, "fm_right", 2, flags, nullptr, guarded<fmRightBody>, nullptr, nullptr);
        sqlite3_create_function(db, "chr", 1, flags, nullptr, guarded<chrBody>, nullptr, nullptr);
        sqlite3_create_function(db, "numval", 1, flags, nullptr, guarded<fmNumericBody>, nullptr, nullptr);
        registerNumberFunctions(db);
        registerDateFunctions(db);
        // Takes the place of SQLite's own upper and lower, which know ASCII alone. SQLITE_UTF16
        // asks for arguments in the form that foldBody reads.
        sqlite3_create_function(db, "upper", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                                guarded<foldBody<unicodeUpper>>, nullptr, nullptr);
        sqlite3_create_function(db, "lower", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                                guarded<foldBody<unicodeLower>>, nullptr, nullptr);
        for (
            const char16_t* setup :
            {u"PRAGMA case_sensitive_like = ON",
             u"CREATE TEMP TABLE \"FileMaker_Tables\" (\"TableName\" VARCHAR, \"TableID\" DECIMAL, \"BaseTableName\" VARCHAR, "
             u"\"BaseFileName\" VARCHAR, \"ModCount\" DECIMAL)",
             u"CREATE TEMP TABLE \"FileMaker_Fields\" (\"TableName\" VARCHAR, \"FieldName\" VARCHAR, \"FieldType\" VARCHAR, "
             u"\"FieldID\" DECIMAL, \"FieldClass\" VARCHAR, \"FieldReps\" DECIMAL, \"ModCount\" DECIMAL)",
             u"CREATE TEMP TABLE \"FileMaker_BaseTables\" (\"BaseTableName\" VARCHAR, \"BaseTableId\" DECIMAL, "
             u"\"Source\" VARCHAR, \"ModCount\" DECIMAL)",
             u"CREATE TEMP TABLE \"FileMaker_BaseTableFields\" (\"BaseTableName\" VARCHAR, \"FieldName\" VARCHAR, "
             u"\"FieldType\" VARCHAR, \"FieldID\" DECIMAL, \"FieldClass\" VARCHAR, \"FieldReps\" DECIMAL, "
             u"\"ModCount\" DECIMAL)",
             u"CREATE TABLE \"mox_rowmod\" (\"tbl\" TEXT, \"rid\" INTEGER, \"n\" INTEGER, PRIMARY KEY (\"tbl\", \"rid\")) "
             u"WITHOUT ROWID"}) {
            // the database's own tables exist already when a reader joins it
            if (reader && std::u16string_view(setup).starts_with(u"CREATE TABLE"))
                continue;
            if (runInternal(c, setup, errorText) != hosterror::None)
                return false;
        }
        // Installed once the setup has run. From here on a statement that changes the schema
        // passes only with internal set.
        sqlite3_set_authorizer(db, &Impl::authorize, &c);
        // The reader's system tables were just created empty; this fills them and marks them with
        // the current generation. The main connection has no tables to show yet.
        if (reader)
            refreshSystemTables(c);
        return true;
    }

    // Tests a schema statement against the model before SQLite sees it, so the caller gets the
    // host's error number and text. applyDDL and dropField rely on it: they use the table and
    // field without testing for null.
    int32_t checkDDL(const TranslatedStatement& ts, std::u16string& errorText)
    {
        // "::" joins a table occurrence and a field in a field reference
        for (const auto& c : ts.columns)
            if (c.name.find(u"::") != std::u16string::npos) {
                errorText = u"The name \"" + c.name + u"\" cannot be used for a field";
                return hosterror::NameNotValid;
            }
        if (ts.kind == StatementKind::CreateTable) {
            if (isReservedTableName(ts.table) || ts.table.empty()) {
                errorText = u"The name \"" + ts.table + u"\" cannot be used for a table";
                return hosterror::NameNotValid;
            }
            // Both lists are searched, because a new table also gets an occurrence under its own
            // name, and an added occurrence may already bear that name although no base table
            // does.
            if (occurrence(ts.table) || base(ts.table)) {
                errorText = u"A table named \"" + ts.table + u"\" already exists";
                return hosterror::NameExists;
            }
            return hosterror::None;
        }
        BaseTable* b = baseOfOccurrence(ts.table);
        if (!b) {
            errorText = u"Table \"" + ts.table + u"\" is missing";
            return hosterror::TableMissing;
        }
        // ADD brings exactly the field in columns[0], whereas the kinds tested next name an
        // existing field in column.
        if (ts.kind == StatementKind::AlterAdd && field(*b, ts.columns[0].name)) {
            errorText = u"A field named \"" + ts.columns[0].name + u"\" already exists in table \"" + ts.table + u"\"";
            return hosterror::NameExists;
        }
        if ((ts.kind == StatementKind::AlterDrop || ts.kind == StatementKind::AlterDefault ||
             ts.kind == StatementKind::CreateIndex || ts.kind == StatementKind::DropIndex) &&
            !field(*b, ts.column)) {
            errorText = u"Field \"" + ts.column + u"\" is missing in table \"" + ts.table + u"\"";
            return hosterror::FieldMissing;
        }
        return hosterror::None;
    }

    // Removes from the layouts one field of a base table, or all of its fields when fieldName is
    // null. It resolves entries through the occurrences, so it has to run before those are erased.
    void dropLayoutFields(const std::u16string& baseName, const std::u16string* fieldName)
    {
        for (auto& l : layoutList) {
            std::erase_if(l.fields, [&](const std::u16string& entry) {
                std::u16string_view to = l.tableOccurrence, fn = entry;
                if (auto sep = entry.find(u"::"); sep != std::u16string::npos) {
                    to = std::u16string_view(entry).substr(0, sep);
                    fn = std::u16string_view(entry).substr(sep + 2);
                }
                const auto* o = occurrence(to);
                // An entry whose occurrence is gone can no longer be resolved and is dropped along
                // with the rest.
                if (!o)
                    return true;
                return hostNamesEqual(o->baseTable, baseName) && (!fieldName || hostNamesEqual(fn, *fieldName));
            });
        }
    }

    // Brings the model in line after SQLite has accepted the statement. It cannot report a
    // failure, so the checks belong in checkDDL and the SQL has to have succeeded by now.
    void applyDDL(const TranslatedStatement& ts)
    {
        switch (ts.kind) {
        case StatementKind::CreateTable: {
            BaseTable b;
            b.name = ts.table;
            b.id = nextBaseTableID++;
            for (const auto& c : ts.columns) {
                // IDs follow the order of the columns from 1 on. The global triggers are made here
                // as well, since the SQLite table exists by now.
                b.fields.push_back({c.name, c.type, FieldClass::Normal, c.global, b.nextFieldID++, c.repetitions});
                if (c.global)
                    createGlobalTriggers(b.name, c.name);
            }
            // Reads the list of fields, so it comes after the loop above, and before b is moved
            // away.
            createModTriggers(b);
            bases.push_back(std::move(b));
            occurrences.push_back({ts.table, nextOccurrenceID++, ts.table});
            break;
        }
        case StatementKind::AlterAdd: {
            BaseTable* b = baseOfOccurrence(ts.table);
            const auto& c = ts.columns[0];
            b->fields.push_back({c.name, c.type, FieldClass::Normal, c.global, b->nextFieldID++, c.repetitions});
            if (c.global)
                createGlobalTriggers(b->name, c.name);
            ++b->modCount;
            // The old trigger lists the columns it watches, so without a new one a change of the
            // added field would not count as a modification.
            createModUpdateTrigger(*b);
            break;
        }
        case StatementKind::AlterDrop: {
            BaseTable* b = baseOfOccurrence(ts.table);
            // Goes first, while the occurrences and the table still answer for the field; b stays
            // valid because this changes layouts alone.
            dropLayoutFields(b->name, &ts.column);
            std::erase_if(b->fields, [&](const FieldInfo& f) { return hostNamesEqual(f.name, ts.column); });
            ++b->modCount;
            break;
        }
        case StatementKind::DropTable: {
            // A copy, since the entry in bases that holds the name is erased below while the name
            // is still needed.
            const std::u16string baseName = baseOfOccurrence(ts.table)->name;
            std::u16string ignored;
            // Dropping a table does not fire its delete trigger, so the counts would stay behind
            // and be met by a later table of the same name.
            runInternal(u"DELETE FROM \"mox_rowmod\" WHERE \"tbl\" = " + sqlStringLiteral(baseName), ignored);
            dropLayoutFields(baseName, nullptr);
            // A layout based on the dropped table stays in the list under its name and ID, but
            // loses its occurrence and fields. This has to come before the occurrences are erased,
            // as it looks them up.
            for (auto& l : layoutList) {
                const auto* o = occurrence(l.tableOccurrence);
                if (o && hostNamesEqual(o->baseTable, baseName)) {
                    l.tableOccurrence.clear();
                    l.fields.clear();
                }
            }
            std::erase_if(occurrences,
                          [&](const TableOccurrenceInfo& o) { return hostNamesEqual(o.baseTable, baseName); });
            std::erase_if(bases, [&](const BaseTable& b) { return hostNamesEqual(b.name, baseName); });
            break;
        }
        case StatementKind::CreateIndex:
        case StatementKind::DropIndex: {
            BaseTable* b = baseOfOccurrence(ts.table);
            // An index leaves fields and records alone; just the definition count moves, which the
            // system tables show as ModCount.
            ++b->modCount;
            break;
        }
        default: return;
        }
        refreshSystemTables();
    }

    // A global field holds one value for the whole table. It is a column like
    // the others, and two triggers keep every record's copy equal: a change in
    // one record is copied to all, and a new record takes the current value.
    // ROWMODID: each record's count of committed changes, in "mox_rowmod".
    // The triggers name the record ID _rowid_: a field may be called rowid.
    // A new record starts at 0; an UPDATE that sets a field of the record
    // (not only a global field, which belongs to no record) adds one.
    std::u16string modTrigger(const std::u16string& b, const char16_t* which) const
    {
        return sqlQuotedName(u"mox_mod_" + b + u"_" + which);
    }

    void createModTriggers(const BaseTable& b)
    {
        // sqlQuotedName makes the form for a name and sqlStringLiteral the one for a value. Both
        // are needed because the table's name stands in the SQL as a table and also as the key in
        // "tbl".
        const std::u16string B = sqlQuotedName(b.name), name = sqlStringLiteral(b.name);
        std::u16string ignored;
        runInternal(u"CREATE TRIGGER " + modTrigger(b.name, u"insert") + u" AFTER INSERT ON " + B +
                        u" BEGIN INSERT OR REPLACE INTO \"mox_rowmod\" VALUES (" + name + u", NEW._rowid_, 0); END",
                    ignored);
        // The count goes with its record, so the side table holds no rows for records that were
        // deleted.
        runInternal(u"CREATE TRIGGER " + modTrigger(b.name, u"delete") + u" AFTER DELETE ON " + B +
                        u" BEGIN DELETE FROM \"mox_rowmod\" WHERE \"tbl\" = " + name +
                        u" AND \"rid\" = OLD._rowid_; END",
                    ignored);
        createModUpdateTrigger(b);
    }

    // Lists the record's own fields, so it follows every ADD and DROP.
    void createModUpdateTrigger(const BaseTable& b)
    {
        std::u16string ignored;
        // Dropped first because a trigger cannot be changed in place. IF EXISTS lets the same
        // method serve a new table, an altered one and the repair after a failed drop.
        runInternal(u"DROP TRIGGER IF EXISTS " + modTrigger(b.name, u"update"), ignored);
        std::u16string columns;
        for (const auto& f : b.fields) {
            if (f.global)
                continue;
            // A repeating field has one column for each repetition. The first bears the field's
            // own name, so three repetitions list the name itself and the columns for 2 and 3.
            for (int r = 1; r <= f.repetitions; ++r)
                columns +=
                    (columns.empty() ? u"" : u", ") + sqlQuotedName(r == 1 ? f.name : repetitionColumnName(f.name, r));
        }
        // With global fields alone there is nothing to watch, and UPDATE OF needs at least one
        // column.
        if (columns.empty())
            return;
        runInternal(u"CREATE TRIGGER " + modTrigger(b.name, u"update") + u" AFTER UPDATE OF " + columns + u" ON " +
                        sqlQuotedName(b.name) + u" BEGIN UPDATE \"mox_rowmod\" SET \"n\" = \"n\" + 1 WHERE \"tbl\" = " +
                        sqlStringLiteral(b.name) + u" AND \"rid\" = NEW._rowid_; END",
                    ignored);
    }

    std::u16string globalTrigger(const std::u16string& b, const std::u16string& f, const char16_t* which) const
    {
        return sqlQuotedName(u"mox_global_" + b + u"_" + f + u"_" + which);
    }

    void createGlobalTriggers(const std::u16string& b, const std::u16string& f)
    {
        const std::u16string B = sqlQuotedName(b), F = sqlQuotedName(f);
        std::u16string ignored;
        // The change is copied to the other records, skipping the changed one and those that
        // already hold the value. IS NOT compares NULL like a value, so clearing the field in one
        // record clears it in the others too; <> would answer unknown there and copy nothing.
        runInternal(u"CREATE TRIGGER " + globalTrigger(b, f, u"update") + u" AFTER UPDATE OF " + F + u" ON " + B +
                        u" BEGIN UPDATE " + B + u" SET " + F + u" = NEW." + F + u" WHERE rowid <> NEW.rowid AND " + F +
                        u" IS NOT NEW." + F + u"; END",
                    ignored);
        // Two updates, of which at most one applies. A new record with a value gives it to all the
        // others; a new record without one takes the value from some other record, and which one
        // does not matter as they are equal. In an empty table the subquery answers NULL and the
        // field stays empty.
        runInternal(u"CREATE TRIGGER " + globalTrigger(b, f, u"insert") + u" AFTER INSERT ON " + B + u" BEGIN UPDATE " +
                        B + u" SET " + F + u" = NEW." + F + u" WHERE NEW." + F +
                        u" IS NOT NULL AND rowid <> NEW.rowid; UPDATE " + B + u" SET " + F + u" = (SELECT " + F +
                        u" FROM " + B + u" WHERE rowid <> NEW.rowid LIMIT 1) WHERE NEW." + F +
                        u" IS NULL AND rowid = NEW.rowid; END",
                    ignored);
    }

    // Needed before the field's column can go, since SQLite refuses to drop a column that a
    // trigger still names. The first failure ends the sequence and is the one reported.
    int32_t dropGlobalTriggers(const std::u16string& b, const std::u16string& f, std::u16string& errorText)
    {
        int32_t rc = runInternal(u"DROP TRIGGER IF EXISTS " + globalTrigger(b, f, u"update"), errorText);
        if (rc == hosterror::None)
            rc = runInternal(u"DROP TRIGGER IF EXISTS " + globalTrigger(b, f, u"insert"), errorText);
        return rc;
    }

    // The host's index on a field goes with the field; SQLite would refuse to
    // drop an indexed column. Both changes happen together or not at all.
    int32_t dropField(const TranslatedStatement& ts, std::u16string& errorText)
    {
        const BaseTable* b = baseOfOccurrence(ts.table);
        std::u16string ignored;
        // From here on the order matters: the index, the global triggers and the modification
        // trigger all name the column, so they go before the statement that drops it.
        runInternal(u"SAVEPOINT mox_drop_field", ignored);
        int32_t rc =
            runInternal(u"DROP INDEX IF EXISTS " + sqlQuotedName(u"mox_idx_" + b->name + u"_" + ts.column), errorText);
        if (rc == hosterror::None) {
            const FieldInfo* f = field(*b, ts.column);
            if (f->global)
                rc = dropGlobalTriggers(b->name, f->name, errorText);
        }
        if (rc == hosterror::None)
            rc = runInternal(u"DROP TRIGGER IF EXISTS " + modTrigger(b->name, u"update"), errorText);
        if (rc == hosterror::None)
            rc = runInternal(ts.sqlite, errorText);
        // The translator may hand over further statements for the same change; they run within the
        // same savepoint, and after a failure the rest are skipped.
        for (const auto& more : ts.more)
            if (rc == hosterror::None)
                rc = runInternal(more, errorText);
        // ROLLBACK TO undoes the work but leaves the savepoint open, so the RELEASE below is
        // needed in both cases. The texts of these two go to ignored and leave the first error in
        // place.
        if (rc != hosterror::None)
            runInternal(u"ROLLBACK TO mox_drop_field", ignored);
        runInternal(u"RELEASE mox_drop_field", ignored);
        if (rc == hosterror::None)
            applyDDL(ts);
        // On success this lists the fields that are left, and after a rollback it makes the
        // trigger for the old ones again. The table is looked up afresh after the model has
        // changed.
        createModUpdateTrigger(*baseOfOccurrence(ts.table));
        return rc;
    }

    // SQLite cannot change a column's default: the table's definition is
    // rewritten in place, which leaves its records as they are. The clause is
    // tried on a table of its own first, so that the definition stays valid.
    int32_t setFieldDefault(const TranslatedStatement& ts, std::u16string& errorText)
    {
        // For this kind of statement ts.sqlite is not a statement but the bare DEFAULT clause,
        // which is set behind a column name.
        BaseTable* b = baseOfOccurrence(ts.table);
        // Reads the first column of one row, both as text and as a number, and binds one optional
        // text. False means that the statement did not prepare or gave no row.
        auto oneValue = [this](const char* sql, const std::u16string* bound, std::u16string& text, int64_t& number) {
            Statement s;
            main.internal = true;
            sqlite3_prepare_v2(main.db, sql, -1, &s.st, nullptr);
            main.internal = false;
            if (!s.st)
                return false;
            if (bound)
                sqlite3_bind_text16(s.st, 1, bound->data(), static_cast<int>(bound->size() * 2), SQLITE_TRANSIENT);
            if (sqlite3_step(s.st) != SQLITE_ROW)
                return false;
            text = columnText16(s.st, 0);
            number = sqlite3_column_int64(s.st, 0);
            return true;
        };
        std::u16string definition, changed, ignoredText;
        int64_t version = 0, ignoredNumber = 0;
        // Fetches the CREATE TABLE text that SQLite keeps and has withFieldDefault put the new
        // clause into it. The old text stays in definition for the way back.
        if (!oneValue("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?", &b->name, definition,
                      ignoredNumber) ||
            !withFieldDefault(definition, ts.column, ts.sqlite, changed)) {
            errorText = u"The default of field \"" + ts.column + u"\" cannot be changed";
            return hosterror::SQLError;
        }
        std::u16string ignored;
        // The column type is left out, so this tests just whether the clause itself can be parsed.
        // On a failure nothing has changed yet and SQLite's message goes to the caller.
        if (int32_t rc = runInternal(u"CREATE TEMP TABLE \"mox_default_check\" (\"v\" " + ts.sqlite + u")", errorText))
            return rc;
        runInternal(u"DROP TABLE temp.\"mox_default_check\"", ignored);
        // Read once before the changes; rewrite raises it on each call, so putting the old text
        // back also gets a number of its own.
        oneValue("PRAGMA schema_version", nullptr, ignoredText, version);
        // Defensive mode forbids writing to sqlite_schema, so it is lifted for these statements
        // and set again on each way out, as is writable_schema. A failure skips the steps between,
        // not the closing ones.
        auto rewrite = [&](const std::u16string& sql) {
            sqlite3_db_config(main.db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
            int32_t rc = runInternal(u"PRAGMA writable_schema = ON", errorText);
            if (rc == hosterror::None)
                rc = runInternal(u"UPDATE sqlite_schema SET sql = " + sqlStringLiteral(sql) +
                                     u" WHERE type = 'table' AND name = " + sqlStringLiteral(b->name),
                                 errorText);
            // a new schema version makes every connection read the definition again
            if (rc == hosterror::None)
                rc = runInternal(u"PRAGMA schema_version = " + decimalText(++version), errorText);
            runInternal(u"PRAGMA writable_schema = OFF", ignored);
            sqlite3_db_config(main.db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
            return rc;
        };
        int32_t rc = rewrite(changed);
        // LIMIT 0 reads no record, but preparing the query makes SQLite parse the new definition.
        // If that fails, the old text is written back and the model stays untouched.
        if (rc == hosterror::None &&
            runInternal(u"SELECT 1 FROM " + sqlQuotedName(b->name) + u" LIMIT 0", errorText) != hosterror::None) {
            rewrite(definition);
            rc = hosterror::SQLError;
        }
        if (rc != hosterror::None)
            return rc;
        ++b->modCount;
        refreshSystemTables();
        return hosterror::None;
    }

    // An empty table gives 0: max is NULL there, which sqlite3_column_int64 reads as 0. A failed
    // prepare gives 0 as well.
    int64_t maxRecordID(const std::u16string& baseName)
    {
        Statement s;
        const std::u16string sql = u"SELECT max(rowid) FROM " + sqlQuotedName(baseName);
        main.internal = true;
        const int rc = sqlite3_prepare16_v2(main.db, sql.data(), static_cast<int>(sql.size() * 2), &s.st, nullptr);
        main.internal = false;
        return rc == SQLITE_OK && sqlite3_step(s.st) == SQLITE_ROW ? sqlite3_column_int64(s.st, 0) : 0;
    }

    // SQLite gives a new record the highest rowid plus one, which after the
    // last records were deleted is an ID the host gave out before. The host
    // never reuses record IDs (a caller may still hold one), so such new
    // records move above the highest ID ever given, in their order; through a
    // free range first, so no two rowids meet on the way.
    void keepRecordIDsUnique(BaseTable& b, int64_t maxBefore)
    {
        const int64_t maxAfter = maxRecordID(b.name);
        // An INSERT that selected no rows ends here too, so the highest ID stays as it was.
        if (maxAfter <= maxBefore)
            return;  // nothing inserted
        if (maxBefore < b.highestRecordID) {
            const std::u16string B = sqlQuotedName(b.name);
            // Example: the highest ID given is 5, records 4 and 5 were deleted, and one is
            // inserted as 4. Then maxBefore is 3, park is 4 + 5 = 9 and shift is 2. The record
            // goes from 4 to 13 and back by 9 - 2 = 7 to 6, the first ID not used before.
            const int64_t park = maxAfter + b.highestRecordID;
            const int64_t shift = b.highestRecordID - maxBefore;
            std::u16string ignored;
            runInternal(u"UPDATE " + B + u" SET rowid = rowid + " + decimalText(park) + u" WHERE rowid > " +
                            decimalText(maxBefore),
                        ignored);
            runInternal(u"UPDATE " + B + u" SET rowid = rowid - " + decimalText(park - shift) + u" WHERE rowid > " +
                            decimalText(park),
                        ignored);
            // the new records' modification counts follow them to their IDs
            const std::u16string name = sqlStringLiteral(b.name);
            runInternal(u"DELETE FROM \"mox_rowmod\" WHERE \"tbl\" = " + name + u" AND \"rid\" > " +
                            decimalText(maxBefore),
                        ignored);
            runInternal(u"INSERT OR REPLACE INTO \"mox_rowmod\" SELECT " + name + u", _rowid_, 0 FROM " + B +
                            u" WHERE _rowid_ > " + decimalText(maxBefore),
                        ignored);
        }
        // Raised even when nothing was moved, because this mark is what remembers an ID after its
        // record has been deleted.
        b.highestRecordID = std::max(b.highestRecordID, maxRecordID(b.name));
    }

    // Everything but a query, with the lock held alone.
    int32_t execute(std::u16string_view sql, const std::vector<HostValue>& params, const RowSink& eachRow,
                    std::u16string& errorText)
    {
        // Translates against the model as it is under this lock; a translation made during the
        // earlier shared hold is not reused.
        TranslatedStatement ts;
        if (!translateSql(sql, *this, ts, errorText))
            return hosterror::SQLError;
        const bool ddl = ts.kind != StatementKind::Query && ts.kind != StatementKind::Insert &&
                         ts.kind != StatementKind::Update && ts.kind != StatementKind::Delete;
        if (ddl)
            if (int32_t rc = checkDDL(ts, errorText))
                return rc;

        // These two run their own sequence of statements and change the model themselves, so they
        // leave before the common path below.
        if (ts.kind == StatementKind::AlterDrop)
            return dropField(ts, errorText);
        if (ts.kind == StatementKind::AlterDefault)
            return setFieldDefault(ts, errorText);

        // run takes a text in denied as the reason for a failed prepare, so one left by an earlier
        // statement has to be cleared.
        main.denied.clear();
        // SQLite's authorizer is told the table of an INSERT but not its columns, so the targets
        // are tested here by name. An UPDATE is tested column by column in authorize.
        if (ts.kind == StatementKind::Insert)
            if (const BaseTable* b = baseOfOccurrence(ts.table))
                for (const auto& target : ts.targets)
                    if (refusedTargetName(*b, target, main.denied)) {
                        errorText = main.denied;
                        return hosterror::FieldCannotBeModified;
                    }

        BaseTable* insertBase = ts.kind == StatementKind::Insert ? baseOfOccurrence(ts.table) : nullptr;
        // Has to be read before the statement runs, since the new records are recognised
        // afterwards as those above this ID.
        const int64_t maxBefore = insertBase ? maxRecordID(insertBase->name) : 0;
        if (int32_t rc = run(main, ts, ddl, params, eachRow, errorText))
            return rc;
        if (ddl) {
            for (const auto& more : ts.more)
                if (int32_t failed = runInternal(more, errorText))
                    return failed;
            // Reached when the main statement and the further ones have succeeded, so the model
            // does not describe a table that SQLite has refused.
            applyDDL(ts);
        }
        if (insertBase)
            keepRecordIDsUnique(*insertBase, maxBefore);
        return hosterror::None;
    }

    // A query, with the lock held shared, runs on a reader of its own, whose
    // system tables are brought up to the model first. Nullopt for any other
    // statement, or when no reader could be had: it then runs alone.
    std::optional<int32_t> query(std::u16string_view sql, const std::vector<HostValue>& params, const RowSink& eachRow,
                                 std::u16string& errorText)
    {
        // Told by the verb, so that any other statement is translated once,
        // alone, and not a first time here for nothing.
        if (!isQueryStatement(sql))
            return std::nullopt;
        TranslatedStatement ts;
        if (!translateSql(sql, *this, ts, errorText))
            return hosterror::SQLError;
        // The verb alone does not settle it; the translated kind does, and a statement that turns
        // out to be no query goes to the exclusive path.
        if (ts.kind != StatementKind::Query)
            return std::nullopt;
        std::unique_ptr<Connection> reader;
        {
            // Held just for taking a reader out or putting it back, not while the query runs, so
            // queries do not wait for one another here.
            std::lock_guard lock(readersMutex);
            if (!idleReaders.empty()) {
                reader = std::move(idleReaders.back());
                idleReaders.pop_back();
            }
        }
        if (!reader) {
            // Opened when no reader is idle, so the list grows to the number of queries that have
            // run at the same time and then stays there.
            reader = std::make_unique<Connection>();
            std::u16string ignored;
            if (!open(*reader, true, ignored))
                return std::nullopt;
        }
        // The model may have changed since this reader last ran. The shared lock keeps generation
        // still from here to the end of the query.
        if (reader->systemTables != generation)
            refreshSystemTables(*reader);
        // An error returned by run does not spoil the reader, and it goes back to the list. If run
        // throws, the unique_ptr closes the reader instead, after the statement inside run has
        // been finalized.
        const int32_t rc = run(*reader, ts, false, params, eachRow, errorText);
        std::lock_guard lock(readersMutex);
        idleReaders.push_back(std::move(reader));
        return rc;
    }

    // Prepares, binds and steps one translated statement on a connection.
    int32_t run(Connection& c, const TranslatedStatement& ts, bool ddl, const std::vector<HostValue>& params,
                const RowSink& eachRow, std::u16string& errorText)
    {
        Statement s;
        c.internal = ddl;  // only DDL built by the translator may change the schema
        int rc = sqlite3_prepare16_v2(c.db, ts.sqlite.data(), static_cast<int>(ts.sqlite.size() * 2), &s.st, nullptr);
        c.internal = false;
        // A refused field has left its reason in denied and gets the host's own error number.
        // Other refusals by the authorizer come out with SQLite's message below.
        if (rc != SQLITE_OK && !c.denied.empty()) {
            errorText = c.denied;
            return hosterror::FieldCannotBeModified;
        }
        if (rc != SQLITE_OK || !s.st) {
            errorText = rc != SQLITE_OK ? engineText(c.db) : u"The statement is empty";
            return hosterror::SQLError;
        }
        const int markers = sqlite3_bind_parameter_count(s.st);
        // Too few values are an error; surplus ones are ignored, since just as many as there are
        // markers get bound.
        if (static_cast<size_t>(markers) > params.size()) {
            errorText = u"The statement has " + decimalText(markers) + u" ? markers but " +
                        decimalText(int64_t(params.size())) + u" values were given";
            return hosterror::ParameterMissing;
        }
        for (int i = 1; i <= markers; ++i) {
            // Assigning the answer also clears errorText while the values bind well.
            errorText = bindValue(s.st, i, params[static_cast<size_t>(i - 1)]);
            if (!errorText.empty())
                return hosterror::SQLError;
        }
        // Set again for the steps, because SQLite may prepare the statement anew during a step
        // when the schema has changed, and it asks the authorizer once more.
        c.internal = ddl;
        size_t rowCount = 0;
        int columns = 0, shown = 0;
        std::vector<ResultColumn> resultTypes;
        HostRow row;
        // FETCH … WITH TIES: the count, and the values that tie a row to the last one
        int64_t tiesAfter = 0;
        std::vector<std::pair<int, std::string>> lastTie, tie;
        auto tieOf = [&](std::vector<std::pair<int, std::string>>& out) {
            out.clear();
            for (int column : ts.tieColumns) {
                // A negative number points at a hidden column. With three shown columns the count
                // stands at index 3, and -2 gives 3 - 1 + 2 = 4, the one just after it.
                const int at = column >= 0 ? column : shown - 1 - column;
                // read from a copy: the cell itself is read again, and reading
                // it as bytes may change its type
                const std::unique_ptr<sqlite3_value, void (*)(sqlite3_value*)> v(
                    sqlite3_value_dup(sqlite3_column_value(s.st, at)), &sqlite3_value_free);
                if (!v)
                    throw std::bad_alloc();
                // The type is kept beside the bytes, so a NULL and an empty text, which both have
                // no bytes, do not count as a tie.
                const int type = sqlite3_value_type(v.get());
                const void* p = sqlite3_value_blob(v.get());
                const auto bytes = static_cast<size_t>(sqlite3_value_bytes(v.get()));
                out.emplace_back(type, p ? std::string(static_cast<const char*>(p), bytes) : std::string());
            }
        };
        while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
            // Asked after the first step: a reader prepares against the schema
            // it saw last, and the step prepares again when that has changed.
            if (rowCount == 0) {
                columns = sqlite3_column_count(s.st);
                resultTypes = resultColumns(s.st, columns);
                shown = columns - ts.hiddenColumns;
                if (ts.hiddenColumns) {
                    // The count is the first hidden column and is read from the first row, where
                    // it serves the whole result.
                    tiesAfter = sqlite3_column_int64(s.st, shown);
                    // A number at or beyond the shown columns would reach into the hidden ones and
                    // tie rows by the wrong values. The message adds 1 because ORDER BY counts
                    // from 1.
                    for (int column : ts.tieColumns)
                        if (column >= shown) {
                            c.internal = false;
                            errorText = u"ORDER BY " + decimalText(column + 1) + u" names no column of the result";
                            return hosterror::SQLError;
                        }
                }
            }
            if (ts.hiddenColumns) {
                tieOf(tie);
                // With a count of 2 and sort keys 5, 7, 7, 8 the first two rows pass, the third
                // passes because it ties with the second, and the fourth ends the loop. A count of
                // 0 stops at the first row, which has no row before it to tie with.
                if (static_cast<int64_t>(rowCount) >= tiesAfter && (rowCount == 0 || tie != lastTie)) {
                    // Ending early is a success, so rc is set to what a finished statement
                    // answers.
                    rc = SQLITE_DONE;
                    break;
                }
                lastTie.swap(tie);
            }
            // Tested before the row is read, so exactly maxResultRows rows have gone to the sink
            // when the error comes. A caller with a sink of its own has to discard them.
            if (rowCount >= maxResultRows) {
                // an endless recursive query must not take the host's memory with it
                c.internal = false;
                errorText = u"The result has more than " + decimalText(int64_t(maxResultRows)) + u" rows";
                return hosterror::SQLError;
            }
            ++rowCount;
            // One row object is used for the whole loop. The sink may move its contents away, as
            // the collecting executeSQL does, so the space is reserved again for each row.
            row.clear();
            row.reserve(static_cast<size_t>(columns));
            for (int col = 0; col < shown; ++col)
                readCell(s.st, col, resultTypes[static_cast<size_t>(col)], row.emplace_back());
            eachRow(row);
        }
        c.internal = false;
        if (rc != SQLITE_DONE) {
            errorText = engineText(c.db);
            return hosterror::SQLError;
        }
        return hosterror::None;
    }
};

HostFile::HostFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here and not in the header because the unique_ptr needs the complete Impl to destroy it.
HostFile::~HostFile() = default;

// The path is kept to be answered by path(); the records live in memory. Null means that SQLite
// could not be opened or set up, and the reason is not passed on.
std::unique_ptr<HostFile> HostFile::createInMemory(std::u16string name, std::u16string path)
{
    auto impl = std::make_unique<Impl>();
    impl->name = std::move(name);
    impl->path = std::move(path);
    std::u16string error;
    if (!impl->open(impl->main, false, error))
        return nullptr;
    return std::unique_ptr<HostFile>(new HostFile(std::move(impl)));
}

const std::u16string& HostFile::name() const
{
    return impl_->name;
}

// Looks at the text alone, so it takes no lock and says nothing about whether the statement would
// succeed.
bool HostFile::changesSchema(std::u16string_view sql)
{
    return isSchemaStatement(sql);
}
const std::u16string& HostFile::path() const
{
    return impl_->path;
}

int32_t HostFile::executeSQL(std::u16string_view sql, const std::vector<HostValue>& params, HostRows& rows,
                             std::u16string& errorText)
{
    rows.clear();
    // The sink moves each row into rows, which leaves the row object empty for run to fill again.
    const int32_t rc = executeSQL(
        sql, params, [&rows](HostRow& row) { rows.push_back(std::move(row)); }, errorText);
    // Rows may have arrived before the failure, for instance ahead of the row limit, so a failed
    // call leaves none.
    if (rc != hosterror::None)
        rows.clear();
    return rc;
}

int32_t HostFile::executeSQL(std::u16string_view sql, const std::vector<HostValue>& params, const RowSink& eachRow,
                             std::u16string& errorText)
{
    errorText.clear();
    bool memory = false;
    try {
        std::optional<int32_t> answer;
        {
            // The inner block ends the shared hold before the lock is taken alone below; asking
            // for it while still holding the shared one would wait forever.
            std::shared_lock lock(impl_->mutex);
            answer = impl_->query(sql, params, eachRow, errorText);
        }
        // An answer is given for a query that ran and also for one that failed, so a failing query
        // is not tried a second time on the main connection.
        if (answer)
            return *answer;
        // Anything else may change the file: alone, translated again, since
        // the model may have changed between the two holds; no row was
        // handed over.
        errorText.clear();
        std::lock_guard lock(impl_->mutex);
        // This inner try sits inside the exclusive hold, so the flag is put right before another
        // thread can use the main connection. The outer handlers then turn the exception into an
        // error number, and the caller sees no exception derived from std::exception.
        try {
            return impl_->execute(sql, params, eachRow, errorText);
        } catch (const std::exception&) {
            impl_->main.internal = false;  // never leave the authorizer open after a failure
            throw;
        }
    } catch (const std::bad_alloc&) {
        memory = true;
    } catch (const std::exception&) {
    }
    errorText = memory ? u"Memory error" : u"An unexpected error occurred";
    return memory ? 2 : hosterror::Unexpected;  // 2: the host's "Memory error"
}

void HostFile::setMaxResultRows(size_t rows)
{
    // Queries read the limit under the shared lock, so a new value waits for the running ones to
    // finish and holds for the next.
    std::lock_guard lock(impl_->mutex);
    impl_->maxResultRows = rows;
}

int32_t HostFile::addTableOccurrence(std::u16string_view name, std::u16string_view baseTableOrOccurrence,
                                     std::u16string& errorText)
{
    std::lock_guard lock(impl_->mutex);
    errorText.clear();
    // "::" is refused because it separates an occurrence from a field; a name containing it would
    // be split at the wrong place by layoutField.
    if (name.empty() || isReservedTableName(name) || name.find(u"::") != std::u16string_view::npos) {
        errorText = u"The name \"" + std::u16string(name) + u"\" cannot be used for a table occurrence";
        return hosterror::NameNotValid;
    }
    if (impl_->occurrence(name)) {
        errorText = u"A table occurrence named \"" + std::u16string(name) + u"\" already exists";
        return hosterror::NameExists;
    }
    // The name of a base table is tried first and that of an occurrence second. In both cases the
    // base table's own name is stored, so occurrences do not form chains.
    BaseTable* b = impl_->base(baseTableOrOccurrence);
    if (!b)
        b = impl_->baseOfOccurrence(baseTableOrOccurrence);
    if (!b) {
        errorText = u"Table \"" + std::u16string(baseTableOrOccurrence) + u"\" is missing";
        return hosterror::TableMissing;
    }
    impl_->occurrences.push_back({std::u16string(name), impl_->nextOccurrenceID++, b->name});
    impl_->refreshSystemTables();
    return hosterror::None;
}

int32_t HostFile::addLayout(std::u16string_view name, std::u16string_view tableOccurrence,
                            const std::vector<std::u16string>& fields, std::u16string& errorText)
{
    std::lock_guard lock(impl_->mutex);
    errorText.clear();
    if (name.empty()) {
        errorText = u"A layout needs a name";
        return hosterror::NameNotValid;
    }
    const auto* o = impl_->occurrence(tableOccurrence);
    if (!o) {
        errorText = u"Table occurrence \"" + std::u16string(tableOccurrence) + u"\" is missing";
        return hosterror::TableMissing;
    }
    // Takes the occurrence's name as the model spells it, not as the caller typed it. The ID stays
    // 0 until the fields have been checked, so a refused layout uses up no number.
    LayoutInfo l{std::u16string(name), 0, o->name, fields};
    // The first missing field refuses the whole layout. Entries of the form "TO::Field" are looked
    // up through their own occurrence.
    for (const auto& f : fields)
        if (!impl_->layoutField(l, f)) {
            errorText = u"Field \"" + f + u"\" of layout \"" + l.name + u"\" is missing";
            return hosterror::FieldMissing;
        }
    l.id = impl_->nextLayoutID++;
    // The system tables show no layouts, so they need no rewriting here.
    impl_->layoutList.push_back(std::move(l));
    return hosterror::None;
}

int32_t HostFile::setFieldClass(std::u16string_view tableOccurrence, std::u16string_view fieldName,
                                FieldClass fieldClass, std::u16string& errorText)
{
    std::lock_guard lock(impl_->mutex);
    errorText.clear();
    BaseTable* b = impl_->baseOfOccurrence(tableOccurrence);
    if (!b) {
        errorText = u"Table occurrence \"" + std::u16string(tableOccurrence) + u"\" is missing";
        return hosterror::TableMissing;
    }
    for (auto& f : b->fields)
        if (hostNamesEqual(f.name, fieldName)) {
            // The class sits with the base table, so the change shows through all of its
            // occurrences. refusedTargetName reads it the next time a statement tries to set the
            // field.
            f.fieldClass = fieldClass;
            ++b->modCount;
            impl_->refreshSystemTables();
            return hosterror::None;
        }
    errorText = u"Field \"" + std::u16string(fieldName) + u"\" is missing";
    return hosterror::FieldMissing;
}

std::vector<TableOccurrenceInfo> HostFile::tableOccurrences() const
{
    // The getters from here on answer copies: a reference into the model could change or vanish as
    // soon as the shared lock is released.
    std::shared_lock lock(impl_->mutex);
    return impl_->occurrences;
}

std::optional<TableOccurrenceInfo> HostFile::findTableOccurrence(std::u16string_view name) const
{
    std::shared_lock lock(impl_->mutex);
    const auto* o = impl_->occurrence(name);
    return o ? std::optional<TableOccurrenceInfo>(*o) : std::nullopt;
}

std::optional<std::vector<FieldInfo>> HostFile::fieldsOfTableOccurrence(std::u16string_view tableOccurrence) const
{
    std::shared_lock lock(impl_->mutex);
    const BaseTable* b = impl_->baseOfOccurrence(tableOccurrence);
    // Nullopt says that the occurrence is missing; an occurrence whose table has no fields gives
    // an empty list instead.
    return b ? std::optional<std::vector<FieldInfo>>(b->fields) : std::nullopt;
}

std::optional<FieldInfo> HostFile::findField(std::u16string_view tableOccurrence, std::u16string_view fieldName) const
{
    std::shared_lock lock(impl_->mutex);
    const BaseTable* b = impl_->baseOfOccurrence(tableOccurrence);
    const FieldInfo* f = b ? Impl::field(*b, fieldName) : nullptr;
    return f ? std::optional<FieldInfo>(*f) : std::nullopt;
}

std::vector<LayoutInfo> HostFile::layouts() const
{
    std::shared_lock lock(impl_->mutex);
    return impl_->layoutList;
}

std::optional<LayoutInfo> HostFile::findLayout(std::u16string_view name) const
{
    std::shared_lock lock(impl_->mutex);
    const auto* l = impl_->layout(name);
    return l ? std::optional<LayoutInfo>(*l) : std::nullopt;
}

std::optional<FieldInfo> HostFile::findLayoutField(std::u16string_view layoutName, std::u16string_view fieldName) const
{
    std::shared_lock lock(impl_->mutex);
    const auto* l = impl_->layout(layoutName);
    // The name may be a plain field of the layout's occurrence or "TO::Field". It is looked up in
    // the tables, so a field is found even if it is not placed on the layout.
    return l ? impl_->layoutField(*l, fieldName) : std::nullopt;
}

bool HostFile::recordExists(std::u16string_view tableOccurrence, int64_t recordId) const
{
    std::shared_lock lock(impl_->mutex);
    const BaseTable* b = impl_->baseOfOccurrence(tableOccurrence);
    if (!b)
        return false;
    // SQLite knows base tables and not occurrences, so the statement names the base table. The ID
    // is bound as a value, and a missing table or a failed prepare counts as no record.
    const std::u16string sql = u"SELECT 1 FROM " + sqlQuotedName(b->name) + u" WHERE rowid = ?";
    Statement s;
    if (sqlite3_prepare16_v2(impl_->main.db, sql.data(), static_cast<int>(sql.size() * 2), &s.st, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_int64(s.st, 1, recordId);
    return sqlite3_step(s.st) == SQLITE_ROW;
}

std::vector<int64_t> HostFile::recordIDs(std::u16string_view tableOccurrence) const
{
    std::shared_lock lock(impl_->mutex);
    std::vector<int64_t> ids;
    const BaseTable* b = impl_->baseOfOccurrence(tableOccurrence);
    if (!b)
        return ids;
    // Sorted, so the IDs come in ascending order, which is also the order in which they were given
    // out. A missing occurrence and an empty table both give an empty list.
    const std::u16string sql = u"SELECT rowid FROM " + sqlQuotedName(b->name) + u" ORDER BY rowid";
    Statement s;
    if (sqlite3_prepare16_v2(impl_->main.db, sql.data(), static_cast<int>(sql.size() * 2), &s.st, nullptr) != SQLITE_OK)
        return ids;
    while (sqlite3_step(s.st) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(s.st, 0));
    return ids;
}

}  // namespace moxhost
