// The objects behind the opaque handles of fmx/: what a fmx::Text, fmx::Data
// ... is inside the test host, the casts between handle and object, and the
// guard every exported FM_ function runs its body in (failure injection, and
// no exception ever crosses into the plug-in).
#pragma once

#include "HostValue.h"
#include "calc/CalcCalendar.h"
#include "fmx/FMXCalls.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace moxhost {

struct LocaleObj {
    int32_t type = fmx::kLocaleSystem;
};

struct TextObj {
    std::u16string s;
};

// A decimal number (canonical text) with the number of fraction digits it keeps.
struct FixPtObj {
    std::string digits = "0";
    int32_t precision = 16;
};

// Date and time parts as the host keeps them; a date of year 0 is no date.
struct DateTimeObj {
    Date date;
    Time time;
};

using StreamType = std::array<char, 4>;

struct QuadCharObj {
    StreamType c{{0, 0, 0, 0}};
};

// Container data: a file name and typed streams. Streams being added in
// pieces (AddBegin/AddAppend/AddFinish) wait in `pending`.
struct BinaryObj {
    std::u16string name;
    std::vector<std::pair<StreamType, std::vector<uint8_t>>> streams;
    std::map<uint32_t, std::pair<StreamType, std::vector<uint8_t>>> pending;
    uint32_t nextContext = 1;
};

// One host value. The reader views are owned here so that the references the
// readers answer stay valid until the value changes.
struct DataObj {
    HostValue value;
    LocaleObj locale;
    // A cell of a row set: the plug-in only ever sees it read-only, so its
    // text view, once made, stays the text of its value.
    bool rowSetCell = false;
    mutable bool textViewMade = false;
    mutable TextObj textView;
    mutable FixPtObj numberView;
    mutable DateTimeObj dateView;
    mutable BinaryObj binaryView;
};

struct DataVectObj {
    std::vector<std::unique_ptr<DataObj>> items;
};
struct RowVectObj {
    std::vector<std::unique_ptr<DataVectObj>> rows;
};

// A calculation environment: which session and file it belongs to
// (0: none, until the current-environment call-back fills it).
struct ExprEnvObj {
    uint64_t sessionId = 0;
    uint64_t fileId = 0;
};

// ---- handle <-> object
template <class O, class H>
inline O& objectOf(H* handle)
{
    if (handle == nullptr)
        throw std::invalid_argument("null host object");
    return *reinterpret_cast<O*>(handle);
}
template <class O, class H>
inline const O& objectOf(const H* handle)
{
    if (handle == nullptr)
        throw std::invalid_argument("null host object");
    return *reinterpret_cast<const O*>(handle);
}
template <class O, class H>
inline O& objectOf(H& handle)
{
    return objectOf<O>(&handle);
}
template <class O, class H>
inline const O& objectOf(const H& handle)
{
    return objectOf<O>(&handle);
}
template <class H, class O>
inline H* handleOf(O* object)
{
    return reinterpret_cast<H*>(object);
}
template <class H, class O>
inline const H* handleOf(const O* object)
{
    return reinterpret_cast<const H*>(object);
}

// ---- value helpers shared by the C functions and the host's own code
int32_t nativeTypeOf(const HostValue& v);
bool valueIsEmpty(const HostValue& v);
std::u16string valueAsText(const HostValue& v);     // the text a Data reader gives
std::u16string valueAsSQLText(const HostValue& v);  // the text of a cell in an SQL text result
// The same two texts written into a text of the caller's (its room reused):
// the reader views and the SQL text result take them for every cell.
void assignValueAsText(std::u16string& out, const HostValue& v);
void appendValueAsSQLText(std::u16string& out, const HostValue& v);
// The text reader view of a value, made again for each read unless the value
// is a row set's cell that has one already.
const TextObj& textViewOf(const DataObj& d);
std::string valueAsDecimal(const HostValue& v);  // canonical decimal ("0" when none)
// Converts to another native type; false when the value cannot be read so
// (it then becomes an empty value of that type).
bool convertValue(HostValue& v, int32_t nativeType);
HostValue containerFromBinary(const BinaryObj& b);
BinaryObj binaryFromContainer(const Container& c);
const StreamType& fileStreamType();

// The calendar (daysFromCivil, civilFromDays, normalizedDate): CalcCalendar.h.

// ---- the guard of every exported function
namespace failure {
// Runs the hook a test set for `function`, then answers the error code the
// armed injection wants for this call of it (0: none).
int32_t check(const char* function);
// Whether anything is armed, hooked or recorded. While nothing is, a call
// costs one load here instead of a call: a plug-in reading a row set makes
// several calls per cell.
extern std::atomic<bool> gActive;
inline int32_t checkIfActive(const char* function)
{
    return gActive.load(std::memory_order_acquire) ? check(function) : 0;
}
}  // namespace failure

template <class R, class F>
inline R guarded(const char* function, fmx::_fmxcpt& x, R fallback, F&& body) noexcept
{
    if (int32_t injected = failure::checkIfActive(function)) {
        x.code = injected;
        return fallback;
    }
    try {
        return body();
    } catch (const std::bad_alloc&) {
        x.code = fmx::_fmxcpt::kBadAlloc;
    } catch (...) {
        x.code = fmx::_fmxcpt::kUnknown;
    }
    return fallback;
}

template <class F>
inline void guardedVoid(const char* function, fmx::_fmxcpt& x, F&& body) noexcept
{
    guarded<int>(function, x, 0, [&] {
        body();
        return 0;
    });
}

// A delete that reports an injected failure has still released the object,
// so that tests of failure paths do not leak.
template <class F>
inline void guardedDelete(const char* function, fmx::_fmxcpt& x, F&& body) noexcept
{
    int32_t injected = failure::checkIfActive(function);
    try {
        body();
    } catch (...) {
        x.code = fmx::_fmxcpt::kUnknown;
    }
    if (injected != 0)
        x.code = injected;
}

}  // namespace moxhost
