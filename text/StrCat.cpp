// Where a chain reports a broken invariant. Nothing is installed until the
// debug log takes it over; a report never stops the process.
#include "text/StrCat.h"

#include <atomic>

namespace {
std::atomic<StrCatAssertHandler> gStrCatAssertHandler{nullptr};
}

StrCatAssertHandler setStrCatAssertHandler(StrCatAssertHandler handler)
{
    return gStrCatAssertHandler.exchange(handler);
}

void strCatReportAssert(const char* function, const char* assertion)
{
    if (StrCatAssertHandler handler = gStrCatAssertHandler.load()) {
        try {
            handler(function, assertion);
        } catch (...) {
            // Reporting must not turn a returned string into a failure.
        }
    }
}
