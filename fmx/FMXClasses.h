// The C++ face of the host's plug-in interface: thin classes over the C calls
// of FMXCalls.h. Each method makes one call with a fresh error record and
// raises on its code (1: std::bad_alloc, 2: std::exception). The classes are
// handles to host objects: they cannot be made or destroyed directly; the
// owning forms (TextAutoPtr ...) make them through the host and give them back.
#pragma once

#include "fmx/FMXCalls.h"

#include <atomic>
#include <exception>
#include <type_traits>
#include <utility>

namespace fmx {

namespace detail {
// One host call with its own error record, checked afterwards.
template <class F>
inline auto call(F&& f) -> decltype(f(std::declval<_fmxcpt&>()))
{
    // The record must be new for each call: it starts at code 0, so a failure left by an earlier
    // call cannot be taken for one of this call.
    _fmxcpt x;
    // A void result cannot be held in a variable, so void calls take a branch of their own. The
    // test is made at compile time, and only the fitting branch is instantiated.
    if constexpr (std::is_void_v<decltype(f(x))>) {
        f(x);
        x.Check();
    } else {
        // The result is held back until the record has been checked. On code 1 or 2 it is dropped
        // and the caller gets the exception; any other code, say 5, raises nothing and the result
        // is returned as it came.
        auto r = f(x);
        x.Check();
        return r;
    }
}
// A weakly linked plug-in on a host that lacks one of the newer functions sees
// its address as null; such a call then answers as the Windows form's unbound
// forwarders do instead of jumping to address 0.
template <class Fn>
inline bool newerBound(Fn* fn) noexcept
{
#if defined(MOX_FMX_WEAK_IMPORTS) && !defined(_WIN32) && !defined(MOX_FMX_BUILDING_HOST)
    // A weak function the loader could not find has a null address. The test therefore has to come
    // before the call, on the same function that is about to be called.
    return fn != nullptr;
#else
    (void)fn;
    // In the other builds the address is not tested, so the callers' early returns are never taken
    // and the call always goes ahead.
    return true;
#endif
}
// Answered by those newer methods that return an errcode. Newer methods with other result types
// answer 0 or false instead, because 1223 would look like a real ID there.
inline constexpr errcode kNewerUnbound = 1223;
}  // namespace detail

// Deleting all four makes a local variable, a copy or a plain delete of a handle a compile error.
// The classes have no data members, and `this` is simply the host's address, passed on to the C
// call. Adding a field or a virtual function would read or write host memory by a layout the host
// does not know.
#define FMX_HANDLE_CLASS(Name)  \
    Name() = delete;            \
    ~Name() = delete;           \
    Name(const Name&) = delete; \
    Name& operator=(const Name&) = delete

// Says which locale a text is to be read in: Data::SetAsText takes one beside the text, and
// Data::GetLocale answers the one of a value.
class Locale {
public:
    FMX_HANDLE_CLASS(Locale);
    int32 GetType() const
    {
        return detail::call([&](_fmxcpt& x) { return FM_Locale_GetType(this, x); });
    }
    void Assign(const Locale& other)
    {
        detail::call([&](_fmxcpt& x) { FM_Locale_Assign(this, other, x); });
    }
};

// Lengths follow the form of the characters: the Unicode calls count 16-bit units, the UTF-8 and
// byte calls count bytes. The letter é is length 1 for AssignUnicodeWithLength but byteLength 2
// for AssignUTF8.
class Text {
public:
    FMX_HANDLE_CLASS(Text);
    uint32 GetSize() const
    {
        return detail::call([&](_fmxcpt& x) { return FM_Text_GetSize(this, x); });
    }
    void AssignUnicodeWithLength(const unichar16* s, uint32 length)
    {
        detail::call([&](_fmxcpt& x) { FM_Text_AssignUnicodeWithLength(this, s, length, x); });
    }
    // char16_t and unichar16 (unsigned short) are distinct types of 16 bits each, so u"..."
    // strings need this overload. The cast changes only the pointer type; no character is
    // converted.
    void AssignUnicodeWithLength(const char16_t* s, uint32 length)
    {
        AssignUnicodeWithLength(reinterpret_cast<const unichar16*>(s), length);
    }
    // There is no length to pass, so the string must end with a 0 unit. Text that may contain a 0
    // unit needs AssignUnicodeWithLength.
    void AssignUnicode(const unichar16* s)
    {
        detail::call([&](_fmxcpt& x) { FM_Text_AssignUnicode(this, s, x); });
    }
    void AssignUTF8(const char* s, uint32 byteLength)
    {
        detail::call([&](_fmxcpt& x) { FM_Text_AssignWithLength(this, s, byteLength, kEncodingUTF8, x); });
    }
    // With the defaults the host gets position 0 and the largest uint32, 4294967295, a size beyond
    // that of any real text. AppendText has the same defaults, but adds to this text where SetText
    // replaces it.
    void SetText(const Text& other, uint32 position = 0, uint32 size = 0xFFFFFFFFu)
    {
        detail::call([&](_fmxcpt& x) { FM_Text_SetText(this, other, position, size, x); });
    }
    void AppendText(const Text& other, uint32 position = 0, uint32 size = 0xFFFFFFFFu)
    {
        detail::call([&](_fmxcpt& x) { FM_Text_AppendText(this, other, position, size, x); });
    }
    // The caller provides the buffer, with room for at least `size` units, that is 2 * size bytes.
    // GetSize tells how much text there is to ask for.
    void GetUnicode(unichar16* s, uint32 position, uint32 size) const
    {
        detail::call([&](_fmxcpt& x) { FM_Text_GetUnicode(this, s, position, size, x); });
    }
    void GetUnicode(char16_t* s, uint32 position, uint32 size) const
    {
        GetUnicode(reinterpret_cast<unichar16*>(s), position, size);
    }
    // bufferSize is in bytes and can differ from GetSize, since one UTF-16 unit may take up to
    // three bytes in UTF-8: 10 units may need 30 bytes.
    uint32 GetBytes(char* buffer, uint32 bufferSize, int32 encoding = kEncodingUTF8) const
    {
        return detail::call([&](_fmxcpt& x) { return FM_Text_GetBytes(this, buffer, bufferSize, encoding, x); });
    }
    // The host compares the two objects. Comparing the pointers would only tell whether both are
    // the same object.
    bool operator==(const Text& other) const
    {
        return detail::call([&](_fmxcpt& x) { return FM_Text_operatorEQ(this, other, x); });
    }
};

// Numbers are changed in place through the Assign methods, so the object must already exist,
// usually held by a FixPtAutoPtr.
class FixPt {
public:
    FMX_HANDLE_CLASS(FixPt);
    void AssignInt(int32 v)
    {
        detail::call([&](_fmxcpt& x) { FM_FixPt_AssignInt(this, v, x); });
    }
    void AssignInt64(int64 v)
    {
        detail::call([&](_fmxcpt& x) { FM_FixPt_AssignInt64(this, v, x); });
    }
    void AssignDouble(double v)
    {
        detail::call([&](_fmxcpt& x) { FM_FixPt_AssignDouble(this, v, x); });
    }
    void AssignFixPt(const FixPt& v)
    {
        detail::call([&](_fmxcpt& x) { FM_FixPt_AssignFixPt(this, v, x); });
    }
    // The only Assign of this class with an answer. The bool is the host's own result and comes
    // besides the exceptions for codes 1 and 2, so a caller that ignores it can miss what the host
    // reported.
    bool AssignText(const Text& v)
    {
        return detail::call([&](_fmxcpt& x) { return FM_FixPt_AssignText(this, v, x); });
    }
    int32 AsLong() const
    {
        return detail::call([&](_fmxcpt& x) { return FM_FixPt_AsLong(this, x); });
    }
    int64 AsLong64() const
    {
        return detail::call([&](_fmxcpt& x) { return FM_FixPt_AsLong64(this, x); });
    }
    double AsFloat() const
    {
        return detail::call([&](_fmxcpt& x) { return FM_FixPt_AsFloat(this, x); });
    }
    // Writes into a Text the caller already holds, so no new object is handed out and there is
    // nothing to give back.
    void AsText(Text& out) const
    {
        detail::call([&](_fmxcpt& x) { FM_FixPt_AsText(this, out, x); });
    }
    int32 GetPrecision() const
    {
        return detail::call([&](_fmxcpt& x) { return FM_FixPt_GetPrecision(this, x); });
    }
    void SetPrecision(int32 p)
    {
        detail::call([&](_fmxcpt& x) { FM_FixPt_SetPrecision(this, p, x); });
    }
};

class DateTime {
public:
    FMX_HANDLE_CLASS(DateTime);
    // The order is month, day, year: 31 December 2024 is passed as (12, 31, 2024). All three are
    // int16, so the compiler does not notice swapped arguments.
    void SetNormalizedDate(int16 month, int16 day, int16 year)
    {
        detail::call([&](_fmxcpt& x) { FM_DateTime_SetNormalizedDate(this, month, day, year, x); });
    }
    // The hour is an int32 while minute and second are int16, and GetHour has the same wider type.
    // Storing the hour in an int16 could cut off a large value.
    void SetNormalizedTime(int32 hour, int16 minute, int16 second, int32 microsecond)
    {
        detail::call([&](_fmxcpt& x) { FM_DateTime_SetNormalizedTime(this, hour, minute, second, microsecond, x); });
    }
    int16 GetYear() const
    {
        return detail::call([&](_fmxcpt& x) { return FM_DateTime_GetYear(this, x); });
    }
    int16 GetMonth() const
    {
        return detail::call([&](_fmxcpt& x) { return FM_DateTime_GetMonth(this, x); });
    }
    int16 GetDay() const
    {
        return detail::call([&](_fmxcpt& x) { return FM_DateTime_GetDay(this, x); });
    }
    int32 GetHour() const
    {
        return detail::call([&](_fmxcpt& x) { return FM_DateTime_GetHour(this, x); });
    }
    int16 GetMinute() const
    {
        return detail::call([&](_fmxcpt& x) { return FM_DateTime_GetMinute(this, x); });
    }
    int16 GetSec() const
    {
        return detail::call([&](_fmxcpt& x) { return FM_DateTime_GetSec(this, x); });
    }
    int32 GetUSec() const
    {
        return detail::call([&](_fmxcpt& x) { return FM_DateTime_GetUSec(this, x); });
    }
    int32 GetDaysSinceEpoch() const
    {
        return detail::call([&](_fmxcpt& x) { return FM_DateTime_GetDaysSinceEpoch(this, x); });
    }
    bool operator==(const DateTime& o) const
    {
        return detail::call([&](_fmxcpt& x) { return FM_DateTime_operatorEQ(this, o, x); });
    }
};

class QuadChar {
public:
    FMX_HANDLE_CLASS(QuadChar);
    // Answers the character by value, so it cannot be used to change one. A different code needs a
    // new object, made by the four-character form of QuadCharAutoPtr.
    char operator[](int32 i) const
    {
        return detail::call([&](_fmxcpt& x) { return FM_QuadChar_At(this, i, x); });
    }
    bool operator==(const QuadChar& o) const
    {
        return detail::call([&](_fmxcpt& x) { return FM_QuadChar_operatorEQ(this, o, x); });
    }
};

// Holds streams of bytes, each with a QuadChar type. Readers go from type to number with GetIndex,
// or from number to type with GetType, and then use that number for GetSize and GetData.
class BinaryData {
public:
    FMX_HANDLE_CLASS(BinaryData);
    void Assign(const BinaryData& o)
    {
        detail::call([&](_fmxcpt& x) { FM_BinaryData_Assign(this, o, x); });
    }
    int32 GetCount() const
    {
        return detail::call([&](_fmxcpt& x) { return FM_BinaryData_GetCount(this, x); });
    }
    int32 GetIndex(const QuadChar& t) const
    {
        return detail::call([&](_fmxcpt& x) { return FM_BinaryData_GetIndex(this, t, x); });
    }
    void GetType(int32 index, QuadChar& t) const
    {
        detail::call([&](_fmxcpt& x) { FM_BinaryData_GetType(this, index, t, x); });
    }
    uint32 GetSize(int32 index) const
    {
        return detail::call([&](_fmxcpt& x) { return FM_BinaryData_GetSize(this, index, x); });
    }
    // offset and amount let a stream be read in pieces. One of 10000 bytes goes through a
    // 4096-byte buffer as (0, 4096), (4096, 4096) and (8192, 1808). The buffer must hold `amount`
    // bytes, and the returned errcode has to be tested as well, since it is not raised.
    errcode GetData(int32 index, uint32 offset, uint32 amount, void* buffer) const
    {
        return detail::call([&](_fmxcpt& x) { return FM_BinaryData_GetData(this, index, offset, amount, buffer, x); });
    }
    errcode Add(const QuadChar& t, uint32 amount, const void* buffer)
    {
        return detail::call([&](_fmxcpt& x) { return FM_BinaryData_Add(this, t, amount, buffer, x); });
    }
    bool Remove(const QuadChar& t)
    {
        return detail::call([&](_fmxcpt& x) { return FM_BinaryData_Remove(this, t, x); });
    }
    void RemoveAll()
    {
        detail::call([&](_fmxcpt& x) { FM_BinaryData_RemoveAll(this, x); });
    }
    void GetFileName(Text& name) const
    {
        detail::call([&](_fmxcpt& x) { FM_BinaryData_GetFileName(this, name, x); });
    }
    void SetFileName(const Text& name)
    {
        detail::call([&](_fmxcpt& x) { FM_BinaryData_SetFileName(this, name, x); });
    }
    // First step of adding a stream in pieces: AddBegin fills `context`, AddAppend is called with
    // that value for each piece, and AddFinish ends it. On kNewerUnbound nothing has been written
    // to `context`, so the later steps must not use it. Add is the way that needs no newer
    // function.
    errcode AddBegin(const QuadChar& t, uint32* context)
    {
        if (!detail::newerBound(&FM_BinaryData_AddBegin))
            return detail::kNewerUnbound;
        return detail::call([&](_fmxcpt& x) { return FM_BinaryData_AddBegin(this, t, context, x); });
    }
    // Each of the three steps tests its own function, so none relies on the test made by another.
    errcode AddAppend(uint32 context, uint32 amount, const void* buffer)
    {
        if (!detail::newerBound(&FM_BinaryData_AddAppend))
            return detail::kNewerUnbound;
        return detail::call([&](_fmxcpt& x) { return FM_BinaryData_AddAppend(this, context, amount, buffer, x); });
    }
    errcode AddFinish(uint32 context)
    {
        if (!detail::newerBound(&FM_BinaryData_AddFinish))
            return detail::kNewerUnbound;
        return detail::call([&](_fmxcpt& x) { return FM_BinaryData_AddFinish(this, context, x); });
    }
};

// One value of any native type. Failures come in two ways: codes 1 and 2 of the error record are
// raised, while the errcode of the Set methods and ConvertData is only returned and must be tested
// by the caller.
class Data {
public:
    FMX_HANDLE_CLASS(Data);
    void Assign(const Data& o)
    {
        detail::call([&](_fmxcpt& x) { FM_Data_Assign(this, o, x); });
    }
    // The default passes kDTInvalid (0), so the cleared value is given no real type unless the
    // caller names one.
    void Clear(int32 newNativeType = kDTInvalid)
    {
        detail::call([&](_fmxcpt& x) { FM_Data_Clear(this, newNativeType, x); });
    }
    bool IsEmpty() const
    {
        return detail::call([&](_fmxcpt& x) { return FM_Data_IsEmpty(this, x); });
    }
    bool IsValid() const
    {
        return detail::call([&](_fmxcpt& x) { return FM_Data_IsValid(this, x); });
    }
    int32 GetNativeType() const
    {
        return detail::call([&](_fmxcpt& x) { return FM_Data_GetNativeType(this, x); });
    }
    errcode ConvertData(int32 nativeType)
    {
        return detail::call([&](_fmxcpt& x) { return FM_Data_ConvertData(this, nativeType, x); });
    }
    // The host answers a pointer, which is dereferenced only after the error check. The reference
    // is no owner: its address must never go into a HostAutoPtr, which would delete an object it
    // does not own. The same goes for the other getters here that return references.
    const Locale& GetLocale() const
    {
        return *detail::call([&](_fmxcpt& x) { return FM_Data_GetLocale(this, x); });
    }
    const Text& GetAsText() const
    {
        return *detail::call([&](_fmxcpt& x) { return FM_Data_GetAsText(this, x); });
    }
    const FixPt& GetAsNumber() const
    {
        return *detail::call([&](_fmxcpt& x) { return FM_Data_GetAsNumber(this, x); });
    }
    const DateTime& GetAsDate() const
    {
        return *detail::call([&](_fmxcpt& x) { return FM_Data_GetAsDate(this, x); });
    }
    const DateTime& GetAsTime() const
    {
        return *detail::call([&](_fmxcpt& x) { return FM_Data_GetAsTime(this, x); });
    }
    const DateTime& GetAsTimeStamp() const
    {
        return *detail::call([&](_fmxcpt& x) { return FM_Data_GetAsTimeStamp(this, x); });
    }
    bool GetAsBoolean() const
    {
        return detail::call([&](_fmxcpt& x) { return FM_Data_GetAsBoolean(this, x); });
    }
    const BinaryData& GetBinaryData() const
    {
        return *detail::call([&](_fmxcpt& x) { return FM_Data_GetBinaryData(this, x); });
    }
    // nativeType is separate from the kind of value passed, and each setter defaults to its
    // matching type, here kDTText (1). SetAsNumber(n, kDTText) thus hands the host a number
    // together with type 1.
    errcode SetAsText(const Text& t, const Locale& l, int32 nativeType = kDTText)
    {
        return detail::call([&](_fmxcpt& x) { return FM_Data_SetAsText(this, t, l, nativeType, x); });
    }
    errcode SetAsNumber(const FixPt& n, int32 nativeType = kDTNumber)
    {
        return detail::call([&](_fmxcpt& x) { return FM_Data_SetAsNumber(this, n, nativeType, x); });
    }
    errcode SetAsDate(const DateTime& d, int32 nativeType = kDTDate)
    {
        return detail::call([&](_fmxcpt& x) { return FM_Data_SetAsDate(this, d, nativeType, x); });
    }
    errcode SetAsTime(const DateTime& d, int32 nativeType = kDTTime)
    {
        return detail::call([&](_fmxcpt& x) { return FM_Data_SetAsTime(this, d, nativeType, x); });
    }
    errcode SetAsTimeStamp(const DateTime& d, int32 nativeType = kDTTimeStamp)
    {
        return detail::call([&](_fmxcpt& x) { return FM_Data_SetAsTimeStamp(this, d, nativeType, x); });
    }
    errcode SetAsBoolean(bool b, int32 nativeType = kDTBoolean)
    {
        return detail::call([&](_fmxcpt& x) { return FM_Data_SetAsBoolean(this, b, nativeType, x); });
    }
    errcode SetBinaryData(const BinaryData& b, bool forceBinaryNativeType)
    {
        return detail::call([&](_fmxcpt& x) { return FM_Data_SetBinaryData(this, b, forceBinaryNativeType, x); });
    }
    // Without the newer function the answer is 0, not kNewerUnbound: the result is a font ID, and
    // 1223 would be taken for one.
    uint16 GetPostscriptFontID(const Text& fontName) const
    {
        if (!detail::newerBound(&FM_Data_GetPostscriptFontID))
            return 0;
        return detail::call([&](_fmxcpt& x) { return FM_Data_GetPostscriptFontID(this, fontName, x); });
    }
    // On a host without the function, false is answered and fontName keeps its former text, so it
    // must be read only after true.
    bool GetPostscriptFontInfo(uint16 fontId, Text& fontName) const
    {
        if (!detail::newerBound(&FM_Data_GetPostscriptFontInfo))
            return false;
        return detail::call([&](_fmxcpt& x) { return FM_Data_GetPostscriptFontInfo(this, fontId, fontName, x); });
    }
};

// The list form of Data: the parameters of a calculation function, the parameters of an SQL call,
// and one row of a RowVect.
class DataVect {
public:
    FMX_HANDLE_CLASS(DataVect);
    uint32 Size() const
    {
        return detail::call([&](_fmxcpt& x) { return FM_DataVect_Size(this, x); });
    }
    bool IsEmpty() const
    {
        return detail::call([&](_fmxcpt& x) { return FM_DataVect_IsEmpty(this, x); });
    }
    void Clear()
    {
        detail::call([&](_fmxcpt& x) { FM_DataVect_Clear(this, x); });
    }
    void PushBack(const Data& d)
    {
        detail::call([&](_fmxcpt& x) { FM_DataVect_PushBack(this, d, x); });
    }
    // The one method of this class that hands an object over to the caller. Pass the pointer to
    // DataAutoPtr::adoptOwned at once, so that it is given back even if a later step raises.
    Data* PopBack()
    {
        return detail::call([&](_fmxcpt& x) { return FM_DataVect_PopBack(this, x); });
    }
    // The index goes to the host with no check against Size() here. The reference stays the
    // host's, unlike the pointer PopBack answers.
    const Data& At(uint32 i) const
    {
        return *detail::call([&](_fmxcpt& x) { return FM_DataVect_At(this, i, x); });
    }
    // Reaches the element's text in one host call, where At(i).GetAsText() makes two. The other
    // AtAs methods do the same for their types.
    const Text& AtAsText(uint32 i) const
    {
        return *detail::call([&](_fmxcpt& x) { return FM_DataVect_AtAsText(this, i, x); });
    }
    const FixPt& AtAsNumber(uint32 i) const
    {
        return *detail::call([&](_fmxcpt& x) { return FM_DataVect_AtAsNumber(this, i, x); });
    }
    const DateTime& AtAsDate(uint32 i) const
    {
        return *detail::call([&](_fmxcpt& x) { return FM_DataVect_AtAsDate(this, i, x); });
    }
    const DateTime& AtAsTime(uint32 i) const
    {
        return *detail::call([&](_fmxcpt& x) { return FM_DataVect_AtAsTime(this, i, x); });
    }
    const DateTime& AtAsTimeStamp(uint32 i) const
    {
        return *detail::call([&](_fmxcpt& x) { return FM_DataVect_AtAsTimeStamp(this, i, x); });
    }
    bool AtAsBoolean(uint32 i) const
    {
        return detail::call([&](_fmxcpt& x) { return FM_DataVect_AtAsBoolean(this, i, x); });
    }
    const BinaryData& AtAsBinaryData(uint32 i) const
    {
        return *detail::call([&](_fmxcpt& x) { return FM_DataVect_AtAsBinaryData(this, i, x); });
    }
};

// The result of ExecuteFileSQL. It can only be read here: At(row) answers a DataVect, whose own At
// then picks the column.
class RowVect {
public:
    FMX_HANDLE_CLASS(RowVect);
    uint32 Size() const
    {
        return detail::call([&](_fmxcpt& x) { return FM_RowVect_Size(this, x); });
    }
    bool IsEmpty() const
    {
        return detail::call([&](_fmxcpt& x) { return FM_RowVect_IsEmpty(this, x); });
    }
    const DataVect& At(uint32 i) const
    {
        return *detail::call([&](_fmxcpt& x) { return FM_RowVect_At(this, i, x); });
    }
};

class ExprEnv {
public:
    FMX_HANDLE_CLASS(ExprEnv);
    // The outcome goes into a Data the caller already holds; the return value is only the error
    // number. Use `result` after a 0.
    errcode Evaluate(const Text& expression, Data& result) const
    {
        return detail::call([&](_fmxcpt& x) { return FM_ExprEnv_Evaluate(this, expression, result, x); });
    }
    errcode ExecuteFileSQL(const Text& expression, const Text& fileName, const DataVect& parameters,
                           RowVect& result) const
    {
        return detail::call(
            [&](_fmxcpt& x) { return FM_ExprEnv_ExecuteFileSQL(this, expression, fileName, parameters, result, x); });
    }
    // Gives the whole result as one Data, not as a RowVect. Each separator is a single 16-bit
    // unit, so a character outside the basic plane, which takes two units, does not fit.
    errcode ExecuteFileSQLTextResult(const Text& expression, const Text& fileName, const DataVect& parameters,
                                     Data& result, uint16 columnSeparator, uint16 rowSeparator) const
    {
        return detail::call([&](_fmxcpt& x) {
            return FM_ExprEnv_ExecuteFileSQLTextResult(this, expression, fileName, parameters, result, columnSeparator,
                                                       rowSeparator, x);
        });
    }
    // Answers 0 on a host without the function, as does FileID, so 0 must not be used as a key for
    // stored per-session or per-file data.
    ptrtype SessionID() const
    {
        if (!detail::newerBound(&FM_ExprEnv_SessionID))
            return 0;
        return detail::call([&](_fmxcpt& x) { return FM_ExprEnv_SessionID(this, x); });
    }
    ptrtype FileID() const
    {
        if (!detail::newerBound(&FM_ExprEnv_FileID))
            return 0;
        return detail::call([&](_fmxcpt& x) { return FM_ExprEnv_FileID(this, x); });
    }

