// Where a chain reports a broken invariant. Nothing is installed unless a
// test installs a handler; a report never stops the process.
#include "text/StrCat.h"

#include "text/MoxTextSeams.h"

namespace {
// Made on first use and never destroyed: a chain may be built while the
// process ends.
MoxSeam<void(const char*, const char*)>& assertHandlerSeam()
{
    static auto* seam = new MoxSeam<void(const char*, const char*)>;
    return *seam;
}
}  // namespace

StrCatAssertHandler setStrCatAssertHandler(StrCatAssertHandler handler)
{
    return assertHandlerSeam().exchange(std::move(handler));
}

void strCatReportAssert(const char* function, const char* assertion)
{
    try {
        if (const StrCatAssertHandler handler = assertHandlerSeam().current())
            handler(function, assertion);
    } catch (...) {
        // Reporting must not turn a returned string into a failure.
    }
}
