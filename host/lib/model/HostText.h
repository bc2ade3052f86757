// Text helpers of the hosted-file model: UTF-8/UTF-16 conversion, and the one
// canonical text form in which dates, times, timestamps and numbers are kept
// in SQLite, so that `=` and ordering compare them correctly.
#pragma once

#include "../HostValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace moxhost::model {

std::u16string utf8ToUtf16(std::string_view text);  // invalid bytes become U+FFFD
std::string utf16ToUtf8(std::u16string_view text);  // lone surrogates become U+FFFD
std::u16string decimalText(int64_t value);
inline std::u16string ascii16(std::string_view text)
{
    return std::u16string(text.begin(), text.end());
}

// Canonical forms: date "YYYY-MM-DD"; time "HH:MM:SS" with ".f" (1-6 digits,
// no trailing zeros) when there is a fraction; timestamp "date time".
std::string canonicalDate(const Date& d);
std::string canonicalTime(const Time& t);
std::string canonicalTimestamp(const Timestamp& ts);

// Strict readers of the typed-literal forms: "YYYY-MM-DD", "HH:MM[:SS[.f]]",
// "YYYY-MM-DD[ HH:MM[:SS[.f]]]". Values out of range are refused; a time
// (not a timestamp's) may exceed 24 hours, as a duration.
std::optional<Date> parseIsoDate(std::string_view text);
std::optional<Time> parseIsoTime(std::string_view text);
std::optional<Timestamp> parseIsoTimestamp(std::string_view text);

// Lenient readers for CAST: also "M/D/YYYY" dates, " AM"/" PM" after a time,
// and a timestamp text for a date or a time (its part is taken). Surrounding
// blanks are ignored.
std::optional<Date> parseDateLenient(std::string_view text);
std::optional<Time> parseTimeLenient(std::string_view text);
std::optional<Timestamp> parseTimestampLenient(std::string_view text);

// Decimal text ("-12", "3.25") of a double, without exponent, at most 15
// significant digits, no trailing fraction zeros.
std::string decimalFromDouble(double value);
// A number text: optional sign, digits, optional fraction, optional exponent.
bool isNumberText(std::string_view text);
// Canonical decimal form of a number text (see HostValue's Decimal).
std::optional<std::string> canonicalDecimal(std::string_view text);

}  // namespace moxhost::model