    // Static, since registering needs no environment object. The pair of pluginId and functionId
    // is what UnRegisterExternalFunction later takes, so keep both. typeFlags combines
    // FunctionFlags bits: 0x0001 | 0xFF00 gives 0xFF01.
    static errcode RegisterExternalFunction(const QuadChar& pluginId, int16 functionId, const Text& name,
                                            const Text& prototype, int16 minArgs, int16 maxArgs, uint32 typeFlags,
                                            ExtPluginType funcPtr)
    {
        return detail::call([&](_fmxcpt& x) {
            return FM_ExprEnv_RegisterExternalFunction(pluginId, functionId, name, prototype, minArgs, maxArgs,
                                                       typeFlags, funcPtr, x);
        });
    }
    // Adds a description to the plain form. On kNewerUnbound nothing has been registered, and the
    // caller can still use RegisterExternalFunction, which has no such test.
    static errcode RegisterExternalFunctionEx(const QuadChar& pluginId, int16 functionId, const Text& name,
                                              const Text& prototype, const Text& description, int16 minArgs,
                                              int16 maxArgs, uint32 typeFlags, ExtPluginType funcPtr)
    {
        if (!detail::newerBound(&FM_ExprEnv_RegisterExternalFunctionEx))
            return detail::kNewerUnbound;
        return detail::call([&](_fmxcpt& x) {
            return FM_ExprEnv_RegisterExternalFunctionEx(pluginId, functionId, name, prototype, description, minArgs,
                                                         maxArgs, typeFlags, funcPtr, x);
        });
    }
    static errcode UnRegisterExternalFunction(const QuadChar& pluginId, int16 functionId)
    {
        return detail::call([&](_fmxcpt& x) { return FM_ExprEnv_UnRegisterExternalFunction(pluginId, functionId, x); });
    }
};

#undef FMX_HANDLE_CLASS

namespace detail {
// The host's delete call of each object kind, and its name for the report.
inline void hostDelete(Locale* p, _fmxcpt& x)
{
    // The overload is picked by the pointer's type at compile time. A new handle class needs both
    // a hostDelete and a hostDeleteName, declared above deleteAndReport: the argument types live
    // in fmx, not in detail, so overloads declared after the template would not be found.
    FM_Locale_Delete(p, x);
}
inline void hostDelete(Text* p, _fmxcpt& x)
{
    FM_Text_Delete(p, x);
}
inline void hostDelete(FixPt* p, _fmxcpt& x)
{
    FM_FixPt_Delete(p, x);
}
inline void hostDelete(DateTime* p, _fmxcpt& x)
{
    FM_DateTime_Delete(p, x);
}
inline void hostDelete(QuadChar* p, _fmxcpt& x)
{
    FM_QuadChar_Delete(p, x);
}
inline void hostDelete(BinaryData* p, _fmxcpt& x)
{
    FM_BinaryData_Delete(p, x);
}
inline void hostDelete(Data* p, _fmxcpt& x)
{
    FM_Data_Delete(p, x);
}
inline void hostDelete(DataVect* p, _fmxcpt& x)
{
    FM_DataVect_Delete(p, x);
}
inline void hostDelete(RowVect* p, _fmxcpt& x)
{
    FM_RowVect_Delete(p, x);
}
inline void hostDelete(ExprEnv* p, _fmxcpt& x)
{
    FM_ExprEnv_Delete(p, x);
}
inline const char* hostDeleteName(const Locale*)
{
    // String literals last as long as the program, so a report may keep the pointer it is given.
    return "FM_Locale_Delete";
}
inline const char* hostDeleteName(const Text*)
{
    return "FM_Text_Delete";
}
inline const char* hostDeleteName(const FixPt*)
{
    return "FM_FixPt_Delete";
}
inline const char* hostDeleteName(const DateTime*)
{
    return "FM_DateTime_Delete";
}
inline const char* hostDeleteName(const QuadChar*)
{
    return "FM_QuadChar_Delete";
}
inline const char* hostDeleteName(const BinaryData*)
{
    return "FM_BinaryData_Delete";
}
inline const char* hostDeleteName(const Data*)
{
    return "FM_Data_Delete";
}
inline const char* hostDeleteName(const DataVect*)
{
    return "FM_DataVect_Delete";
}
inline const char* hostDeleteName(const RowVect*)
{
    return "FM_RowVect_Delete";
}
inline const char* hostDeleteName(const ExprEnv*)
{
    return "FM_ExprEnv_Delete";
}
}  // namespace detail

// Where a delete the host refused is told. An owner goes away in destructors,
// often while another error unwinds, so it never raises the refusal: it is
// only told. The plug-in's debug log installs itself here; until something is
// installed (or after null) nothing is told.
using HostDeleteFailureReport = void (*)(const char* deleteCall, int32 code) noexcept;
namespace detail {
// Atomic, so that installing a report on one thread and a failing delete on another do not race.
// Being an inline variable, it is one object for all source files of the module.
inline std::atomic<HostDeleteFailureReport> gDeleteFailureReport{nullptr};
template <class T>
inline void deleteAndReport(T* p) noexcept
{
    // The code is read directly instead of through Check, because an exception leaving this
    // noexcept function would end the program. The test is also wider: a code 5, which Check lets
    // pass, is reported here.
    _fmxcpt x;
    hostDelete(p, x);
    if (x.code == _fmxcpt::kNoErr)
        return;
    // Loaded once into a local, so the pointer tested is the one called even if another thread
    // installs null in between. Only the type of p matters to hostDeleteName, so the pointer is
    // not followed after the delete.
    if (HostDeleteFailureReport report = gDeleteFailureReport.load())
        report(hostDeleteName(p), x.code);
}
}  // namespace detail
// Installs the report and answers the previous one.
inline HostDeleteFailureReport setHostDeleteFailureReport(HostDeleteFailureReport report) noexcept
{
    // The swap is one atomic step. A thread that has already loaded the previous report may still
    // call it afterwards, so that function must stay callable for a while. The answered value lets
    // the caller put the old report back.
    return detail::gDeleteFailureReport.exchange(report);
}

// Owner of one host object, given back to the host when the owner goes. A
// failed delete is told to the installed report, never raised.
template <class T>
class HostAutoPtr {
public:
    // Two owners of one pointer would delete it twice, so copying is ruled out. It also makes the
    // derived owners immovable, except DataAutoPtr, which declares its own move constructor.
    HostAutoPtr(const HostAutoPtr&) = delete;
    HostAutoPtr& operator=(const HostAutoPtr&) = delete;
    ~HostAutoPtr() { reset(); }

