// Free functions over ucstring (and 8-bit std::string where the system needs
// them): trims by one fixed white-space set, ASCII-only case rules, name/value
// cutting, number texts, the boolean reading of a text, the comparison key of
// names, searching and replacing. None keeps state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "text/ucstring.h"

// The "not found" position of the search functions.
inline constexpr std::size_t npos = static_cast<std::size_t>(-1);

// The white-space set of every 16-bit trim.
bool charIsSpace(unichar c);
// The ASCII blank set (U+0009 to U+000D, U+0020) of the 8-bit trims.
bool charIsASCIISpace(char c);

ucstring stringTrimT(const ucstring& working, bool left, bool right);
std::string stringTrimT(const std::string& working, bool left, bool right);
ucstring stringTrim(const ucstring& working);
ucstring stringTrimLeft(const ucstring& working);
ucstring stringTrimRight(const ucstring& working);
std::string stringTrim(const std::string& working);
std::string stringTrimLeft(const std::string& working);
std::string stringTrimRight(const std::string& working);

ucstring stringLeft(const ucstring& working, std::size_t count);
ucstring stringRight(const ucstring& working, std::size_t count);

ucstring stringChangeCaseT(const ucstring& working, bool upper);
std::string stringChangeCaseT(const std::string& working, bool upper);
ucstring stringUpperCase(const ucstring& working);
std::string stringUpperCase(const std::string& working);
ucstring stringLowerCase(const ucstring& working);
std::string stringLowerCase(const std::string& working);
// Upper-cases the first unit after white space, lower-cases every other letter.
ucstring stringTitleCase(const ucstring& working);

// The part before the first delimiter, trimmed; empty when there is none.
ucstring stringName(const ucstring& working, unichar delimiter);
// The part after the first delimiter, untrimmed; empty when there is none.
ucstring stringValue(const ucstring& working, unichar delimiter);

// strtol/wcstol rules over the whole text, 64-bit in both builds.
std::int64_t stringToInteger(const std::string& working, std::int8_t base = 10);
std::int64_t stringToInteger(const ucstring& working, std::int8_t base = 10);
// wcstod rules over the whole text; a decimal number gives the double nearest
// to it in both builds.
double stringToDouble(const ucstring& working);
std::string stringFromInteger(std::int64_t value);
// "%.*g" with the given precision.
std::string stringFromDouble(double value, int precision);

bool stringParseBoolean(const std::string& inWorking);
bool stringParseBoolean(const ucstring& working);

// Trimmed and ASCII upper-cased: the comparison key of names.
ucstring stringNormalize(const ucstring& working);
std::string stringNormalize(const std::string& working);
// Whether stringNormalize(working) equals `normalized`, found without
// building it: the lookups by name run on every call.
bool stringNormalizesTo(const ucstring& working, const ucstring& normalized);

bool stringHasDigits(const std::string& working);

// Position of the |occurrence|-th match counted from `start` (rightwards for a
// positive occurrence, leftwards for a negative one), or npos.
std::size_t stringFindNth(const ucstring& working, const ucstring& find, bool caseInsensitive, std::size_t start,
                          std::int16_t occurrence);
std::size_t stringFindNth(const ucstring& working, unichar find, bool caseInsensitive, std::size_t start,
                          std::int16_t occurrence);
std::size_t stringFindNth(const std::string& working, const std::string& find, bool caseInsensitive, std::size_t start,
                          std::int16_t occurrence);
std::size_t stringFindNth(const std::string& working, char find, bool caseInsensitive, std::size_t start,
                          std::int16_t occurrence);

// Every occurrence replaced; text that a replacement inserted is never searched again.
ucstring stringReplaceAll(const ucstring& working, const ucstring& find, const ucstring& replacement,
                          bool caseInsensitive);
ucstring stringReplaceAll(const ucstring& working, unichar find, unichar replacement, bool caseInsensitive);
std::string stringReplaceAll(const std::string& working, const std::string& find, const std::string& replacement,
                             bool caseInsensitive);
std::string stringReplaceAll(const std::string& working, char find, char replacement, bool caseInsensitive);
void stringReplaceAllInPlace(ucstring* ioWorking, const ucstring& find, const ucstring& replacement,
                             bool caseInsensitive);
void stringReplaceAllInPlace(ucstring* ioWorking, unichar find, unichar replacement, bool caseInsensitive);
void stringReplaceAllInPlace(std::string* ioWorking, const std::string& find, const std::string& replacement,
                             bool caseInsensitive);
void stringReplaceAllInPlace(std::string* ioWorking, char find, char replacement, bool caseInsensitive);

bool stringStartsWith(const ucstring& working, const ucstring& search, bool caseInsensitive);
bool stringEndsWith(const ucstring& working, const ucstring& search, bool caseInsensitive);

bool stringIsAlphaNumericT(const ucstring& working, bool checkAlpha, bool checkNumeric, bool whitespaceOK,
                           bool decimalOK, bool allowMultipleDecimals);
bool stringIsNumeric(const ucstring& working, bool decimalOK, bool whitespaceOK, bool allowMultipleDecimals);
