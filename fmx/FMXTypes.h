// Basic types of the host's plug-in interface: fixed-size numbers, the error
// record every host call fills, the native value types and the opaque object
// types. The host owns every object; the plug-in only holds pointers to them.
#pragma once

#include <cstdint>
#include <exception>
#include <new>

// Export and import of the host library's functions.
//  - The host library itself is built with MOX_FMX_BUILDING_HOST.
//  - The Windows form of the plug-in defines and exports the nine newer
//    functions itself (forwarders bound at start-up), so it builds with
//    MOX_FMX_PLUGIN_EXPORTS_NEWER: those nine are then declared as its own
//    exports instead of imports from the host library.
//  - MOX_FMX_WEAK_IMPORTS makes every import weak (the macOS form links weakly
//    so that it loads into hosts that lack the newest functions).
#if defined(_WIN32)
#if defined(MOX_FMX_BUILDING_HOST)
#define FMX_API __declspec(dllexport)
#define FMX_NEWER_API __declspec(dllexport)
#else
#define FMX_API __declspec(dllimport)
#if defined(MOX_FMX_PLUGIN_EXPORTS_NEWER)
#define FMX_NEWER_API __declspec(dllexport)
#else
#define FMX_NEWER_API __declspec(dllimport)
#endif
#endif
#define FMX_PLUGIN_EXPORT __declspec(dllexport)
#else
#if defined(MOX_FMX_WEAK_IMPORTS) && !defined(MOX_FMX_BUILDING_HOST)
#define FMX_API __attribute__((weak, visibility("default")))
#else
#define FMX_API __attribute__((visibility("default")))
#endif
#define FMX_NEWER_API FMX_API
#define FMX_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

namespace fmx {

using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using uchar = unsigned char;
using unichar16 = unsigned short;  // one UTF-16 code unit
using errcode = std::int16_t;      // the host's error number, 0 = no error
using ptrtype = std::uintptr_t;    // pointer-sized unsigned
using fmxptrtype = std::intptr_t;  // pointer-sized signed

// The error record of one host call: set to version 1 and code 0 before the
// call, read right after it.
struct _fmxcpt {
    enum : int32 { kNoErr = 0, kBadAlloc = 1, kUnknown = 2 };
    int32 version = 1;
    int32 code = kNoErr;

    // Code 1 becomes std::bad_alloc, code 2 a general std::exception; any
    // other code raises nothing.
    void Check() const
    {
        if (code == kBadAlloc)
            throw std::bad_alloc();
        if (code == kUnknown)
            throw std::exception();
    }
};

// Native types of a host value.
enum DataType : int32 {
    kDTInvalid = 0,
    kDTText = 1,
    kDTNumber = 2,
    kDTDate = 3,
    kDTTime = 4,
    kDTTimeStamp = 5,
    kDTBinary = 6,
    kDTBoolean = 7
};

// Locale kinds a locale is made from.
enum LocaleType : int32 {
    kLocaleInvalid = 0,
    kLocaleSystem = 1  // the host's system locale
};

// Byte encodings the text calls accept besides UTF-16.
enum TextEncoding : int32 { kEncodingUTF8 = 1 };

// Flag bits of a registered calculation function.
enum FunctionFlags : uint32 { kMayEvaluateOnServer = 0x0001, kDisplayInAllDialogs = 0xFF00 };

// Opaque host objects. Their layout is the host's; the classes in
// FMXClasses.h only add inline calls of the C functions.
class Locale;
class Text;
class FixPt;
class DateTime;
class BinaryData;
class QuadChar;
class Data;
class DataVect;
class RowVect;
class ExprEnv;

// The callback of a registered calculation function. It answers a host error
// number (0 = the result is set).
using ExtPluginType = errcode (*)(int16 functionId, const ExprEnv& environment, const DataVect& parameters,
                                  Data& result);

}  // namespace fmx