    T* get() const { return p_; }
    // A const owner still gives a non-const object: const protects which object is held, not its
    // contents. Neither this nor operator* tests for null.
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    // An owner can be empty after release(), after reset() without an argument, after being moved
    // from, or when the newer BinaryDataAutoPtr form found no host function.
    explicit operator bool() const { return p_ != nullptr; }
    // Hands the object to the caller, who gives it back to the host.
    T* release()
    {
        T* p = p_;
        p_ = nullptr;
        return p;
    }
    // The new pointer is stored before the old object is deleted, so the owner never holds a
    // deleted one in between. np must not be the pointer already held: reset(get()) would delete
    // the object and keep its address.
    void reset(T* np = nullptr) noexcept
    {
        T* old = p_;
        p_ = np;
        if (old != nullptr)
            detail::deleteAndReport(old);
    }

protected:
    HostAutoPtr() = default;
    // Takes the answer of a constructor call: on an error code the object the
    // host answered (if any) is given back before the error is raised.
    void adopt(T* p, const _fmxcpt& x)
    {
        // These are the codes on which Check raises. With any other code the object is kept like a
        // normal answer.
        if (x.code == _fmxcpt::kBadAlloc || x.code == _fmxcpt::kUnknown) {
            if (p != nullptr)
                detail::deleteAndReport(p);
            // p_ is still null at this point. The base is already built when a derived constructor
            // raises, so ~HostAutoPtr runs; had p_ been set, the object would be deleted a second
            // time.
            x.Check();
        }
        p_ = p;
    }
    T* p_ = nullptr;
};

class LocaleAutoPtr : public HostAutoPtr<Locale> {
public:
    // Explicit, so that a plain int32 is not silently turned into a host object where an owner is
    // expected.
    explicit LocaleAutoPtr(int32 localeType = kLocaleSystem)
    {
        _fmxcpt x;
        // adopt takes the record by reference and reads it only after the host call among its
        // arguments has returned, so it sees the code of that call. The other owners rely on this
        // too.
        adopt(FM_Locale_Constructor1(localeType, x), x);
    }
    explicit LocaleAutoPtr(const Locale& copy)
    {
        _fmxcpt x;
        adopt(FM_Locale_Constructor2(copy, x), x);
    }
};

class TextAutoPtr : public HostAutoPtr<Text> {
public:
    TextAutoPtr()
    {
        _fmxcpt x;
        adopt(FM_Text_Constructor1(x), x);
    }
};

class FixPtAutoPtr : public HostAutoPtr<FixPt> {
public:
    // Without arguments this makes the number 0 with precision 16. The copy form below takes no
    // precision of its own.
    explicit FixPtAutoPtr(int32 value = 0, int32 precision = 16)
    {
        _fmxcpt x;
        adopt(FM_FixPt_Constructor1(value, precision, x), x);
    }
    explicit FixPtAutoPtr(const FixPt& copy)
    {
        _fmxcpt x;
        adopt(FM_FixPt_Constructor2(copy, x), x);
    }
};

class DateTimeAutoPtr : public HostAutoPtr<DateTime> {
public:
    DateTimeAutoPtr()
    {
        _fmxcpt x;
        adopt(FM_DateTime_Constructor1(x), x);
    }
    explicit DateTimeAutoPtr(const DateTime& copy)
    {
        _fmxcpt x;
        adopt(FM_DateTime_Constructor2(copy, x), x);
    }
};

class QuadCharAutoPtr : public HostAutoPtr<QuadChar> {
public:
    QuadCharAutoPtr()
    {
        _fmxcpt x;
        adopt(FM_QuadChar_Constructor1(x), x);
    }
    QuadCharAutoPtr(char c0, char c1, char c2, char c3)
    {
        _fmxcpt x;
        adopt(FM_QuadChar_Constructor2(c0, c1, c2, c3, x), x);
    }
    explicit QuadCharAutoPtr(const QuadChar& copy)
    {
        _fmxcpt x;
        adopt(FM_QuadChar_Constructor3(copy, x), x);
    }
};

class BinaryDataAutoPtr : public HostAutoPtr<BinaryData> {
public:
    BinaryDataAutoPtr()
    {
        _fmxcpt x;
        adopt(FM_BinaryData_Constructor1(x), x);
    }
    explicit BinaryDataAutoPtr(const BinaryData& copy)
    {
        _fmxcpt x;
        adopt(FM_BinaryData_Constructor2(copy, x), x);
    }
    BinaryDataAutoPtr(const Text& name, const QuadChar& streamType, uint32 amount, const void* buffer)
    {
        _fmxcpt x;
        adopt(FM_BinaryData_Constructor3(name, streamType, amount, buffer, x), x);
    }
    // The newer form: one file stream, its type chosen by the host.
    BinaryDataAutoPtr(const Text& name, uint32 amount, const void* buffer)
    {
        // Nothing is raised here; the owner is just left empty. Callers of this form must test it
        // with operator bool before use, or fall back on the form with a stream type.
        if (!detail::newerBound(&FM_BinaryData_Constructor4))
            return;
        _fmxcpt x;
        adopt(FM_BinaryData_Constructor4(name, amount, buffer, x), x);
    }
};

class DataAutoPtr : public HostAutoPtr<Data> {
public:
    DataAutoPtr()
    {
        _fmxcpt x;
        adopt(FM_Data_Constructor1(x), x);
    }
    explicit DataAutoPtr(const Data& copy)
    {
        _fmxcpt x;
        adopt(FM_Data_Constructor2(copy, x), x);
    }
    // Takes over a value the host handed out (DataVect::PopBack).
    static DataAutoPtr adoptOwned(Data* owned) { return DataAutoPtr(owned, 0); }
    // release() empties the source, so only the new owner deletes the object. There is no move
    // assignment; an existing owner takes another object through reset().
    DataAutoPtr(DataAutoPtr&& o) noexcept { p_ = o.release(); }

private:
    DataAutoPtr(Data* owned, int) { p_ = owned; }
};

class DataVectAutoPtr : public HostAutoPtr<DataVect> {
public:
    DataVectAutoPtr()
    {
        _fmxcpt x;
        adopt(FM_DataVect_Constructor1(x), x);
    }
};

class RowVectAutoPtr : public HostAutoPtr<RowVect> {
public:
    RowVectAutoPtr()
    {
        _fmxcpt x;
        adopt(FM_RowVect_Constructor1(x), x);
    }
};

class ExprEnvAutoPtr : public HostAutoPtr<ExprEnv> {
public:
    // get() of this owner is what the host's cCurrentEnv call-back takes as the environment to
    // fill.
    ExprEnvAutoPtr()
    {
        _fmxcpt x;
        adopt(FM_ExprEnv_Constructor1(x), x);
    }
};

}  // namespace fmx
