// The basic Carbon integer types and result codes that the macOS form's file,
// date and system calls use, declared here for the build without Apple frameworks.
#pragma once

#include <cstdint>

extern "C" {

typedef std::uint8_t UInt8;
typedef std::int8_t SInt8;
typedef std::uint16_t UInt16;
typedef std::int16_t SInt16;
typedef std::uint32_t UInt32;
typedef std::int32_t SInt32;
typedef std::uint64_t UInt64;
typedef std::int64_t SInt64;

typedef SInt16 OSErr;
typedef SInt32 OSStatus;
typedef UInt32 OSType;

enum { noErr = 0 };

}  // extern "C"
