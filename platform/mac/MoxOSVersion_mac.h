// Operating-system queries and file dates of the macOS form.
#pragma once

#include <cstdint>
#include <string>

#include "MoxDateTime.h"
#include "standin/apple/CFDate.h"
#include "standin/apple/UTCUtils.h"

// "Mac OS X 10.6.8 (Intel, 64-bit)" from the system-version query, with the
// three numbers written to the pointers given; empty text and zeros when the
// query fails.
std::string macOSVersion(std::uint16_t* outMajor = nullptr, std::uint16_t* outMinor = nullptr,
                         std::uint16_t* outPatch = nullptr);
// Core Foundation's version number equals the argument, or its whole part does.
bool macOSVersionE(double version);
// Core Foundation's version number is below the argument.
bool macOSVersionLT(double version);

// The date's parts in the current calendar and time zone; milliseconds 0.
MoxDateTimeComponents decodeCFDateTime(CFDateRef date);
// The file system's UTC moment as local time; the fraction of a second is dropped.
void setDateTime(MoxDateTime& target, const UTCDateTime& value);
