// The host library's C functions. Every call takes an error record as its last
// argument; the host sets its code to 1 for an allocation failure and to 2 for
// any other failure of the call itself (a refused SQL statement is not such a
// failure: it comes back as the answered host error number).
// Objects come from the Constructor calls and go back through the Delete call.
#pragma once

#include "fmx/FMXTypes.h"

extern "C" {

// ---- Locale
FMX_API fmx::Locale* FM_Locale_Constructor1(fmx::int32 localeType, fmx::_fmxcpt& _x);
FMX_API fmx::Locale* FM_Locale_Constructor2(const fmx::Locale& copy, fmx::_fmxcpt& _x);
FMX_API void FM_Locale_Delete(void* self, fmx::_fmxcpt& _x);
FMX_API void FM_Locale_Assign(fmx::Locale* self, const fmx::Locale& other, fmx::_fmxcpt& _x);
FMX_API fmx::int32 FM_Locale_GetType(const fmx::Locale* self, fmx::_fmxcpt& _x);

// ---- Text (UTF-16)
FMX_API fmx::Text* FM_Text_Constructor1(fmx::_fmxcpt& _x);
FMX_API void FM_Text_Delete(void* self, fmx::_fmxcpt& _x);
FMX_API fmx::uint32 FM_Text_GetSize(const fmx::Text* self, fmx::_fmxcpt& _x);
FMX_API void FM_Text_AssignUnicodeWithLength(fmx::Text* self, const fmx::unichar16* s, fmx::uint32 length,
                                             fmx::_fmxcpt& _x);
FMX_API void FM_Text_AssignUnicode(fmx::Text* self, const fmx::unichar16* s, fmx::_fmxcpt& _x);
// Bytes in an encoding of fmx::TextEncoding; invalid UTF-8 becomes U+FFFD.
FMX_API void FM_Text_AssignWithLength(fmx::Text* self, const char* s, fmx::uint32 byteLength, fmx::int32 encoding,
                                      fmx::_fmxcpt& _x);
FMX_API void FM_Text_SetText(fmx::Text* self, const fmx::Text& other, fmx::uint32 position, fmx::uint32 size,
                             fmx::_fmxcpt& _x);
FMX_API void FM_Text_AppendText(fmx::Text* self, const fmx::Text& other, fmx::uint32 position, fmx::uint32 size,
                                fmx::_fmxcpt& _x);
// Copies at most `size` units from `position`; positions past the end copy nothing.
FMX_API void FM_Text_GetUnicode(const fmx::Text* self, fmx::unichar16* s, fmx::uint32 position, fmx::uint32 size,
                                fmx::_fmxcpt& _x);
// Writes at most bufferSize - 1 bytes of the encoded text (whole characters
// only) and a terminating 0;
// answers the number of bytes the whole text needs (without the 0).
FMX_API fmx::uint32 FM_Text_GetBytes(const fmx::Text* self, char* buffer, fmx::uint32 bufferSize, fmx::int32 encoding,
                                     fmx::_fmxcpt& _x);
FMX_API bool FM_Text_operatorEQ(const fmx::Text* self, const fmx::Text& other, fmx::_fmxcpt& _x);

// ---- Fixed-point number (decimal, with a precision in fraction digits)
FMX_API fmx::FixPt* FM_FixPt_Constructor1(fmx::int32 value, fmx::int32 precision, fmx::_fmxcpt& _x);
FMX_API fmx::FixPt* FM_FixPt_Constructor2(const fmx::FixPt& copy, fmx::_fmxcpt& _x);
FMX_API void FM_FixPt_Delete(void* self, fmx::_fmxcpt& _x);
FMX_API void FM_FixPt_AssignInt(fmx::FixPt* self, fmx::int32 value, fmx::_fmxcpt& _x);
FMX_API void FM_FixPt_AssignInt64(fmx::FixPt* self, fmx::int64 value, fmx::_fmxcpt& _x);
FMX_API void FM_FixPt_AssignDouble(fmx::FixPt* self, double value, fmx::_fmxcpt& _x);
FMX_API void FM_FixPt_AssignFixPt(fmx::FixPt* self, const fmx::FixPt& other, fmx::_fmxcpt& _x);
// Decimal text such as "-12.5"; anything else leaves the value 0 and answers false.
FMX_API bool FM_FixPt_AssignText(fmx::FixPt* self, const fmx::Text& decimal, fmx::_fmxcpt& _x);
FMX_API fmx::int32 FM_FixPt_AsLong(const fmx::FixPt* self, fmx::_fmxcpt& _x);
FMX_API fmx::int64 FM_FixPt_AsLong64(const fmx::FixPt* self, fmx::_fmxcpt& _x);
FMX_API double FM_FixPt_AsFloat(const fmx::FixPt* self, fmx::_fmxcpt& _x);
FMX_API void FM_FixPt_AsText(const fmx::FixPt* self, fmx::Text& out, fmx::_fmxcpt& _x);
FMX_API fmx::int32 FM_FixPt_GetPrecision(const fmx::FixPt* self, fmx::_fmxcpt& _x);
FMX_API void FM_FixPt_SetPrecision(fmx::FixPt* self, fmx::int32 precision, fmx::_fmxcpt& _x);

// ---- Date, time and timestamp
FMX_API fmx::DateTime* FM_DateTime_Constructor1(fmx::_fmxcpt& _x);
FMX_API fmx::DateTime* FM_DateTime_Constructor2(const fmx::DateTime& copy, fmx::_fmxcpt& _x);
FMX_API void FM_DateTime_Delete(void* self, fmx::_fmxcpt& _x);
// Out-of-range parts carry over (month 13 is January of the next year).
FMX_API void FM_DateTime_SetNormalizedDate(fmx::DateTime* self, fmx::int16 month, fmx::int16 day, fmx::int16 year,
                                           fmx::_fmxcpt& _x);
FMX_API void FM_DateTime_SetNormalizedTime(fmx::DateTime* self, fmx::int32 hour, fmx::int16 minute, fmx::int16 second,
                                           fmx::int32 microsecond, fmx::_fmxcpt& _x);
FMX_API fmx::int16 FM_DateTime_GetYear(const fmx::DateTime* self, fmx::_fmxcpt& _x);
FMX_API fmx::int16 FM_DateTime_GetMonth(const fmx::DateTime* self, fmx::_fmxcpt& _x);
FMX_API fmx::int16 FM_DateTime_GetDay(const fmx::DateTime* self, fmx::_fmxcpt& _x);
FMX_API fmx::int32 FM_DateTime_GetHour(const fmx::DateTime* self, fmx::_fmxcpt& _x);
FMX_API fmx::int16 FM_DateTime_GetMinute(const fmx::DateTime* self, fmx::_fmxcpt& _x);
FMX_API fmx::int16 FM_DateTime_GetSec(const fmx::DateTime* self, fmx::_fmxcpt& _x);
FMX_API fmx::int32 FM_DateTime_GetUSec(const fmx::DateTime* self, fmx::_fmxcpt& _x);
FMX_API fmx::int32 FM_DateTime_GetDaysSinceEpoch(const fmx::DateTime* self, fmx::_fmxcpt& _x);
FMX_API bool FM_DateTime_operatorEQ(const fmx::DateTime* self, const fmx::DateTime& other, fmx::_fmxcpt& _x);

// ---- Creator IDs and stream types (four characters)
FMX_API fmx::QuadChar* FM_QuadChar_Constructor1(fmx::_fmxcpt& _x);
FMX_API fmx::QuadChar* FM_QuadChar_Constructor2(char c0, char c1, char c2, char c3, fmx::_fmxcpt& _x);
FMX_API fmx::QuadChar* FM_QuadChar_Constructor3(const fmx::QuadChar& copy, fmx::_fmxcpt& _x);
FMX_API void FM_QuadChar_Delete(void* self, fmx::_fmxcpt& _x);
FMX_API char FM_QuadChar_At(const fmx::QuadChar* self, fmx::int32 index, fmx::_fmxcpt& _x);
FMX_API bool FM_QuadChar_operatorEQ(const fmx::QuadChar* self, const fmx::QuadChar& other, fmx::_fmxcpt& _x);

// ---- Container data: a file name and typed streams
FMX_API fmx::BinaryData* FM_BinaryData_Constructor1(fmx::_fmxcpt& _x);
FMX_API fmx::BinaryData* FM_BinaryData_Constructor2(const fmx::BinaryData& copy, fmx::_fmxcpt& _x);
// A container named `name` holding one stream of the given type.
FMX_API fmx::BinaryData* FM_BinaryData_Constructor3(const fmx::Text& name, const fmx::QuadChar& streamType,
                                                    fmx::uint32 amount, const void* buffer, fmx::_fmxcpt& _x);
FMX_API void FM_BinaryData_Delete(void* self, fmx::_fmxcpt& _x);
FMX_API void FM_BinaryData_Assign(fmx::BinaryData* self, const fmx::BinaryData& other, fmx::_fmxcpt& _x);
FMX_API fmx::int32 FM_BinaryData_GetCount(const fmx::BinaryData* self, fmx::_fmxcpt& _x);
// -1 when no stream has that type.
FMX_API fmx::int32 FM_BinaryData_GetIndex(const fmx::BinaryData* self, const fmx::QuadChar& streamType,
                                          fmx::_fmxcpt& _x);
FMX_API void FM_BinaryData_GetType(const fmx::BinaryData* self, fmx::int32 index, fmx::QuadChar& streamType,
                                   fmx::_fmxcpt& _x);
FMX_API fmx::uint32 FM_BinaryData_GetSize(const fmx::BinaryData* self, fmx::int32 index, fmx::_fmxcpt& _x);
FMX_API fmx::errcode FM_BinaryData_GetData(const fmx::BinaryData* self, fmx::int32 index, fmx::uint32 offset,
                                           fmx::uint32 amount, void* buffer, fmx::_fmxcpt& _x);
FMX_API fmx::errcode FM_BinaryData_Add(fmx::BinaryData* self, const fmx::QuadChar& streamType, fmx::uint32 amount,
                                       const void* buffer, fmx::_fmxcpt& _x);
FMX_API bool FM_BinaryData_Remove(fmx::BinaryData* self, const fmx::QuadChar& streamType, fmx::_fmxcpt& _x);
FMX_API void FM_BinaryData_RemoveAll(fmx::BinaryData* self, fmx::_fmxcpt& _x);
FMX_API void FM_BinaryData_GetFileName(const fmx::BinaryData* self, fmx::Text& name, fmx::_fmxcpt& _x);
FMX_API void FM_BinaryData_SetFileName(fmx::BinaryData* self, const fmx::Text& name, fmx::_fmxcpt& _x);

// ---- One host value with its native type and locale
FMX_API fmx::Data* FM_Data_Constructor1(fmx::_fmxcpt& _x);
FMX_API fmx::Data* FM_Data_Constructor2(const fmx::Data& copy, fmx::_fmxcpt& _x);
FMX_API void FM_Data_Delete(void* self, fmx::_fmxcpt& _x);
FMX_API void FM_Data_Assign(fmx::Data* self, const fmx::Data& other, fmx::_fmxcpt& _x);
FMX_API void FM_Data_Clear(fmx::Data* self, fmx::int32 newNativeType, fmx::_fmxcpt& _x);
FMX_API bool FM_Data_IsEmpty(const fmx::Data* self, fmx::_fmxcpt& _x);
FMX_API bool FM_Data_IsValid(const fmx::Data* self, fmx::_fmxcpt& _x);
FMX_API fmx::int32 FM_Data_GetNativeType(const fmx::Data* self, fmx::_fmxcpt& _x);
// Converts the value to another native type; answers 0, or a host error
// number when the value cannot be read as that type (it then becomes empty).
FMX_API fmx::errcode FM_Data_ConvertData(fmx::Data* self, fmx::int32 nativeType, fmx::_fmxcpt& _x);
FMX_API const fmx::Locale* FM_Data_GetLocale(const fmx::Data* self, fmx::_fmxcpt& _x);
// The readers answer views owned by the value, valid until the value changes.
FMX_API const fmx::Text* FM_Data_GetAsText(const fmx::Data* self, fmx::_fmxcpt& _x);
FMX_API const fmx::FixPt* FM_Data_GetAsNumber(const fmx::Data* self, fmx::_fmxcpt& _x);
FMX_API const fmx::DateTime* FM_Data_GetAsDate(const fmx::Data* self, fmx::_fmxcpt& _x);
FMX_API const fmx::DateTime* FM_Data_GetAsTime(const fmx::Data* self, fmx::_fmxcpt& _x);
FMX_API const fmx::DateTime* FM_Data_GetAsTimeStamp(const fmx::Data* self, fmx::_fmxcpt& _x);
FMX_API bool FM_Data_GetAsBoolean(const fmx::Data* self, fmx::_fmxcpt& _x);
FMX_API const fmx::BinaryData* FM_Data_GetBinaryData(const fmx::Data* self, fmx::_fmxcpt& _x);
FMX_API fmx::errcode FM_Data_SetAsText(fmx::Data* self, const fmx::Text& text, const fmx::Locale& locale,
                                       fmx::int32 nativeType, fmx::_fmxcpt& _x);
FMX_API fmx::errcode FM_Data_SetAsNumber(fmx::Data* self, const fmx::FixPt& number, fmx::int32 nativeType,
                                         fmx::_fmxcpt& _x);
FMX_API fmx::errcode FM_Data_SetAsDate(fmx::Data* self, const fmx::DateTime& date, fmx::int32 nativeType,
                                       fmx::_fmxcpt& _x);
FMX_API fmx::errcode FM_Data_SetAsTime(fmx::Data* self, const fmx::DateTime& time, fmx::int32 nativeType,
                                       fmx::_fmxcpt& _x);
FMX_API fmx::errcode FM_Data_SetAsTimeStamp(fmx::Data* self, const fmx::DateTime& timestamp, fmx::int32 nativeType,
                                            fmx::_fmxcpt& _x);
FMX_API fmx::errcode FM_Data_SetAsBoolean(fmx::Data* self, bool value, fmx::int32 nativeType, fmx::_fmxcpt& _x);
FMX_API fmx::errcode FM_Data_SetBinaryData(fmx::Data* self, const fmx::BinaryData& data, bool forceBinaryNativeType,
                                           fmx::_fmxcpt& _x);

// ---- Vectors of values and row sets
FMX_API fmx::DataVect* FM_DataVect_Constructor1(fmx::_fmxcpt& _x);
FMX_API void FM_DataVect_Delete(void* self, fmx::_fmxcpt& _x);
FMX_API fmx::uint32 FM_DataVect_Size(const fmx::DataVect* self, fmx::_fmxcpt& _x);
FMX_API bool FM_DataVect_IsEmpty(const fmx::DataVect* self, fmx::_fmxcpt& _x);
FMX_API void FM_DataVect_Clear(fmx::DataVect* self, fmx::_fmxcpt& _x);
FMX_API void FM_DataVect_PushBack(fmx::DataVect* self, const fmx::Data& data, fmx::_fmxcpt& _x);
// Hands the last value to the caller, who deletes it; null when empty.
FMX_API fmx::Data* FM_DataVect_PopBack(fmx::DataVect* self, fmx::_fmxcpt& _x);
// A position past the end reports code 2 and answers null.
FMX_API const fmx::Data* FM_DataVect_At(const fmx::DataVect* self, fmx::uint32 position, fmx::_fmxcpt& _x);
FMX_API const fmx::Text* FM_DataVect_AtAsText(const fmx::DataVect* self, fmx::uint32 position, fmx::_fmxcpt& _x);
FMX_API const fmx::FixPt* FM_DataVect_AtAsNumber(const fmx::DataVect* self, fmx::uint32 position, fmx::_fmxcpt& _x);
FMX_API const fmx::DateTime* FM_DataVect_AtAsDate(const fmx::DataVect* self, fmx::uint32 position, fmx::_fmxcpt& _x);
FMX_API const fmx::DateTime* FM_DataVect_AtAsTime(const fmx::DataVect* self, fmx::uint32 position, fmx::_fmxcpt& _x);
FMX_API const fmx::DateTime* FM_DataVect_AtAsTimeStamp(const fmx::DataVect* self, fmx::uint32 position,
                                                       fmx::_fmxcpt& _x);
FMX_API bool FM_DataVect_AtAsBoolean(const fmx::DataVect* self, fmx::uint32 position, fmx::_fmxcpt& _x);
FMX_API const fmx::BinaryData* FM_DataVect_AtAsBinaryData(const fmx::DataVect* self, fmx::uint32 position,
                                                          fmx::_fmxcpt& _x);

FMX_API fmx::RowVect* FM_RowVect_Constructor1(fmx::_fmxcpt& _x);
FMX_API void FM_RowVect_Delete(void* self, fmx::_fmxcpt& _x);
FMX_API fmx::uint32 FM_RowVect_Size(const fmx::RowVect* self, fmx::_fmxcpt& _x);
FMX_API bool FM_RowVect_IsEmpty(const fmx::RowVect* self, fmx::_fmxcpt& _x);
FMX_API const fmx::DataVect* FM_RowVect_At(const fmx::RowVect* self, fmx::uint32 position, fmx::_fmxcpt& _x);

// ---- Calculation environments
// A new environment names no session and no file until the host's
// current-environment call-back fills it.
FMX_API fmx::ExprEnv* FM_ExprEnv_Constructor1(fmx::_fmxcpt& _x);
FMX_API void FM_ExprEnv_Delete(void* self, fmx::_fmxcpt& _x);
FMX_API fmx::errcode FM_ExprEnv_Evaluate(const fmx::ExprEnv* self, const fmx::Text& expression, fmx::Data& result,
                                         fmx::_fmxcpt& _x);
// An empty file name means the environment's own file. The row set is emptied
// first; on a refused statement the host's text is cell 0 of row 0.
FMX_API fmx::errcode FM_ExprEnv_ExecuteFileSQL(const fmx::ExprEnv* self, const fmx::Text& expression,
                                               const fmx::Text& fileName, const fmx::DataVect& parameters,
                                               fmx::RowVect& result, fmx::_fmxcpt& _x);
// The cells as text, joined by the two separators; on a refused statement
// the result is the host's text.
FMX_API fmx::errcode FM_ExprEnv_ExecuteFileSQLTextResult(const fmx::ExprEnv* self, const fmx::Text& expression,
                                                         const fmx::Text& fileName, const fmx::DataVect& parameters,
                                                         fmx::Data& result, fmx::uint16 columnSeparator,
                                                         fmx::uint16 rowSeparator, fmx::_fmxcpt& _x);
FMX_API fmx::errcode FM_ExprEnv_RegisterExternalFunction(const fmx::QuadChar& pluginId, fmx::int16 functionId,
                                                         const fmx::Text& functionName,
                                                         const fmx::Text& functionPrototype, fmx::int16 minArgs,
                                                         fmx::int16 maxArgs, fmx::uint32 typeFlags,
                                                         fmx::ExtPluginType funcPtr, fmx::_fmxcpt& _x);
FMX_API fmx::errcode FM_ExprEnv_UnRegisterExternalFunction(const fmx::QuadChar& pluginId, fmx::int16 functionId,
                                                           fmx::_fmxcpt& _x);

// ---- The nine newer functions. Unbound in a plug-in's Windows forwarders,
// Constructor4, the two font calls, SessionID and FileID answer 0 and the
// other four 1223.
FMX_NEWER_API fmx::BinaryData* FM_BinaryData_Constructor4(const fmx::Text& name, fmx::uint32 amount, const void* buffer,
                                                          fmx::_fmxcpt& _x);
FMX_NEWER_API fmx::errcode FM_BinaryData_AddBegin(fmx::BinaryData* self, const fmx::QuadChar& streamType,
                                                  fmx::uint32* context, fmx::_fmxcpt& _x);
FMX_NEWER_API fmx::errcode FM_BinaryData_AddAppend(fmx::BinaryData* self, fmx::uint32 context, fmx::uint32 amount,
                                                   const void* buffer, fmx::_fmxcpt& _x);
FMX_NEWER_API fmx::errcode FM_BinaryData_AddFinish(fmx::BinaryData* self, fmx::uint32 context, fmx::_fmxcpt& _x);
FMX_NEWER_API fmx::uint16 FM_Data_GetPostscriptFontID(const fmx::Data* self, const fmx::Text& fontName,
                                                      fmx::_fmxcpt& _x);
FMX_NEWER_API bool FM_Data_GetPostscriptFontInfo(const fmx::Data* self, fmx::uint16 fontId, fmx::Text& fontName,
                                                 fmx::_fmxcpt& _x);
FMX_NEWER_API fmx::errcode
FM_ExprEnv_RegisterExternalFunctionEx(const fmx::QuadChar& pluginId, fmx::int16 functionId,
                                      const fmx::Text& functionName, const fmx::Text& functionPrototype,
                                      const fmx::Text& functionDescription, fmx::int16 minArgs, fmx::int16 maxArgs,
                                      fmx::uint32 typeFlags, fmx::ExtPluginType funcPtr, fmx::_fmxcpt& _x);
FMX_NEWER_API fmx::ptrtype FM_ExprEnv_SessionID(const fmx::ExprEnv* self, fmx::_fmxcpt& _x);
FMX_NEWER_API fmx::ptrtype FM_ExprEnv_FileID(const fmx::ExprEnv* self, fmx::_fmxcpt& _x);

}  // extern "C"
